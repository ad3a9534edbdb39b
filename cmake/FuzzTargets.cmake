# libFuzzer targets. They build in a build of their own ("<build>/fuzz",
# clang, every library of ours instrumented for fuzzing with address,
# undefined-behaviour and float-cast-overflow checks), which the normal build
# makes as one step; the normal build runs each for a few seconds under CTest
# (label "fuzz") and scripts/fuzz.sh runs them all for longer.
#
# One call declares a target:
#   pelmora_fuzz_target(<name> SOURCE <file.cpp> DEPS <library>...
#                       [SEEDS <file or glob>...] [MAX_LEN <bytes>] [SECONDS <short run>] [GL])
# Seeds: the given files (the pack's own, say) plus seeds/<name>/ beside the
# source. Every file in regressions/<name>/ (a crash the fuzzer once found) runs
# first and must pass. GL targets get the headless context, without leak checks
# (the GL driver keeps allocations until exit).

set(PELMORA_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/RunFuzzer.cmake)

function(pelmora_fuzz_target name)
    cmake_parse_arguments(ARG "GL" "SOURCE;MAX_LEN;SECONDS" "DEPS;SEEDS" ${ARGN})
    if(NOT ARG_MAX_LEN)
        set(ARG_MAX_LEN 16384)
    endif()
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 5)
    endif()
    set(gl OFF)
    if(ARG_GL)
        set(gl ON)
    endif()

    if(PELMORA_FUZZ)
        add_executable(${name} ${ARG_SOURCE})
        target_link_libraries(${name} PRIVATE project_options fuzz_support ${ARG_DEPS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        return()
    endif()

    # What the runner needs to know about the target, for CTest and fuzz.sh alike.
    set(seeds ${ARG_SEEDS} ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name}/*)
    set(description ${PELMORA_FUZZ_TARGETS_DIR}/${name}.cmake)
    file(WRITE ${description}
         "set(NAME \"${name}\")\n"
         "set(FUZZER \"${PELMORA_FUZZ_BINARY_DIR}/bin/${name}\")\n"
         "set(SEEDS \"${seeds}\")\n"
         "set(REGRESSIONS \"${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name}\")\n"
         "set(MAX_LEN ${ARG_MAX_LEN})\n"
         "set(GL ${gl})\n"
         "set(PACK \"${PELMORA_RESOURCES_DIR}\")\n"
         "set(WORK \"${PELMORA_FUZZ_BINARY_DIR}/work/${name}\")\n")
    if(NOT PELMORA_FUZZ_WORKS)
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "no clang++ with libFuzzer: skipped")
        set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped" LABELS fuzz)
        return()
    endif()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DTARGET=${description} -DSECONDS=${ARG_SECONDS}
                     -P ${PELMORA_FUZZ_RUNNER})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
