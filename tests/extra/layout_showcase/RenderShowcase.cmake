# Renders LAYOUT as it stands and at a moment of each of ANIMATIONS; fails
# when layoutview fails, writes no picture or an empty one, or logs a warning
# or an error (a file it could not find, a font or skeleton it could not read).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "," ";" animations "${ANIMATIONS}")

set(runs still)
foreach(animation IN LISTS animations)
    list(APPEND runs ${animation})
endforeach()

foreach(run IN LISTS runs)
    set(out ${WORK}/${run}.png)
    set(extra)
    if(NOT run STREQUAL "still")
        set(extra --play ${run} --time 0.5)
    endif()
    execute_process(
        COMMAND ${LAYOUTVIEW} ${LAYOUT} --resources ${RESOURCES} ${extra} --out ${out}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${run}: layoutview exited with ${result}:\n${output}")
    endif()
    if(NOT EXISTS ${out})
        message(FATAL_ERROR "${run}: layoutview wrote no picture:\n${output}")
    endif()
    file(SIZE ${out} size)
    if(size EQUAL 0)
        message(FATAL_ERROR "${run}: layoutview wrote an empty picture")
    endif()
    if(output MATCHES "\\[(warn|error)\\]")
        message(FATAL_ERROR "${run}: building the layout went wrong:\n${output}")
    endif()
endforeach()
message(STATUS "rendered ${runs} into ${WORK}")
