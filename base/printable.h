#pragma once

#include <string>
#include <string_view>

namespace vorlitane {

// `text` made safe for a terminal line, as careful command-line tools print
// file names: control characters (C0, DEL, and C1 in UTF-8) and bytes that are
// no UTF-8 come out escaped ("\n", "\t", "\r", "\x1b", "\xc2\x9b"), so that a
// name can neither move the cursor nor split a line. All else stays as it is,
// backslashes included: they separate the folders of a Windows path.
std::string printableName(std::string_view text);

}  // namespace vorlitane
