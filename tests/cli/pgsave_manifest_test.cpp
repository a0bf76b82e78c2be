// pgsave.exe's own manifest: paths beyond MAX_PATH, as the editor window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text.h"

namespace vorlitane {
namespace {

// The built pgsave.exe, found from this test program's place in the build tree.
std::wstring pgsavePath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.erase(path.find_last_of(L"\\/") + 1);
    path += toUtf16<wchar_t>(VORLITANE_PGSAVE_FROM_TEST);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

TEST(pgsaveManifestTest, asksForLongPathsAndNoMoreRights) {
    const HMODULE program =
        LoadLibraryExW(pgsavePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << fromUtf16(std::wstring_view(pgsavePath()));
    const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
    const std::string manifest(bytes, SizeofResource(program, found));
    FreeLibrary(program);

    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
}

}  // namespace
}  // namespace vorlitane
