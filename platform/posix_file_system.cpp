#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "base/path.h"
#include "platform/file_system.h"
#include "platform/open_file_names.h"
#include "platform/temporary_name.h"

namespace vorlitane {

namespace {

errorCode codeOf(int number) {
    switch (number) {
    case ENOENT:
        return errorCode::notFound;
    case EEXIST:
        return errorCode::alreadyExists;
    case EACCES:
    case EPERM:
        return errorCode::accessDenied;
    default:
        return errorCode::other;
    }
}

// link() fails with these where the file system has no hard links (FAT,
// exFAT, many network shares), or cannot link these two names.
errorCode linkCodeOf(int number) {
    switch (number) {
    case EPERM:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case EXDEV:
    case EMLINK:
    case ENOSYS:
        return errorCode::notSupported;
    default:
        return codeOf(number);
    }
}

// flock() fails with these where the file system has no locks at all. Other
// failures, ENOLCK ("no locks available") among them, are not taken for that.
errorCode lockCodeOf(int number) {
    switch (number) {
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOSYS:
        return errorCode::notSupported;
    default:
        return codeOf(number);
    }
}

constexpr std::chrono::milliseconds lockRetryPause{5};

// "<operation> <subject>: <system message>"
error systemError(std::string_view operation, std::string_view subject, int number, errorCode code) {
    std::string text(operation);
    if (!subject.empty()) {
        text.append(" ").append(subject);
    }
    text.append(": ").append(std::generic_category().message(number));
    return error(std::move(text), code);
}

error systemError(std::string_view operation, std::string_view subject, int number) {
    return systemError(operation, subject, number, codeOf(number));
}

error tooLarge(const std::string& path, std::uint64_t largest) {
    return error("read " + path + ": file too large (over " + std::to_string(largest >> 20) + " MiB)");
}

template <class Call>
auto retryInterrupted(Call call) {
    auto outcome = call();
    while (outcome == -1 && errno == EINTR) {
        outcome = call();
    }
    return outcome;
}

// Closes a descriptor on every way out of a read.
class descriptorOwner {
public:
    explicit descriptorOwner(int descriptor) : descriptor_(descriptor) {}
    ~descriptorOwner() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    descriptorOwner(const descriptorOwner&) = delete;
    descriptorOwner& operator=(const descriptorOwner&) = delete;

private:
    int descriptor_;
};

// O_NONBLOCK: opening a pipe must not wait for its writer, nor a device for
// its line; only regular files are read after fstat.
int openForReading(const std::string& path) {
    return retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
}

// The piece of a file that stillHolds reads at a time, on the stack: a few
// reads for a large save, and no buffer of the save's size.
constexpr std::size_t compareChunk = std::size_t{32} << 10;

fileInfo infoOf(const struct stat& info) {
#ifdef __APPLE__
    const auto& modified = info.st_mtimespec;
#else
    const auto& modified = info.st_mtim;
#endif
    return fileInfo{
        static_cast<std::uint32_t>(info.st_mode),
        fileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + static_cast<std::int64_t>(modified.tv_nsec),
        static_cast<std::uint32_t>(info.st_uid),
        static_cast<std::uint32_t>(info.st_gid),
    };
}

// fsync on macOS leaves the data in the drive's cache; F_FULLFSYNC asks the
// drive to write it. Where that is missing or refused, fsync is all there is.
int syncToDisk(int descriptor) {
#ifdef F_FULLFSYNC
    if (retryInterrupted([&] { return ::fcntl(descriptor, F_FULLFSYNC); }) == 0) {
        return 0;
    }
#endif
    return retryInterrupted([&] { return ::fsync(descriptor); });
}

class posixFileSystem final : public fileSystem {
public:
    result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) override {
        return readIntoNewBuffer(path, largest);
    }

