#pragma once

// Path and text helpers that hold on every platform: the last element, the
// folder, joining, Windows' drive-relative paths, trimming and ASCII case.

#include <string>
#include <string_view>

namespace vorlitane {

// What follows the last slash or backslash; the whole text when there is none.
std::string_view lastPathElement(std::string_view path);

// The folder that holds `path`: everything before its last separator, "." when
// it has none. Windows takes both separators; POSIX only the slash, since a
// backslash is an ordinary character in a POSIX file name.
std::string folderOf(std::string_view path);

// `path` without doubled separators, "." steps and a separator at its end,
// told from the name alone: "X//Y/./" is "X/Y". A root stays one ("/",
// "C:\\"), and so do the two separators that open a share ("\\\\server"); ".."
// steps stay, as only the file system knows where they lead.
std::string withoutEmptySteps(std::string_view path);

// `path` inside `folder`, joined with the platform's separator.
std::string joinPath(std::string_view folder, std::string_view name);

// "C:GAME.SV0": a drive letter and a colon without a separator after them,
// which Windows reads against that drive's current folder.
bool isDriveRelative(std::string_view path);

std::string_view trimWhiteSpace(std::string_view text);
std::string upperCaseAscii(std::string_view text);

}  // namespace vorlitane
