# The fuzz build: this source tree again, configured with clang into
# <build>/fuzz with PELMORA_FUZZ on, made as one step of the normal build.
# Needs clang with libFuzzer's runtime; without it the fuzz tests are skipped.
find_program(PELMORA_FUZZ_CLANG NAMES clang++ clang++-14)
find_program(PELMORA_FUZZ_CLANG_C NAMES clang clang-14)
if(PELMORA_FUZZ_CLANG AND PELMORA_FUZZ_CLANG_C AND NOT DEFINED PELMORA_FUZZ_WORKS)
    set(probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe.cpp)
    file(WRITE ${probe} "#include <cstddef>\n#include <cstdint>\n"
                        "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(COMMAND ${PELMORA_FUZZ_CLANG} -fsanitize=fuzzer,address,undefined ${probe} -o ${probe}.bin
                    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
        set(PELMORA_FUZZ_WORKS ON CACHE INTERNAL "")
    else()
        set(PELMORA_FUZZ_WORKS OFF CACHE INTERNAL "")
    endif()
endif()
if(NOT PELMORA_FUZZ_WORKS)
    message(STATUS "fuzz: no clang++ with libFuzzer; the fuzz tests will be skipped")
    return()
endif()

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
set(PELMORA_FUZZ_JOBS ${cores} CACHE STRING "Parallel compile jobs of the fuzz build")
include(ExternalProject)
ExternalProject_Add(fuzz_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${PELMORA_FUZZ_BINARY_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${PELMORA_FUZZ_CLANG} -DCMAKE_C_COMPILER=${PELMORA_FUZZ_CLANG_C}
               -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_FUZZ=ON -DPELMORA_BUILD_TESTS=OFF
               -DPELMORA_BUILD_BENCH=OFF -DPELMORA_BUILD_ASSETS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${PELMORA_FUZZ_BINARY_DIR} -j ${PELMORA_FUZZ_JOBS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
