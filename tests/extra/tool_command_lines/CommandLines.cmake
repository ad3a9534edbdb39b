# Each case: a name, the exit code wanted, a text the output must hold, the
# command; run from WORK. "|" separates the fields, "^" the arguments.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/lv ${WORK}/pack/lv)
set(tiny_layout [[{"widgetTree":{"classname":"Panel","options":{"name":"root","width":100,"height":100},"children":[]}}]])
file(WRITE ${WORK}/lv/tiny.json "${tiny_layout}")
file(WRITE ${WORK}/pack/lv/tiny.json "[1, 2]")  # the pack's file of the same name is no layout
file(WRITE ${WORK}/lv/list.json "[1, 2]")
file(WRITE ${WORK}/a-file "x")
set(mum ${RESOURCES}/game/skeleton/npc/mum/mum)
set(skel ${SKELVIEW}^${mum}.json^${mum}.atlas)

set(cases
    "assetcheck help|0|example:|${ASSETCHECK}^--help"
    "assetgen help|0|example:|${ASSETGEN}^--help"
    "layoutview help|0|example:|${LAYOUTVIEW}^--help"
    "skelview help|0|example:|${SKELVIEW}^--help"
    "pelmora help|0|example:|${PELMORA}^--help"
    "layoutview time not a number|2|--time wants seconds|${LAYOUTVIEW}^lv/tiny.json^--time^abc^--out^x.png"
    "skelview time not a number|2|--time wants seconds|${skel}^--time^abc^--out^x.png"
    "skelview scale of zero|2|--scale wants|${skel}^--scale^0^--out^x.png"
    "skelview size without x|2|--size wants|${skel}^--size^800^--out^x.png"
    "skelview background by name|2|--background wants|${skel}^--background^red^--out^x.png"
    "layoutview current folder before the pack|0|wrote tiny.png|${LAYOUTVIEW}^lv/tiny.json^--resources^${WORK}/pack^--out^tiny.png"
    "layoutview array document|1|is not a layout: the document is an array|${LAYOUTVIEW}^lv/list.json^--out^x.png"
    "layoutview missing file|1|neither in the current folder nor in the pack|${LAYOUTVIEW}^lv/none.json^--out^x.png"
    "skelview unknown animation|1|the animations are: aniIdle, aniHappy|${skel}^--anim^aniSad^--out^x.png"
    "skelview unknown skin|1|the skins are: default, bai|${skel}^--skin^blue^--out^x.png"
    "pelmora missing pack|2|the resource folder \"${WORK}/nothing\" does not exist|${PELMORA}^--headless^--resources^${WORK}/nothing"
    "pelmora pack is a file|2|\"${WORK}/a-file\" is a file, not a folder|${PELMORA}^--headless^--resources^${WORK}/a-file"
    "pelmora writable is a file|2|the writable folder \"${WORK}/a-file\" is a file, not a folder|${PELMORA}^--headless^--writable^${WORK}/a-file"
)

set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    string(REPLACE "^" ";" fields "${fields}")
    list(POP_FRONT fields name wanted_code wanted_text)
    execute_process(COMMAND ${fields} WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(output "${out}${err}")
    string(FIND "${output}" "${wanted_text}" at)
    if(NOT code STREQUAL wanted_code OR at EQUAL -1)
        string(APPEND failures "\n${name}: exit ${code} (wanted ${wanted_code}), wanted \"${wanted_text}\" in:\n${output}")
    endif()
endforeach()

# One mistake, one line: a missing skeleton file, a pack that is not there.
foreach(run "skelview missing file|${SKELVIEW}^none.json^none.atlas^--out^x.png"
            "pelmora missing pack|${PELMORA}^--headless^--resources^${WORK}/nothing")
    string(REPLACE "|" ";" fields "${run}")
    string(REPLACE "^" ";" fields "${fields}")
    list(POP_FRONT fields name)
    execute_process(COMMAND ${fields} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(STRIP "${out}${err}" output)
    string(REGEX MATCHALL "\n" breaks "${output}")
    list(LENGTH breaks extra_lines)
    if(NOT extra_lines EQUAL 0)
        string(APPEND failures "\n${name}: one line wanted, got:\n${output}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
