# Runs assetcheck over a small pack whose override folder holds a picture of
# the wrong size and one with a pure black pixel where the rule forbids it,
# and whose manifest lists a sound nobody supplied. assetcheck must fail and
# name each file with the rule it breaks.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/manifest.txt
    "button/menu.png png size=100x100 alpha no-black\n"
    "game/common/right.png png size=64x64 alpha no-black\n"
    "sound/General_step.mp3 mp3\n")
execute_process(COMMAND ${ASSETCHECK} --pack ${WORK} --override ${OVERRIDE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(result EQUAL 0)
    message(FATAL_ERROR "assetcheck passed a broken override")
endif()
foreach(expected
        "button/menu.png: size: is 90x90, must be 100x100"
        "game/common/right.png: no-black: pixel \\(10, 20\\)"
        "sound/General_step.mp3: present: missing")
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "assetcheck did not report: ${expected}")
    endif()
endforeach()
