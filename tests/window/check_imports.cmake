# The DLLs an editor .exe imports are exactly Windows' four that every start
# needs: comdlg32 and what it pulls in are bound at the first Browse, and any
# other import would be loaded before the window shows.
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DEXE=<vorlitane.exe> -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read the headers of ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${headers}")
set(imported "")
foreach(line IN LISTS lines)
    string(REPLACE "DLL Name: " "" name "${line}")
    string(TOLOWER "${name}" name)
    list(APPEND imported "${name}")
endforeach()
list(SORT imported)
set(expected gdi32.dll kernel32.dll msvcrt.dll user32.dll)
if(NOT imported STREQUAL expected)
    message(FATAL_ERROR "${EXE} imports ${imported}; expected exactly ${expected}")
endif()
message(STATUS "${EXE} imports ${imported}")
