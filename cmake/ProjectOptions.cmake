# Compile flags shared by every target of ours (not by third-party code).
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE -Wall -Wextra)
target_compile_definitions(project_options INTERFACE
    PELMORA_RESOURCES_DIR="${PELMORA_RESOURCES_DIR}")

if(PELMORA_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # -O1, as the sanitizers advise: a third less compile time than -O2, and
    # reports read closer to the source.
    target_compile_options(project_options INTERFACE ${_san} -O1)
    target_link_options(project_options INTERFACE ${_san})
endif()

if(PELMORA_FUZZ)
    # RapidJSON's own stack offsets a null pointer by zero-size steps: that one
    # check is off, every other finding stops the run.
    set(_fuzz -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=pointer-overflow
              -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link ${_fuzz})
    target_link_options(project_options INTERFACE ${_fuzz})
endif()

# pelmora_module(<name> DIRS <dir>... [DEPS <target>...])
# One static library made of every .cpp in the listed folders.
function(pelmora_module name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
    if(sources)
        target_link_libraries(${name} PRIVATE project_options)
    endif()
endfunction()

# pelmora_test(<name> [LABEL <label>] DIRS <dir>... DEPS <target>...)
# One GoogleTest executable per folder group, registered with CTest. The
# label (default "core") lets the sanitizer run treat GL suites apart.
function(pelmora_test name)
    cmake_parse_arguments(ARG "" "LABEL" "DIRS;DEPS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL core)
    endif()
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE project_options test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "PELMORA_TEST=1;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()
