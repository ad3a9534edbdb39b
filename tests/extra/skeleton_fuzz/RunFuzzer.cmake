# Runs the fuzzer briefly on a fresh copy of the seeds; fails on any finding.
if(NOT EXISTS ${FUZZER})
    message(FATAL_ERROR "fuzzer not built: ${FUZZER} (build target skeleton_fuzz_build)")
endif()
file(REMOVE_RECURSE ${CORPUS})
file(COPY ${SEEDS}/ DESTINATION ${CORPUS})
execute_process(
    COMMAND ${FUZZER} -max_total_time=20 -runs=500000 -max_len=8192 -timeout=10 -rss_limit_mb=1024
            -print_final_stats=1 -artifact_prefix=${CORPUS}/../ ${CORPUS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "skeleton fuzzer found a problem (exit ${result})")
endif()
