/*
 * Compares two file sets over the paths gameFilePaths() gives and stops at the first mismatch, so
 * extra files in `carried` go unnoticed.
 */
#include "support/game_files.h"

#include <algorithm>
#include <string>

#include "savegame/game_folder.h"

namespace vorlitane::testing {

::testing::AssertionResult carriesGameFiles(const fileSet& carried, const fileSet& expected) {
    for (const std::string& path : gameFilePaths()) {
        const auto has = carried.read(path);
        const auto wanted = expected.read(path);
        // Checked first, so a path absent from both sets is reported against `expected`, not as
        // missing from `carried`.
        if (!wanted) {
            return ::testing::AssertionFailure() << path << " is not among the files expected";
        }
        if (!has) {
            return ::testing::AssertionFailure() << path << " is missing: " << has.err().text();
        }
        // The four-iterator form compares lengths too, so a truncated file counts as different.
        if (!std::equal(has->begin(), has->end(), wanted->begin(), wanted->end())) {
            return ::testing::AssertionFailure()
                   << path << " differs (" << has->size() << " bytes, expected " << wanted->size() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vorlitane::testing
