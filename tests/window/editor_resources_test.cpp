// The editor's own .exe: its manifest and version information.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"

namespace vorlitane {
namespace {

// A built program, found from this test program's place in the build tree.
std::wstring builtProgram(const char* fromTest) {
    // Only the folder part of the test program's own path is kept, with its closing separator, and
    // fromTest is appended to it. So C:\b\tests\t.exe and "../app/e.exe" give
    // C:\b\tests\..\app\e.exe, and Windows resolves the "..". Without any separator, find_last_of
    // gives npos, npos + 1 wraps to 0 and the whole name is erased.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.erase(path.find_last_of(L"\\/") + 1);
    path += toUtf16<wchar_t>(fromTest);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring editorPath() { return builtProgram(VORLITANE_EDITOR_FROM_TEST); }

// Owns one program file mapped for reading its resources. Copying is deleted because two owners
// would free the same handle twice.
class module {
public:
    // The two flags map the file as data: none of its code runs and its imports are not loaded, so
    // the handle serves only the resource functions. A failed load leaves a null handle, which the
    // tests check through get() before using it.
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
    // Type 24 is RT_MANIFEST, and id 1 is the one Windows reads when it starts an .exe.
    HRSRC found = FindResourceW(editor.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(editor.get(), found)));
    // Resource data has no closing nul, so the length has to come from SizeofResource.
    const std::string manifest(bytes, SizeofResource(editor.get(), found));

    // The text is matched as written, including the order of the attributes and the single space
    // between them.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // The opening tag is left out of the search, so a namespace attribute on it makes no
    // difference.
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
    // The system scales the window, so the layout in pixels holds.
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
    EXPECT_EQ(manifest.find("dpiAwareness"), std::string::npos);
}

// Reads one string from the table for US English (0409) in Unicode (04B0, code page 1200). A
// missing string comes back as "(missing)", so the caller's comparison fails with a readable
// value.
std::string versionText(const std::vector<char>& info, const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) {
        return "(missing)";
    }
    // The value points into info and its length counts the closing nul, so the text is cut there
    // and copied out.
    return fromUtf16UpToNul(static_cast<const wchar_t*>(value), length);
}

TEST(editorResourcesTest, versionInformationNamesTheProgram) {
    const std::wstring path = editorPath();
    // A size of 0 means the file has no version information, and the test stops before reading
    // into an empty buffer.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

#ifdef VORLITANE_STANDIN_DATA
    // The macro changes this one string; the product name and both versions are expected to be the
    // same in either build.
    EXPECT_EQ(versionText(info, L"FileDescription"), "Panzer General Save Editor (stand-in data)");
#else
    EXPECT_EQ(versionText(info, L"FileDescription"), "Panzer General Save Editor");
#endif
    EXPECT_EQ(versionText(info, L"ProductName"), "Vorlitane Panzer General Save Editor");
    EXPECT_EQ(versionText(info, L"ProductVersion"), VORLITANE_VERSION);
    EXPECT_EQ(versionText(info, L"FileVersion"), VORLITANE_VERSION);

    // The root block "\" is the binary part of the version information. The pointer leads into
    // info, so it is not freed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The icon group's header and entries as a resource holds them.
#pragma pack(push, 2)
struct iconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// Two-byte packing keeps an entry at 14 bytes. The DWORD's natural alignment would round it up to
// 16, and each entry after the first would be read from the wrong place.
struct iconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // The id of the RT_ICON resource that holds this image; an .ico file has a file offset in its
    // place.
    WORD id;
};
#pragma pack(pop)

// Explorer shows a program's first icon group: each program has one of its
// own, at the sizes Explorer's views take, every image in it present.
TEST(editorResourcesTest, bothProgramsCarryAnIconOfTheirOwn) {
    // Copies of the pixels, since each program is unmapped at the end of its turn of the loop.
    std::vector<std::vector<BYTE>> firstImages;
    for (const std::wstring& path : {editorPath(), builtProgram(VORLITANE_PGSAVE_FROM_TEST)}) {
        SCOPED_TRACE(fromUtf16(std::wstring_view(path)));
        const module program(path);
        ASSERT_NE(program.get(), nullptr);
        HRSRC group = FindResourceW(program.get(), MAKEINTRESOURCEW(1), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(program.get(), group)));
        const DWORD size = SizeofResource(program.get(), group);
        ASSERT_GE(size, sizeof(iconGroupHeader));
        const auto* header = reinterpret_cast<const iconGroupHeader*>(bytes);
        EXPECT_EQ(header->type, 1);
        // Three images make 6 + 3 * 14 = 48 bytes. This must hold before the loop trusts count to
        // index the entries.
        ASSERT_EQ(size, sizeof(iconGroupHeader) + header->count * sizeof(iconGroupEntry));
        const auto* entries = reinterpret_cast<const iconGroupEntry*>(bytes + sizeof(iconGroupHeader));
        std::vector<int> sizes;
        for (WORD i = 0; i < header->count; ++i) {
            sizes.push_back(entries[i].width);
            HRSRC image = FindResourceW(program.get(), MAKEINTRESOURCEW(entries[i].id), RT_ICON);
            ASSERT_NE(image, nullptr) << entries[i].id;
            EXPECT_EQ(SizeofResource(program.get(), image), entries[i].bytes);
            if (i == 0) {
                const auto* pixels = static_cast<const BYTE*>(LockResource(LoadResource(program.get(), image)));
                firstImages.emplace_back(pixels, pixels + entries[i].bytes);
            }
        }
        // The order counts as well as the sizes, so the first image is the 16-pixel one.
        EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
    }
    ASSERT_EQ(firstImages.size(), 2u);
    // Only the first images are compared: two programs sharing that one fail here even if their
    // larger images differ.
    EXPECT_NE(firstImages[0], firstImages[1]) << "the two programs look alike";
}

}  // namespace
}  // namespace vorlitane
