# Finds and checks the game files that the build compiles into the program:
# PANZEQUP.EQP and GAME001.SCN to GAME038.SCN, in any letter case (the game's
# DAT folder has them as panzequp.eqp, game001.scn, ...). The folder may be the
# DAT folder itself or one that holds it (the game's folder, a CD's root).
# Scenario definitions may lie in the folder itself or in a subfolder
# "scenarios" (as in data/). pgsave's readGameFolder (savegame/game_folder.cpp)
# checks a folder the same way, in the same words.
#
# Included by data/CMakeLists.txt, or run on its own to check a folder:
#   cmake -DPG_GAME_DATA_DIR=<folder> -P cmake/game_data.cmake

# Stops configuring with the file and its fault.
function(vorlitane_game_data_fault)
    string(CONCAT text ${ARGN})
    message(FATAL_ERROR "Game data check failed: ${text}")
endfunction()

# Lists the names in `folder`; glob characters in the folder's own name
# ("PG [DOS]") are taken literally.
function(vorlitane_list_folder folder directories out)
    string(REPLACE "[" "[[]" pattern "${folder}")
    string(REPLACE "*" "[*]" pattern "${pattern}")
    string(REPLACE "?" "[?]" pattern "${pattern}")
    file(GLOB entries LIST_DIRECTORIES ${directories} RELATIVE "${folder}" "${pattern}/*")
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Sets `out` to the one file (or, with `kind` folder, the one folder) in
# `folder` whose name is `name` in any letter case, or to "" when there is
# none. Two candidates are a fault: the build would pick one of them by chance.
function(vorlitane_find_any_case folder name kind out)
    set(found "")
    if(IS_DIRECTORY "${folder}")
        vorlitane_list_folder("${folder}" true entries)
        string(TOUPPER "${name}" wanted)
        foreach(entry IN LISTS entries)
            string(TOUPPER "${entry}" upper)
            if(IS_DIRECTORY "${folder}/${entry}")
                set(entryKind folder)
            else()
                set(entryKind file)
            endif()
            if(upper STREQUAL wanted AND entryKind STREQUAL kind)
                list(APPEND found "${folder}/${entry}")
            endif()
        endforeach()
    endif()
    list(LENGTH found count)
    if(count GREATER 1)
        list(SORT found)
        list(JOIN found ", " names)
        vorlitane_game_data_fault("more than one ${kind} named ${name} in different letter case: ${names}")
    endif()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Reads byte `offset` of `file` as an unsigned number into `out`.
function(vorlitane_read_byte file offset out)
    file(READ "${file}" hex OFFSET ${offset} LIMIT 1 HEX)
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# Stops configuring unless byte `offset` of `file` lies in `low`..`high`.
function(vorlitane_check_limit file offset field low high)
    vorlitane_read_byte("${file}" ${offset} value)
    if(value LESS low OR value GREATER high)
        vorlitane_game_data_fault("${file}: scenario limit out of range: "
            "byte ${offset} (${field}) is ${value}, expected ${low} to ${high}")
    endif()
endfunction()

# Finds the 39 game files in `folder` and checks them as loadEquipment and
# loadScenario will: the equipment database exactly 21252 bytes, each scenario
# definition at least 34 bytes with its limit bytes 18, 19 and 21 in range.
# Sets `out` to a list of pairs: the path inside the program, then the file.
function(vorlitane_find_game_files folder out)
    if(NOT EXISTS "${folder}")
        vorlitane_game_data_fault("${folder} does not exist")
    endif()
    if(NOT IS_DIRECTORY "${folder}")
        vorlitane_game_data_fault("${folder} is not a folder")
    endif()

    vorlitane_find_any_case("${folder}" PANZEQUP.EQP file equipment)
    if(equipment STREQUAL "")
        vorlitane_find_any_case("${folder}" DAT folder dat)
        if(dat STREQUAL "")
            vorlitane_game_data_fault("no PANZEQUP.EQP and no DAT folder in ${folder} (any letter case)")
        endif()
        set(folder "${dat}")
        vorlitane_find_any_case("${folder}" PANZEQUP.EQP file equipment)
        if(equipment STREQUAL "")
            vorlitane_game_data_fault("missing file PANZEQUP.EQP in ${folder} (any letter case)")
        endif()
    endif()
    file(SIZE "${equipment}" size)
    if(NOT size EQUAL 21252)
        vorlitane_game_data_fault("${equipment}: equipment database is ${size} bytes, expected 21252")
    endif()
    set(pairs "PANZEQUP.EQP" "${equipment}")

    vorlitane_find_any_case("${folder}" SCENARIOS folder scenarioFolder)

    foreach(number RANGE 1 38)
        string(LENGTH "${number}" digits)
        math(EXPR padding "3 - ${digits}")
        string(REPEAT "0" ${padding} zeros)
        set(name "GAME${zeros}${number}.SCN")
        vorlitane_find_any_case("${folder}" ${name} file scenario)
        if(scenario STREQUAL "" AND NOT scenarioFolder STREQUAL "")
            vorlitane_find_any_case("${scenarioFolder}" ${name} file scenario)
        endif()
        if(scenario STREQUAL "")
            vorlitane_game_data_fault("missing file ${name} in ${folder} (any letter case)")
        endif()
        file(SIZE "${scenario}" size)
        if(size LESS 34)
            vorlitane_game_data_fault("${scenario}: scenario definition is ${size} bytes, "
                "shorter than 34")
        endif()
        vorlitane_check_limit("${scenario}" 18 "primary slots" 1 80)
        vorlitane_check_limit("${scenario}" 19 "secondary slots" 0 92)
        vorlitane_check_limit("${scenario}" 21 "turn limit" 1 99)
        list(APPEND pairs "scenarios/${name}" "${scenario}")
    endforeach()
    set(${out} "${pairs}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED PG_GAME_DATA_DIR OR PG_GAME_DATA_DIR STREQUAL "")
        message(FATAL_ERROR "usage: cmake -DPG_GAME_DATA_DIR=<folder> -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    vorlitane_find_game_files("${PG_GAME_DATA_DIR}" pairs)
    message(STATUS "Game data in ${PG_GAME_DATA_DIR}: PANZEQUP.EQP and 38 scenario definitions are usable")
endif()
