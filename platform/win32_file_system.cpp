#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "platform/open_file_names.h"
#include "platform/system_message.h"
#include "platform/temporary_name.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t ownerWrite = 0200;
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// ReadFile and WriteFile take a DWORD count.
constexpr std::size_t largestTransfer = 1u << 30;

std::wstring widePath(const std::string& path) { return toUtf16<wchar_t>(path); }

errorCode codeOf(DWORD number) {
    switch (number) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return errorCode::notFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return errorCode::alreadyExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return errorCode::accessDenied;
    case ERROR_NOT_SAME_DEVICE:
        return errorCode::notSupported;
    default:
        return errorCode::other;
    }
}

// The system's words, or the number where it has none.
std::string systemMessageOrNumber(DWORD number) {
    std::string words = systemMessage(number);
    return words.empty() ? "system error " + std::to_string(number) : words;
}

// "<operation> <subject>: <system message>"
error systemError(std::string_view operation, std::string_view subject, DWORD number) {
    std::string text(operation);
    if (!subject.empty()) {
        text.append(" ").append(subject);
    }
    text.append(": ").append(systemMessageOrNumber(number));
    return error(std::move(text), codeOf(number));
}

// Closes a handle on every way out of a read.
class handleOwner {
public:
    explicit handleOwner(HANDLE handle) : handle_(handle) {}
    ~handleOwner() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    handleOwner(const handleOwner&) = delete;
    handleOwner& operator=(const handleOwner&) = delete;

private:
    HANDLE handle_;
};

