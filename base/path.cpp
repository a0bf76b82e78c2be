/*
 * Takes paths and short texts apart by looking at their characters alone, without asking the file
 * system. The two constants chosen per platform decide what folderOf, withoutEmptySteps and
 * joinPath take for a separator, while lastPathElement and isDriveRelative use both slashes
 * everywhere.
 */
#include "base/path.h"

#include <algorithm>

namespace vorlitane {

namespace {

#ifdef _WIN32
constexpr std::string_view folderSeparators = "/\\";
constexpr char preferredSeparator = '\\';
#else
constexpr std::string_view folderSeparators = "/";
constexpr char preferredSeparator = '/';
#endif

// A fixed list, so the answer depends neither on the locale nor on whether char is signed.
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view lastPathElement(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string folderOf(std::string_view path) {
    const auto separator = path.find_last_of(folderSeparators);
    if (separator == std::string_view::npos) {
        return ".";
    }
    if (separator == 0) {
        return std::string(path.substr(0, 1));  // the root folder
    }
#ifdef _WIN32
    if (separator == 2 && path[1] == ':') {
        return std::string(path.substr(0, 3));  // "C:\" stays a root, not "C:"
    }
#endif
    return std::string(path.substr(0, separator));
}

std::string withoutEmptySteps(std::string_view path) {
    const auto isSeparator = [](char c) { return folderSeparators.find(c) != std::string_view::npos; };
    std::string clean;
    std::size_t at = 0;
    // At most two leading separators are copied as the root; its length is remembered so that
    // later steps can tell the root from what follows it.
    while (at < path.size() && at < 2 && isSeparator(path[at])) {
        clean += path[at++];
    }
    const std::size_t root = clean.size();
    for (; at < path.size(); ++at) {
        const bool stepStarts = clean.size() == root || isSeparator(clean.back());
        if (isSeparator(path[at]) && !clean.empty() && isSeparator(clean.back()) &&
            (clean.size() > root || root == 2)) {
            continue;
        }
        // A dot counts as a step only where a step starts and ends right after it, so "..", ".bak"
        // and "a." are copied whole.
        if (path[at] == '.' && stepStarts && (at + 1 == path.size() || isSeparator(path[at + 1]))) {
            ++at;  // the "." and the separator after it
            continue;
        }
        clean += path[at];
    }
    // The root is not shortened, and the minimum of 1 keeps size() - 2 from wrapping round. The
    // colon test leaves "C:\" its separator.
    if (clean.size() > std::max<std::size_t>(root, 1) && isSeparator(clean.back()) && clean[clean.size() - 2] != ':') {
        clean.pop_back();
    }
    return clean.empty() ? std::string(".") : clean;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // An empty folder gets no separator, since that would turn a relative name into one at the
    // root.
    if (!joined.empty() && folderSeparators.find(joined.back()) == std::string_view::npos) {
        joined.push_back(preferredSeparator);
    }
    joined.append(name);
    return joined;
}

bool isDriveRelative(std::string_view path) {
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return path.size() >= 2 && isLetter(path[0]) && path[1] == ':' &&
           (path.size() == 2 || (path[2] != '\\' && path[2] != '/'));
}

std::string_view trimWhiteSpace(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string upperCaseAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

}  // namespace vorlitane
