// The entry of every test program: gtest's own, except in two ways that
// ctest would otherwise miss. A test that skipped itself ends the run with
// the skip code ctest is told of, so that the run counts as a skip and not
// as a pass; and a run of no test at all (a filter that matches nothing, a
// renamed test) fails.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// SKIP_RETURN_CODE of every test program (tests/CMakeLists.txt).
constexpr int skippedExitCode = 77;

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result != 0 || GTEST_FLAG_GET(list_tests)) {
        return result;
    }
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (run.test_to_run_count() == 0) {
        std::fprintf(stderr, "no test ran: the filter or the table matches nothing\n");
        return 1;
    }
    return run.skipped_test_count() > 0 ? skippedExitCode : 0;
}