// The read-only attribute shows as a missing owner-write bit, and POSIX type
// bits tell a folder from a file as on POSIX.
fileInfo infoOf(const BY_HANDLE_FILE_INFORMATION& data) {
    std::uint32_t mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    mode |= (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? folderType : regularFileType;
    const auto wide = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return fileInfo{
        mode,
        fileIdentity{data.dwVolumeSerialNumber, wide(data.nFileIndexHigh, data.nFileIndexLow)},
        wide(data.nFileSizeHigh, data.nFileSizeLow),
        static_cast<std::int64_t>(wide(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)),
    };
}

// A handle for reading what a name leads to (links followed), without access
// to the contents: works on folders, and on files that others hold open.
HANDLE openForInformation(const std::string& path) {
    return CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Other programs (the game) may hold the save open in any way.
HANDLE openForReading(const std::string& path) {
    return CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The piece of a file that stillHolds reads at a time, on the stack: a few
// reads for a large save, and no buffer of the save's size.
constexpr std::size_t compareChunk = std::size_t{32} << 10;

error tooLarge(const std::string& path, std::uint64_t largest) {
    return error("read " + path + ": file too large (over " + std::to_string(largest >> 20) + " MiB)");
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\x" -> "\\server\x".
std::wstring withoutLongPathPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\\\" + path.substr(8);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path.substr(4);
    }
    return path;
}

// `path` when the system opens it under that very name; otherwise the full
// path that GetFullPathNameW makes of it, which is what the system opens.
result<std::string> asTheSystemReadsIt(const std::string& path) {
    const std::wstring wide = widePath(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            const DWORD number = GetLastError();
            return systemError("open", path, number);
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    std::string resolved = fromUtf16(std::wstring_view(full));
    if (isDriveRelative(path) || lastPathElement(resolved) != lastPathElement(path)) {
        return resolved;
    }
    return path;
}

// The path of the file or folder that `path` opens, every link and junction
// on the way resolved, as the system names it.
result<std::string> finalPath(const std::string& path, std::string_view operation) {
    const HANDLE file = openForInformation(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD number = GetLastError();
        return systemError(operation, path, number);
    }
    handleOwner owner(file);
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            const DWORD number = GetLastError();
            return systemError(operation, path, number);
        }
        if (length < target.size()) {
            target.resize(length);
            return fromUtf16(std::wstring_view(withoutLongPathPrefix(std::move(target))));
        }
        target.resize(length);
    }
}

class win32FileSystem final : public fileSystem {
public:
    result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) override {
        return readIntoNewBuffer(path, largest);
    }

    result<fileInfo> readFileInto(const std::string& path, std::uint64_t largest,
                                  std::vector<std::uint8_t>& bytes) override {
        const HANDLE file = openForReading(path);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD number = GetLastError();
            return systemError("open", path, number);
        }
        handleOwner owner(file);
        // Consoles, pipes and devices (CON, NUL, COM1) could block or never end.
        if (GetFileType(file) != FILE_TYPE_DISK) {
            return error("read " + path + ": not a regular file");
        }
        BY_HANDLE_FILE_INFORMATION data{};
        if (!GetFileInformationByHandle(file, &data)) {
            const DWORD number = GetLastError();
            return systemError("read", path, number);
        }
        const fileInfo info = infoOf(data);
        if (info.size > largest) {
            return tooLarge(path, largest);
        }
        // One byte beyond the known size, so the end shows without growing;
        // a file that grows is read up to one byte past the limit at most.
        // Only what the buffer did not hold yet is zero-filled.
        bytes.resize(static_cast<std::size_t>(info.size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (filled > largest) {
                    return tooLarge(path, largest);
                }
                bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(largest) + 1));
            }
            const auto wanted = static_cast<DWORD>(std::min(bytes.size() - filled, largestTransfer));
            DWORD count = 0;
            if (!ReadFile(file, bytes.data() + filled, wanted, &count, nullptr)) {
                const DWORD number = GetLastError();
                return systemError("read", path, number);
            }
            if (count == 0) {
                break;
            }
            filled += count;
        }
        bytes.resize(filled);
        // The size and time from before the first byte: a writer that came in
        // while the file was read shows as a change when compared later.
        return info;
    }

    result<bool> stillHolds(const std::string& path, const fileContents& read) override {
        const HANDLE file = openForReading(path);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD number = GetLastError();
            return systemError("open", path, number);
        }
        handleOwner owner(file);
        if (GetFileType(file) != FILE_TYPE_DISK) {
            return false;
        }
        BY_HANDLE_FILE_INFORMATION data{};
        if (!GetFileInformationByHandle(file, &data)) {
            const DWORD number = GetLastError();
            return systemError("read", path, number);
        }
        const fileInfo now = infoOf(data);
        if ((now.mode & fileTypeBits) != regularFileType || now.identity != read.info.identity ||
            now.size != read.bytes.size()) {
            return false;
        }
        std::array<std::uint8_t, compareChunk> chunk;
        std::size_t compared = 0;
        for (;;) {
            DWORD count = 0;
            if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr)) {
                const DWORD number = GetLastError();
                return systemError("read", path, number);
            }
            if (count == 0) {
                return compared == read.bytes.size();
            }
            if (count > read.bytes.size() - compared ||
                std::memcmp(chunk.data(), read.bytes.data() + compared, count) != 0) {
                return false;
            }
            compared += count;
        }
    }

    result<fileInfo> readInfo(const std::string& path) override {
        const HANDLE file = openForInformation(path);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD number = GetLastError();
            return systemError("get attributes of", path, number);
        }
        handleOwner owner(file);
        BY_HANDLE_FILE_INFORMATION data{};
        if (!GetFileInformationByHandle(file, &data)) {
            const DWORD number = GetLastError();
            return systemError("get attributes of", path, number);
        }
        return infoOf(data);
    }

    // A name that is itself a link (a reparse point) is resolved to the file
    // it leads to. Any other path stays exactly as the user gave it, unless
    // the system reads it otherwise: a drive-relative path (C:GAME.SV0) is
    // made whole, and trailing dots and blanks are trimmed ("GAME.SV1." opens
    // GAME.SV1), so that the lock, the temporary file and the backup belong
    // to the file really opened.
    result<std::string> followLinks(const std::string& path) override {
        const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            return asTheSystemReadsIt(path);
        }
        return finalPath(path, "follow link");
    }

    result<std::string> realPath(const std::string& path) override { return finalPath(path, "resolve"); }

    // A named mutex per folder, named after the folder's identity so that
    // every spelling of its path meets the same one. Another process's lock
    // is released when that process ends, however it ends.
    result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) override {
        const HANDLE folderHandle = openForInformation(folder);
        if (folderHandle == INVALID_HANDLE_VALUE) {
            const DWORD number = GetLastError();
            return systemError("open", folder, number);
        }
        BY_HANDLE_FILE_INFORMATION data{};
        const bool known = GetFileInformationByHandle(folderHandle, &data) != 0;
        const DWORD failure = GetLastError();
        CloseHandle(folderHandle);
        if (!known) {
            // A namespace that keeps no file identities (\\.\pipe) has no
            // locks either; any other failure is one.
            const bool unsupported = failure == ERROR_INVALID_FUNCTION || failure == ERROR_NOT_SUPPORTED;
            return error("lock " + folder + ": " + systemMessageOrNumber(failure),
                         unsupported ? errorCode::notSupported : codeOf(failure));
        }
        const fileIdentity identity = infoOf(data).identity;
        const std::wstring name =
            L"Local\\vorlitane-edit-" + std::to_wstring(identity.volume) + L"-" + std::to_wstring(identity.index);
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) {
            const DWORD number = GetLastError();
            return systemError("lock", folder, number);
        }
        const auto limit =
            static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INFINITE - 1));
        const DWORD waited = WaitForSingleObject(mutex, limit);
        if (waited == WAIT_FAILED) {
            const DWORD failure = GetLastError();
            CloseHandle(mutex);
            return systemError("lock", folder, failure);
        }
        // An abandoned mutex is ours: its holder ended without releasing it.
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            CloseHandle(mutex);
            return error("lock " + folder + ": another program is editing in this folder", errorCode::busy);
        }
        const fileHandle handle{reinterpret_cast<std::intptr_t>(mutex)};
        openFiles_.remember(handle, folder);
        locks_.insert(handle.value);
        return handle;
    }

    result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) override {
        // As with POSIX open(O_CREAT) and mode 0444: the creating handle may
        // still write; only later opens see the read-only attribute.
        const DWORD attributes = (mode & ownerWrite) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
        return create(path, GENERIC_WRITE, attributes);
    }

    result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix) override {
        return createWithFreshName(folder, prefix, suffix, [this](const std::string& path) {
            return create(path, GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
        });
    }

    // The owner-write bit is the only one Windows keeps: it is the absence of
    // the read-only attribute.
    result<void> setMode(fileHandle file, std::uint32_t mode) override {
        FILE_BASIC_INFO current{};
        if (!GetFileInformationByHandleEx(handleOf(file), FileBasicInfo, &current, sizeof current)) {
            const DWORD number = GetLastError();
            return systemError("get attributes of", pathOf(file), number);
        }
        DWORD attributes = current.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
        attributes = (mode & ownerWrite) != 0 ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                              : attributes | FILE_ATTRIBUTE_READONLY;
        if (attributes == 0) {
            attributes = FILE_ATTRIBUTE_NORMAL;
        }
        if (attributes == current.FileAttributes) {
            return success();
        }
        FILE_BASIC_INFO change{};  // times of 0 stay as they are
        change.FileAttributes = attributes;
        if (!SetFileInformationByHandle(handleOf(file), FileBasicInfo, &change, sizeof change)) {
            const DWORD number = GetLastError();
            return systemError("set attributes of", pathOf(file), number);
        }
        return success();
    }

    // A new file belongs to whoever creates it; giving it away takes
    // privileges and security descriptors that an editor has no business with.
    result<void> setOwner(fileHandle, std::uint32_t, std::uint32_t) override { return success(); }

    result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const auto wanted = static_cast<DWORD>(std::min(bytes.size(), largestTransfer));
            DWORD count = 0;
            if (!WriteFile(handleOf(file), bytes.data(), wanted, &count, nullptr)) {
                const DWORD number = GetLastError();
                return systemError("write", pathOf(file), number);
            }
            if (count == 0) {
                return systemError("write", pathOf(file), ERROR_DISK_FULL);  // no progress and no reason given
            }
            bytes = bytes.subspan(count);
        }
        return success();
    }

    result<void> flush(fileHandle file) override {
        if (!FlushFileBuffers(handleOf(file))) {
            const DWORD number = GetLastError();
            return systemError("flush", pathOf(file), number);
        }
        return success();
    }

    result<void> close(fileHandle file) override {
        const std::string path = pathOf(file);
        openFiles_.forget(file);
        if (locks_.erase(file.value) != 0) {
            ReleaseMutex(handleOf(file));
        }
        if (!CloseHandle(handleOf(file))) {
            const DWORD number = GetLastError();
            return systemError("close", path, number);
        }
        return success();
    }

    // Fails on a read-only target: the editor must not overwrite a save the
    // user protected. The source may be read-only; Windows renames it. The
    // new file keeps the target's hidden and system attributes: a save the
    // player hid stays hidden.
    result<void> rename(const std::string& from, const std::string& to) override {
        const std::wstring wideFrom = widePath(from);
        const DWORD target = GetFileAttributesW(widePath(to).c_str());
        // Windows refuses this by itself; wine replaces the file, so the
        // attribute is asked first and both refuse alike.
        if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY) != 0) {
            return systemError("rename", from + " to " + to, ERROR_ACCESS_DENIED);
        }
        if (target != INVALID_FILE_ATTRIBUTES && (target & keptAttributes) != 0) {
            const DWORD source = GetFileAttributesW(wideFrom.c_str());
            if (source != INVALID_FILE_ATTRIBUTES) {
                SetFileAttributesW(wideFrom.c_str(),
                                   (source & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) | (target & keptAttributes));
            }
        }
        if (!MoveFileExW(wideFrom.c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD number = GetLastError();
            return systemError("rename", from + " to " + to, number);
        }
        return success();
    }

    // Without MOVEFILE_REPLACE_EXISTING the move is atomic and never replaces.
    result<void> renameNoReplace(const std::string& from, const std::string& to) override {
        if (!MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
            const DWORD number = GetLastError();
            return systemError("rename", from + " to " + to, number);
        }
        return success();
    }

    // Both renames pass MOVEFILE_WRITE_THROUGH: the move is on the disk
    // before they return, and a folder cannot be flushed on its own.
    result<void> flushFolder(const std::string&) override { return success(); }

    // Windows refuses to delete a read-only file; our temporary file may
    // carry the attribute of a read-only save, and must not stay behind.
    result<void> remove(const std::string& path) override {
        const std::wstring wide = widePath(path);
        if (DeleteFileW(wide.c_str())) {
            return success();
        }
        const DWORD failure = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (failure == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
            if (SetFileAttributesW(wide.c_str(), writable == 0 ? FILE_ATTRIBUTE_NORMAL : writable)) {
                if (DeleteFileW(wide.c_str())) {
                    return success();
                }
                SetFileAttributesW(wide.c_str(), attributes);  // refused for another reason: leave it as it was
            }
        }
        return systemError("delete", path, failure);
    }

    result<std::vector<folderEntry>> listFolder(const std::string& folder) override {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileExW(widePath(joinPath(folder, "*")).c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD number = GetLastError();
            return systemError("open folder", folder, number);
        }
        std::vector<folderEntry> entries;
        DWORD failure = ERROR_NO_MORE_FILES;
        do {
            const std::wstring_view name(found.cFileName);
            if (name != L"." && name != L"..") {
                entries.push_back({fromUtf16(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
            }
            if (!FindNextFileW(search, &found)) {
                failure = GetLastError();
                break;
            }
        } while (true);
        FindClose(search);
        if (failure != ERROR_NO_MORE_FILES) {
            return systemError("read folder", folder, failure);
        }
        return entries;
    }

private:
    result<fileHandle> create(const std::string& path, DWORD access, DWORD attributes) {
        const HANDLE file =
            CreateFileW(widePath(path).c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW, attributes, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD number = GetLastError();
            return systemError("create", path, number);
        }
        const fileHandle handle{reinterpret_cast<std::intptr_t>(file)};
        openFiles_.remember(handle, path);
        return handle;
    }

    // The handle travels as the number Windows gave; turning it back is the
    // one way to hand it to Windows again.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    static HANDLE handleOf(fileHandle file) { return reinterpret_cast<HANDLE>(file.value); }

    std::string pathOf(fileHandle file) const { return openFiles_.nameOf(file); }

    openFileNames openFiles_;
    std::set<std::intptr_t> locks_;  // handles of lockFolder: mutexes, released before closing
};

}  // namespace

fileSystem& systemFileSystem() {
    static win32FileSystem instance;
    return instance;
}

}  // namespace vorlitane
