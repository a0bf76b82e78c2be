# Packs the game files into the editor's data area (the layout is described in
# savegame/data_area.h, whose packDataArea makes the same bytes) and writes it
# as a source file of the program. Runs at build time:
#   cmake -DMANIFEST=<list> -DORIGIN=<0|1|2> -DCAPACITY=<bytes> -DRESOURCE_ID=<n>
#         -DOUTPUT=<file.cpp|file.rc> -P cmake/embed_files.cmake
# Each line of the manifest is "<path in the program>|<file to embed>". ORIGIN
# is 0 for the stand-in set, 1 for the game's own files, 2 for none: then the
# manifest is empty and the area holds only its header. A .cpp output holds a
# byte array (native builds); a .rc output an RCDATA resource (Windows), which
# make-editor can find and rewrite in the finished .exe.

foreach(variable MANIFEST ORIGIN CAPACITY RESOURCE_ID OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "usage: cmake -DMANIFEST=<list> -DORIGIN=<0|1|2> -DCAPACITY=<bytes> "
                            "-DRESOURCE_ID=<n> -DOUTPUT=<file> -P embed_files.cmake")
    endif()
endforeach()

# `value` as four little-endian bytes in hexadecimal.
function(vorlitane_hex_number value out)
    set(hex "")
    foreach(shift 0 8 16 24)
        math(EXPR byte "(${value} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${byte}" 2 -1 byte)
        string(LENGTH "${byte}" length)
        if(length EQUAL 1)
            set(byte "0${byte}")
        endif()
        string(APPEND hex "${byte}")
    endforeach()
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

file(STRINGS "${MANIFEST}" lines)
list(LENGTH lines count)
if(ORIGIN EQUAL 2)
    if(NOT count EQUAL 0)
        message(FATAL_ERROR "${MANIFEST} names files for a program without game data")
    endif()
elseif(count EQUAL 0)
    message(FATAL_ERROR "${MANIFEST} names no files")
endif()

math(EXPR offset "64 + ${count} * 48")
set(directory "")
set(content "")
set(digest "")
foreach(line IN LISTS lines)
    string(FIND "${line}" "|" bar)
    string(SUBSTRING "${line}" 0 ${bar} path)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${line}" ${start} -1 source)

    # Each file starts at a multiple of 4.
    math(EXPR padding "(4 - ${offset} % 4) % 4")
    string(REPEAT "00" ${padding} zeros)
    string(APPEND content "${zeros}")
    math(EXPR offset "${offset} + ${padding}")

    string(HEX "${path}" pathHex)
    string(LENGTH "${path}" pathLength)
    math(EXPR pathPadding "40 - ${pathLength}")
    string(REPEAT "00" ${pathPadding} zeros)
    file(SIZE "${source}" size)
    vorlitane_hex_number(${offset} offsetHex)
    vorlitane_hex_number(${size} sizeHex)
    string(APPEND directory "${pathHex}${zeros}${offsetHex}${sizeHex}")

    file(READ "${source}" hex HEX)
    string(APPEND content "${hex}")
    math(EXPR offset "${offset} + ${size}")
    if(path STREQUAL "PANZEQUP.EQP")
        file(SHA256 "${source}" digest)
    endif()
endforeach()
if(digest STREQUAL "")
    string(REPEAT "0" 64 digest)
endif()
if(offset GREATER CAPACITY)
    message(FATAL_ERROR "the game files take ${offset} bytes, more than the ${CAPACITY} reserved for them")
endif()

string(HEX "VORLITANE-DATA/1" magic)
vorlitane_hex_number(${offset} usedHex)
vorlitane_hex_number(${count} countHex)
vorlitane_hex_number(${ORIGIN} originHex)
set(area "${magic}${usedHex}${countHex}${originHex}00000000${digest}${directory}${content}")

if(OUTPUT MATCHES "\\.rc$")
    # RCDATA numbers are 16-bit words: the area in little-endian pairs, and the
    # zeros up to the capacity written out, so that the resource has its full size.
    math(EXPR odd "${offset} % 2")
    if(odd)
        string(APPEND area "00")
        math(EXPR offset "${offset} + 1")
    endif()
    string(REGEX REPLACE "(..)(..)" "0x\\2\\1," words "${area}")
    string(REPEAT "0x....," 8 eightWords)
    string(REGEX REPLACE "(${eightWords})" "\\1\n" words "${words}")
    math(EXPR zeroWords "(${CAPACITY} - ${offset}) / 2")
    math(EXPR zeroLines "${zeroWords} / 32")
    math(EXPR zeroRest "${zeroWords} % 32")
    string(REPEAT "0," 32 zeroLine)
    string(REPEAT "${zeroLine}\n" ${zeroLines} zeros)
    string(REPEAT "0," ${zeroRest} rest)
    string(REGEX REPLACE ",\n?$" "" body "${words}\n${zeros}${rest}")
    file(WRITE "${OUTPUT}.tmp" "\
// Generated at build time by cmake/embed_files.cmake from the game data folder.
${RESOURCE_ID} RCDATA
BEGIN
${body}
END
")
else()
    string(REGEX REPLACE "(................................)" "\\1\n" hex "${area}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    file(WRITE "${OUTPUT}.tmp" "\
// Generated at build time by cmake/embed_files.cmake from the game data folder.

#include \"savegame/builtin_files.h\"

namespace vorlitane {

namespace {

const unsigned char area[${CAPACITY}] = {
${bytes}
};

// Read only through a volatile pointer: the compiler cannot tell what it
// points at, so no byte of the area is ever folded into the code.
const unsigned char* const volatile areaStart = area;

}  // namespace

std::span<const std::uint8_t> builtinDataAreaBytes() { return {areaStart, sizeof area}; }

}  // namespace vorlitane
")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
