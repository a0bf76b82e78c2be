# Turns files into a C++ source file of read-only byte arrays and the table
# declared in savegame/embedded_files.h. Runs at build time:
#   cmake -DMANIFEST=<list> -DOUTPUT=<file.cpp> -P cmake/embed_files.cmake
# Each line of the manifest is "<path in the program>|<file to embed>".

if(NOT DEFINED MANIFEST OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "usage: cmake -DMANIFEST=<list> -DOUTPUT=<file.cpp> -P embed_files.cmake")
endif()

file(STRINGS "${MANIFEST}" lines)

set(arrays "")
set(table "")
set(index 0)
foreach(line IN LISTS lines)
    string(FIND "${line}" "|" bar)
    string(SUBSTRING "${line}" 0 ${bar} path)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${line}" ${start} -1 source)

    file(SIZE "${source}" size)
    file(READ "${source}" hex HEX)
    # Sixteen bytes to a line, each as 0xNN.
    string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    if(size EQUAL 0)
        set(bytes "0")  # an array cannot be empty; the table still says 0 bytes
    endif()
    string(APPEND arrays "const unsigned char file${index}[] = {\n${bytes}\n};\n\n")
    string(APPEND table "    {\"${path}\", file${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()

if(index EQUAL 0)
    message(FATAL_ERROR "${MANIFEST} names no files")
endif()

file(WRITE "${OUTPUT}.tmp" "\
// Generated at build time by cmake/embed_files.cmake from the game data folder.

#include \"savegame/embedded_files.h\"

namespace vorlitane::embedded {

namespace {

${arrays}}  // namespace

const embeddedFile files[] = {
${table}};

const std::size_t fileCount = sizeof(files) / sizeof(files[0]);

}  // namespace vorlitane::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