    result<fileInfo> readFileInto(const std::string& path, std::uint64_t largest,
                                  std::vector<std::uint8_t>& bytes) override {
        const int descriptor = openForReading(path);
        if (descriptor < 0) {
            const int number = errno;
            return systemError("open", path, number);
        }
        descriptorOwner owner(descriptor);
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) {
            const int number = errno;
            return systemError("stat", path, number);
        }
        if (S_ISDIR(status.st_mode)) {
            return systemError("read", path, EISDIR);  // not every system refuses read() on a folder
        }
        if (!S_ISREG(status.st_mode)) {
            return error("read " + path + ": not a regular file");
        }
        if (static_cast<std::uint64_t>(status.st_size) > largest) {
            return tooLarge(path, largest);
        }
        // One byte beyond the known size, so the end shows without growing;
        // a file that grows is read up to one byte past the limit at most.
        // Only what the buffer did not hold yet is zero-filled.
        bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (filled > largest) {
                    return tooLarge(path, largest);
                }
                bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(largest) + 1));
            }
            const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const int number = errno;
                return systemError("read", path, number);
            }
            if (count == 0) {
                break;
            }
            filled += static_cast<std::size_t>(count);
        }
        bytes.resize(filled);
        // The size and time from before the first byte: a writer that came in
        // while the file was read shows as a change when compared later.
        return infoOf(status);
    }

    result<bool> stillHolds(const std::string& path, const fileContents& read) override {
        const int descriptor = openForReading(path);
        if (descriptor < 0) {
            const int number = errno;
            return systemError("open", path, number);
        }
        descriptorOwner owner(descriptor);
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) {
            const int number = errno;
            return systemError("stat", path, number);
        }
        const fileInfo now = infoOf(status);
        if (!S_ISREG(status.st_mode) || now.identity != read.info.identity || now.size != read.bytes.size()) {
            return false;
        }
        std::array<std::uint8_t, compareChunk> chunk;
        std::size_t compared = 0;
        for (;;) {
            const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const int number = errno;
                return systemError("read", path, number);
            }
            if (count == 0) {
                return compared == read.bytes.size();
            }
            const auto length = static_cast<std::size_t>(count);
            if (length > read.bytes.size() - compared ||
                std::memcmp(chunk.data(), read.bytes.data() + compared, length) != 0) {
                return false;
            }
            compared += length;
        }
    }

    result<fileInfo> readInfo(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            const int number = errno;
            return systemError("stat", path, number);
        }
        return infoOf(info);
    }

    result<std::string> followLinks(const std::string& path) override {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;  // no link: what is wrong with the name, reading it tells
        }
        const std::unique_ptr<char, decltype(&std::free)> target(::realpath(path.c_str(), nullptr), &std::free);
        if (!target) {
            const int number = errno;
            return systemError("follow link", path, number);
        }
        return std::string(target.get());
    }

    result<std::string> realPath(const std::string& path) override {
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (!real) {
            const int number = errno;
            return systemError("resolve", path, number);
        }
        return std::string(real.get());
    }

    result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) override {
        const int descriptor =
            retryInterrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        if (descriptor < 0) {
            const int number = errno;
            return systemError("open", folder, number);
        }
        // flock cannot wait for a limited time: try again every few
        // milliseconds until the holder lets go or the time is up.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (retryInterrupted([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) != 0) {
            const int number = errno;
            const bool held = number == EWOULDBLOCK;
            const auto now = std::chrono::steady_clock::now();
            if (!held || now >= deadline) {
                ::close(descriptor);
                return systemError("lock", folder, number, held ? errorCode::busy : lockCodeOf(number));
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(lockRetryPause, deadline - now));
        }
        openFiles_.remember(fileHandle{descriptor}, folder);
        return fileHandle{descriptor};
    }

    result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) override {
        return create(path, O_WRONLY, mode);
    }

    result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix) override {
        return createWithFreshName(folder, prefix, suffix,
                                   [this](const std::string& path) { return create(path, O_RDWR, 0600); });
    }

    result<void> setMode(fileHandle file, std::uint32_t mode) override {
        if (retryInterrupted([&] { return ::fchmod(descriptorOf(file), static_cast<mode_t>(mode & 07777)); }) != 0) {
            const int number = errno;
            return systemError("chmod", pathOf(file), number);
        }
        return success();
    }

    result<void> setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) override {
        if (retryInterrupted([&] {
                return ::fchown(descriptorOf(file), static_cast<uid_t>(owner), static_cast<gid_t>(group));
            }) != 0) {
            const int number = errno;
            return systemError("chown", pathOf(file), number);
        }
        return success();
    }

    result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const ssize_t count = ::write(descriptorOf(file), bytes.data(), bytes.size());
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const int number = errno;
                return systemError("write", pathOf(file), number);
            }
            if (count == 0) {
                return systemError("write", pathOf(file), ENOSPC);  // no progress and no reason given
            }
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        }
        return success();
    }

    result<void> flush(fileHandle file) override {
        if (syncToDisk(descriptorOf(file)) != 0) {
            const int number = errno;
            return systemError("fsync", pathOf(file), number);
        }
        return success();
    }

    result<void> close(fileHandle file) override {
        const std::string path = pathOf(file);
        openFiles_.forget(file);
        // After EINTR the descriptor is gone on Linux; retrying could close another file.
        if (::close(descriptorOf(file)) != 0 && errno != EINTR) {
            const int number = errno;
            return systemError("close", path, number);
        }
        return success();
    }

    result<void> rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            const int number = errno;
            return systemError("rename", from + " to " + to, number);
        }
        return success();
    }

    result<void> renameNoReplace(const std::string& from, const std::string& to) override {
        // link() never replaces: the new name appears whole or not at all.
        if (::link(from.c_str(), to.c_str()) != 0) {
            const int number = errno;
            return systemError("link", from + " to " + to, number, linkCodeOf(number));
        }
        // The move is complete once `to` exists; a leftover `from` is the
        // caller's temporary name, which it removes on every way out.
        ::unlink(from.c_str());
        return success();
    }

    result<void> remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) {
            const int number = errno;
            return systemError("unlink", path, number);
        }
        return success();
    }

    result<void> flushFolder(const std::string& folder) override {
        const int descriptor =
            retryInterrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        if (descriptor < 0) {
            return systemError("open", folder, errno);
        }
        descriptorOwner owner(descriptor);
        if (syncToDisk(descriptor) != 0) {
            return systemError("fsync", folder, errno);
        }
        return success();
    }

    result<std::vector<folderEntry>> listFolder(const std::string& folder) override {
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) {
            const int number = errno;
            return systemError("open folder", folder, number);
        }
        std::vector<folderEntry> entries;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (entry == nullptr) {
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            struct stat info {};
            const bool isFolder = ::stat(joinPath(folder, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            entries.push_back({name, isFolder});
        }
        const int failure = errno;
        ::closedir(listing);
        if (failure != 0) {
            return systemError("read folder", folder, failure);
        }
        return entries;
    }

private:
    result<fileHandle> create(const std::string& path, int access, std::uint32_t mode) {
        const int descriptor = retryInterrupted([&] {
            return ::open(path.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
        });
        if (descriptor < 0) {
            const int number = errno;
            return systemError("create", path, number);
        }
        openFiles_.remember(fileHandle{descriptor}, path);
        return fileHandle{descriptor};
    }

    static int descriptorOf(fileHandle file) { return static_cast<int>(file.value); }

    std::string pathOf(fileHandle file) const { return openFiles_.nameOf(file); }

    openFileNames openFiles_;
};

}  // namespace

fileSystem& systemFileSystem() {
    static posixFileSystem instance;
    return instance;
}

}  // namespace vorlitane
