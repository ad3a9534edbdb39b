# Runs one fuzz target: cmake -DTARGET=<description> -DSECONDS=<n> [-DLONG=ON] -P RunFuzzer.cmake
# First every saved crash reproducer (each must pass now), then the fuzzer for
# SECONDS. A short run starts from a fresh copy of the seeds, so its finds
# never pile up; a long run (fuzz.sh) keeps and grows its corpus. Fails on any finding.
include(${TARGET})
if(NOT EXISTS ${FUZZER})
    message(FATAL_ERROR "${NAME}: fuzzer not built: ${FUZZER}")
endif()

if(GL)
    set(ENV{ASAN_OPTIONS} "detect_leaks=0:abort_on_error=0")
else()
    set(ENV{ASAN_OPTIONS} "detect_leaks=1")
endif()
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
set(ENV{PELMORA_FUZZ_PACK} "${PACK}")
# Targets write their input to a file (and the settings store syncs it to
# disk): memory-backed storage keeps that from setting the pace.
if(IS_DIRECTORY /dev/shm)
    set(ENV{PELMORA_FUZZ_SCRATCH} "/dev/shm")
else()
    set(ENV{PELMORA_FUZZ_SCRATCH} "${WORK}")
endif()
set(ENV{SDL_AUDIODRIVER} "dummy")

file(GLOB reproducers ${REGRESSIONS}/*)
if(reproducers)
    execute_process(COMMAND ${FUZZER} -rss_limit_mb=2048 -timeout=20 ${reproducers} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NAME}: a saved crash reproducer fails again (exit ${result})")
    endif()
endif()

if(LONG)
    set(corpus ${WORK}/corpus-long)
    set(findings ${WORK}/findings)
    set(log ${WORK}/long.log)
else()
    set(corpus ${WORK}/corpus)
    set(findings ${WORK}/findings-short)
    file(REMOVE_RECURSE ${corpus})
endif()
file(REMOVE_RECURSE ${findings})  # what this run finds, nothing older
file(MAKE_DIRECTORY ${corpus} ${findings})
foreach(pattern IN LISTS SEEDS ITEMS ${REGRESSIONS}/*)
    file(GLOB found ${pattern})
    foreach(seed IN LISTS found)
        if(NOT IS_DIRECTORY ${seed})
            get_filename_component(seedName ${seed} NAME)
            configure_file(${seed} ${corpus}/seed-${seedName} COPYONLY)
        endif()
    endforeach()
endforeach()

set(command ${FUZZER} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -timeout=20 -rss_limit_mb=2048
            -print_final_stats=1 -artifact_prefix=${findings}/ ${corpus})
if(LONG)
    execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_FILE ${log} ERROR_FILE ${log})
else()
    execute_process(COMMAND ${command} RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NAME}: the fuzzer found a problem (exit ${result}); the input is in ${findings}")
endif()
