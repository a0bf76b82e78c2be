# Regenerates the stand-in game data into WORK and compares it byte for byte
# with the committed set in DATA: the committed files must be exactly what the
# script in tools/ makes.
#   cmake -DPYTHON=<python3> -DSCRIPT=<make_standin_data.py> -DDATA=<data/> -DWORK=<folder> -P ...

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed: ${status}")
endif()

function(game_files folder out)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${folder}"
        "${folder}/PANZEQUP.EQP" "${folder}/scenarios/*")
    list(SORT found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

game_files("${WORK}" made)
game_files("${DATA}" committed)
list(LENGTH made count)
if(NOT made STREQUAL committed OR NOT count EQUAL 39)
    message(FATAL_ERROR "file lists differ\n  made: ${made}\n  committed: ${committed}")
endif()

set(differing "")
foreach(name IN LISTS made)
    file(SHA256 "${WORK}/${name}" madeHash)
    file(SHA256 "${DATA}/${name}" committedHash)
    if(NOT madeHash STREQUAL committedHash)
        list(APPEND differing "${name}")
    endif()
endforeach()
if(differing)
    message(FATAL_ERROR "regenerated files differ from the committed ones: ${differing}")
endif()
message(STATUS "the 39 committed stand-in files match the generator")
