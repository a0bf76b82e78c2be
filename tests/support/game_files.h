#pragma once

#include <gtest/gtest.h>

#include "savegame/file_set.h"

namespace vorlitane::testing {

// Success when `carried` holds every game file of `expected` (gameFilePaths)
// byte for byte; the failure names the first file missing or different.
::testing::AssertionResult carriesGameFiles(const fileSet& carried, const fileSet& expected);

}  // namespace vorlitane::testing
