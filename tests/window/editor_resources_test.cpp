// The editor's own .exe: its manifest and version information.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"

namespace vorlitane {
namespace {

// The built editor, found from this test program's place in the build tree.
std::wstring editorPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.erase(path.find_last_of(L"\\/") + 1);
    path += toUtf16<wchar_t>(VORLITANE_EDITOR_FROM_TEST);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

class module {
public:
    explicit module(const std::wstring& path)
        : handle_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~module() {
        if (handle_ != nullptr) {
            FreeLibrary(handle_);
        }
    }
    module(const module&) = delete;
    module& operator=(const module&) = delete;
    HMODULE get() const { return handle_; }

private:
    HMODULE handle_;
};

TEST(editorResourcesTest, manifestAsksForVisualStylesAndLongPathsButNoDpiAwareness) {
    const module editor(editorPath());
    ASSERT_NE(editor.get(), nullptr) << fromUtf16(std::wstring_view(editorPath()));
    HRSRC found = FindResourceW(editor.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(editor.get(), found)));
    const std::string manifest(bytes, SizeofResource(editor.get(), found));

    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
    // The system scales the window, so the layout in pixels holds.
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
    EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos);
}

std::string versionText(const std::vector<char>& info, const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) {
        return "(missing)";
    }
    return fromUtf16UpToNul(static_cast<const wchar_t*>(value), length);
}

TEST(editorResourcesTest, versionInformationNamesTheProgram) {
    const std::wstring path = editorPath();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

#ifdef VORLITANE_STANDIN_DATA
    EXPECT_EQ(versionText(info, L"FileDescription"), "Panzer General Save Editor (stand-in data)");
#else
    EXPECT_EQ(versionText(info, L"FileDescription"), "Panzer General Save Editor");
#endif
    EXPECT_EQ(versionText(info, L"ProductName"), "Vorlitane Panzer General Save Editor");
    EXPECT_EQ(versionText(info, L"ProductVersion"), VORLITANE_VERSION);
    EXPECT_EQ(versionText(info, L"FileVersion"), VORLITANE_VERSION);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
}  // namespace vorlitane
