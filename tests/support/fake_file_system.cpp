/*
 * Keeps a whole file system in maps, so a test can stop an edit at a chosen step and look at what
 * is left. Operations of the interface run through counted(), which logs and numbers them and
 * decides whether a planned failure, crash or interference strikes; set-up and inspection methods
 * go around it. Paths pass through key() before they index names_, whose shared nodes hold the
 * bytes. names_ is the view of running programs and durableNames_ the view after a crash: flush()
 * carries contents across, flushFolder() carries names, and crash() copies back. A test plans its
 * trouble first, runs the code, then calls restart() before further operations.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <utility>

#include "base/path.h"

namespace vorlitane::testing {

namespace {

constexpr std::uint32_t ownerWrite = 0200;

error notFound(const std::string& operation, const std::string& path) {
    return error(operation + " " + path + ": no such file", errorCode::notFound);
}

error badHandle(const std::string& operation) { return error(operation + ": bad file handle"); }

}  // namespace

// The order of the steps matters: the log and counter come first, so refused operations are
// numbered too, and interference comes before the checks, so the operation sees its effects. As
// counter_ only grows and is compared for equality, a plan strikes at most once.
template <class Operation>
auto fakeFileSystem::counted(const char* name, Operation&& operation) -> decltype(operation()) {
    operations_.emplace_back(name);
    ++counter_;
    if (meddleAt_ && counter_ == *meddleAt_) {
        meddle_();
    }
    if (crashed_) {
        return error(std::string(name) + ": the machine is down");
    }
    // Returning before operation() runs is what leaves the files untouched. A crash planned for
    // this same number is then passed over.
    if (failAt_ && counter_ == *failAt_) {
        return *failure_;
    }
    // The result is taken before the crash, so the caller still hears of success and meets the
    // dead machine only at its next operation.
    auto outcome = operation();
    if (crashAt_ && counter_ == *crashAt_) {
        crash();
    }
    return outcome;
}

// Both separators name the same file, as the editor's paths may mix them.
std::string fakeFileSystem::key(const std::string& path) const {
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    if (windowsRules_) {
        // Index where the last element starts, so trimming never reaches into the folder part.
        // "saves/GAME.SV1. " loses the blank, then the dot; "." and ".." stay whole because they
        // name folders. Case is not folded, even under Windows rules.
        const auto name = normal.size() - lastPathElement(normal).size();
        while (normal.size() > name && (normal.back() == '.' || normal.back() == ' ') && normal.substr(name) != "." &&
               normal.substr(name) != "..") {
            normal.pop_back();
        }
    }
    return normal;
}

// Follows one link at most: the target is looked up in names_, not again in links_. The result
// shares the node with the maps, so changes made through it are seen under each name of the file.
std::shared_ptr<fakeFileSystem::node> fakeFileSystem::find(const std::string& path) const {
    const auto link = links_.find(key(path));
    const auto found = names_.find(link == links_.end() ? key(path) : key(link->second));
    return found == names_.end() ? nullptr : found->second;
}

bool fakeFileSystem::isOpen(const std::shared_ptr<node>& file) const {
    // Compares nodes, not paths, so a file opened under one hard link also counts as open under
    // the other.
    return std::any_of(open_.begin(), open_.end(), [&](const auto& entry) { return entry.second.file == file; });
}

bool fakeFileSystem::isReadOnly(const std::shared_ptr<node>& file) const {
    return windowsRules_ && (file->mode & ownerWrite) == 0;
}

// The pointer leads into open_ and holds until that entry is erased. A folder lock's handle is
// found here too, but its file is null, so callers that need a file must test both.
fakeFileSystem::openFile* fakeFileSystem::handleOf(fileHandle file) {
    const auto found = open_.find(file.value);
    if (found == open_.end()) {
        ++handleMisuses_;
        return nullptr;
    }
    return &found->second;
}

std::size_t fakeFileSystem::usedBytes() const {
    std::size_t used = 0;
    for (const auto& entry : names_) {
        used += entry.second->content.size();
    }
    return used;
}

fileHandle fakeFileSystem::open(std::shared_ptr<node> file, bool writable) {
    // Numbers are not reused, so a stale handle cannot reach a file opened later; it is counted as
    // a misuse instead.
    const std::intptr_t handle = nextHandle_++;
    open_[handle] = openFile{std::move(file), writable};
    return fileHandle{handle};
}

void fakeFileSystem::crash() {
    // Names go back first, so that the loop also reaches files whose removal or renaming was not
    // yet durable. The maps share nodes, so mode, owner and modification time are not rolled back,
    // only the contents.
    names_ = durableNames_;
    for (auto& entry : names_) {
        entry.second->content = entry.second->durable;
    }
    open_.clear();
    lockedFolders_.clear();  // locks end with the programs that held them
    crashed_ = true;
}

std::shared_ptr<fakeFileSystem::node> fakeFileSystem::makeNode(std::vector<std::uint8_t> bytes, std::uint32_t mode) {
    // durable stays empty here: a new file whose folder is flushed but whose contents are not
    // comes back from a crash with no bytes.
    auto file = std::make_shared<node>();
    file->content = std::move(bytes);
    file->mode = mode;
    file->index = nextIndex_++;
    file->modified = clock_++;
    return file;
}

fileInfo fakeFileSystem::infoOf(const node& file) const {
    return fileInfo{file.mode | regularFileType,
                    fileIdentity{1, file.index},
                    file.content.size(),
                    file.modified,
                    file.owner,
                    file.group};
}

void fakeFileSystem::putFile(const std::string& path, std::vector<std::uint8_t> bytes, std::uint32_t mode) {
    // A new node even when the name is taken, so the file gets a new identity, while handles
    // already open keep the old one. Contents and name are durable from the start.
    auto file = makeNode(std::move(bytes), mode);
    file->durable = file->content;
    durableNames_[key(path)] = file;
    names_[key(path)] = std::move(file);
}

void fakeFileSystem::overwrite(const std::string& path, std::vector<std::uint8_t> bytes) {
    if (auto file = find(path)) {
        file->content = std::move(bytes);
        // Durable at once, so a later crash keeps the other program's bytes rather than the ones
        // before them.
        file->durable = file->content;
        file->modified = clock_++;
    }
}

void fakeFileSystem::overwriteWithinOneTick(const std::string& path, std::vector<std::uint8_t> bytes) {
    if (auto file = find(path)) {
        file->content = std::move(bytes);
        file->durable = file->content;
    }
}

void fakeFileSystem::putOwner(const std::string& path, std::uint32_t owner, std::uint32_t group) {
    if (auto file = find(path)) {
        file->owner = owner;
        file->group = group;
    }
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> fakeFileSystem::ownerOf(const std::string& path) const {
    const auto file = find(path);
    if (!file) {
        return std::nullopt;
    }
    return std::make_pair(file->owner, file->group);
}

void fakeFileSystem::putLink(const std::string& path, std::string target) { links_[key(path)] = std::move(target); }

void fakeFileSystem::putHardLink(const std::string& path, const std::string& existing) {
    // at() throws std::out_of_range when `existing` names no file. Links made by putLink are not
    // followed here.
    names_[key(path)] = names_.at(key(existing));
    durableNames_[key(path)] = names_[key(path)];
}

// open() hands out numbers from 3 upwards, so 0 belongs to no handle it gives and closing one of
// those does not release this lock. A second call replaces the first folder.
void fakeFileSystem::holdFolderLock(const std::string& folder) { lockedFolders_[0] = key(folder); }

bool fakeFileSystem::exists(const std::string& path) const { return find(path) != nullptr; }

std::optional<std::vector<std::uint8_t>> fakeFileSystem::contents(const std::string& path) const {
    const auto file = find(path);
    if (!file) {
        return std::nullopt;
    }
    return file->content;
}

std::optional<std::uint32_t> fakeFileSystem::modeOf(const std::string& path) const {
    const auto file = find(path);
    if (!file) {
        return std::nullopt;
    }
    return file->mode;
}

std::vector<std::string> fakeFileSystem::paths() const {
    // Gives normalized keys in sorted order, as the map keeps them; symbolic links are not among
    // them.
    std::vector<std::string> all;
    for (const auto& entry : names_) {
        all.push_back(entry.first);
    }
    return all;
}

std::vector<std::string> fakeFileSystem::temporaryPaths() const {
    std::vector<std::string> temporary;
    for (const auto& entry : names_) {
        const auto name = lastPathElement(entry.first);
        // True only when the name begins with the prefix: rfind from position 0 cannot match
        // further in.
        if (name.rfind(".vorlitane-", 0) == 0) {
            temporary.push_back(entry.first);
        }
    }
    return temporary;
}

void fakeFileSystem::holdOpen(const std::string& path) {
    if (auto file = find(path)) {
        // The handle is dropped on purpose, so the file stays open until crash() or restart()
        // clears the table.
        open(std::move(file), false);
    }
}

void fakeFileSystem::failOperation(std::size_t n, error failure) {
    // Counted from the present: with counter_ at 4, n = 1 gives 5, which the next operation
    // reaches. An n of 0 never strikes, as the counter moves before it is compared. A later call
    // replaces the earlier plan.
    failAt_ = counter_ + n;
    failure_ = std::move(failure);
}

void fakeFileSystem::crashAfterOperation(std::size_t n) { crashAt_ = counter_ + n; }

void fakeFileSystem::beforeOperation(std::size_t n, std::function<void()> meddle) {
    // `meddle` should keep to the uncounted methods: a counted operation inside it would raise
    // counter_ and shift the step at which a planned failure or crash strikes.
    meddleAt_ = counter_ + n;
    meddle_ = std::move(meddle);
}

void fakeFileSystem::restart() {
    // The durable state was already put back by crash(); this only lets operations run again and
    // drops the plans, so none strikes during recovery. The counter and the log run on.
    crashed_ = false;
    crashAt_.reset();
    failAt_.reset();
    meddleAt_.reset();
    open_.clear();
}

// Leaves counter_ alone, so plans already made still strike at the same operation.
void fakeFileSystem::resetOperations() { operations_.clear(); }

result<fileContents> fakeFileSystem::readFileUpTo(const std::string& path, std::uint64_t largest) {
    return counted("readFile", [&]() -> result<fileContents> {
        const auto file = find(path);
        if (!file) {
            return notFound("cannot read", path);
        }
        // A file of exactly `largest` bytes is still read. The shift turns bytes into whole MiB
        // for the message: 16777216 gives 16.
        if (file->content.size() > largest) {
            return error("read " + path + ": file too large (over " + std::to_string(largest >> 20) + " MiB)");
        }
        return fileContents{file->content, infoOf(*file)};
    });
}

result<fileInfo> fakeFileSystem::readInfo(const std::string& path) {
    return counted("readInfo", [&]() -> result<fileInfo> {
        const auto file = find(path);
        if (!file) {
            // The slash keeps "saves" from matching "saves2/A". Names with this prefix lie
            // together in the sorted map, so looking at the first one not below it is enough.
            const std::string prefix = key(path) + "/";
            const auto next = names_.lower_bound(prefix);
            if (next != names_.end() && next->first.rfind(prefix, 0) == 0) {
                fileInfo folder;
                folder.mode = 0040755;  // a folder, implied by a file in it
                return folder;
            }
            return notFound("cannot read information of", path);
        }
        return infoOf(*file);
    });
}

result<std::string> fakeFileSystem::followLinks(const std::string& path) {
    return counted("followLinks", [&]() -> result<std::string> {
        const auto link = links_.find(key(path));
        if (link != links_.end()) {
            return link->second;
        }
        // A path that names nothing is still a success and comes back as its own target.
        return windowsRules_ ? key(path) : path;
    });
}

result<fileHandle> fakeFileSystem::lockFolder(const std::string& folder, std::chrono::milliseconds wait) {
    return counted("lockFolder", [&]() -> result<fileHandle> {
        lastLockWait_ = wait;
        if (!locks_) {
            return error("cannot lock " + folder + ": not supported", errorCode::notSupported);
        }
        const bool taken = std::any_of(lockedFolders_.begin(), lockedFolders_.end(),
                                       [&](const auto& entry) { return entry.second == key(folder); });
        if (taken) {
            return error("cannot lock " + folder + ": locked", errorCode::busy);
        }
        // A lock is an open handle without a file: it counts in openFiles() and close() releases
        // it by its number.
        const fileHandle handle = open(nullptr, false);
        lockedFolders_[handle.value] = key(folder);
        return handle;
    });
}

result<fileHandle> fakeFileSystem::createExclusive(const std::string& path, std::uint32_t mode) {
    return counted("createExclusive", [&]() -> result<fileHandle> {
        if (exists(path)) {
            return error("cannot create " + path + ": file exists", errorCode::alreadyExists);
        }
        auto file = makeNode({}, mode);
        // Only names_ learns of the file; until its folder is flushed, a crash removes it.
        names_[key(path)] = file;
        return open(std::move(file), true);
    });
}

result<temporaryFile> fakeFileSystem::createTemporary(const std::string& folder, const std::string& prefix,
                                                      const std::string& suffix) {
    return counted("createTemporary", [&]() -> result<temporaryFile> {
        std::string path;
        do {
            // The number only moves forward, so a removed temporary file's name is not given out
            // again; the loop steps over names a test has put there.
            path = joinPath(folder, prefix + std::to_string(nextTemporary_++) + suffix);
        } while (exists(path));
        auto file = makeNode({}, 0600);
        names_[key(path)] = file;
        return temporaryFile{open(std::move(file), true), path};
    });
}

result<void> fakeFileSystem::setMode(fileHandle file, std::uint32_t mode) {
    return counted("setMode", [&]() -> result<void> {
        openFile* opened = handleOf(file);
        if (!opened || !opened->file) {
            return badHandle("setMode");
        }
        opened->file->mode = mode;
        return success();
    });
}

result<void> fakeFileSystem::setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) {
    return counted("setOwner", [&]() -> result<void> {
        openFile* opened = handleOf(file);
        if (!opened || !opened->file) {
            return badHandle("setOwner");
        }
        opened->file->owner = owner;
        opened->file->group = group;
        return success();
    });
}

result<void> fakeFileSystem::write(fileHandle file, std::span<const std::uint8_t> bytes) {
    return counted("write", [&]() -> result<void> {
        openFile* opened = handleOf(file);
        if (!opened || !opened->file || !opened->writable) {
            return badHandle("write");
        }
        auto& content = opened->file->content;
        std::size_t room = bytes.size();
        if (capacity_) {
            const std::size_t used = usedBytes();
            // Comparing before subtracting keeps the unsigned difference from wrapping when the
            // files already exceed the limit. With 100 allowed, 90 used and 25 to write, room is
            // 10: ten bytes are appended and the call fails.
            room = std::min(room, *capacity_ > used ? *capacity_ - used : 0);
        }
        content.insert(content.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(room));
        opened->file->modified = clock_++;
        if (room < bytes.size()) {
            return error("no space left on device");
        }
        return success();
    });
}

result<void> fakeFileSystem::flush(fileHandle file) {
    return counted("flush", [&]() -> result<void> {
        openFile* opened = handleOf(file);
        if (!opened || !opened->file) {
            return badHandle("flush");
        }
        // Covers the bytes only. A new or renamed file also needs flushFolder() for its name to
        // outlast a crash.
        opened->file->durable = opened->file->content;
        return success();
    });
}

result<void> fakeFileSystem::close(fileHandle file) {
    // Only the check is counted; the handle is given up outside, so that happens even when a
    // planned failure keeps the check from running.
    auto closed = counted("close", [&]() -> result<void> {
        if (!handleOf(file)) {
            return badHandle("close");
        }
        return success();
    });
    // Even a failed close gives the handle up, as on POSIX; trying again
    // could close someone else's file.
    open_.erase(file.value);
    lockedFolders_.erase(file.value);
    return closed;
}

result<void> fakeFileSystem::move(const std::string& from, const std::string& to, bool replace) {
    const auto source = find(from);
    if (!source) {
        return notFound("cannot rename", from);
    }
    const auto target = find(to);
    if (target && !replace) {
        return error("cannot rename " + from + " to " + to + ": file exists", errorCode::alreadyExists);
    }
    // Under Windows rules a temporary file must therefore be closed before it is renamed into
    // place. All refusals come before the first change, so a failed move leaves both names as they
    // were.
    if (windowsRules_ && (isOpen(source) || (target && (isOpen(target) || isReadOnly(target))))) {
        return error("cannot rename " + from + " to " + to + ": access denied", errorCode::accessDenied);
    }
    // Erasing first matters when both paths have the same key: the other order would remove the
    // file. A replaced file lives on for handles still open on it.
    names_.erase(key(from));
    names_[key(to)] = source;
    return success();
}

result<void> fakeFileSystem::rename(const std::string& from, const std::string& to) {
    return counted("rename", [&]() { return move(from, to, true); });
}

result<void> fakeFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    return counted("renameNoReplace", [&]() -> result<void> {
        if (!hardLinks_) {
            return error("cannot link " + to + ": operation not supported", errorCode::notSupported);
        }
        return move(from, to, false);
    });
}

result<void> fakeFileSystem::remove(const std::string& path) {
    return counted("remove", [&]() -> result<void> {
        const auto file = find(path);
        if (!file) {
            return notFound("cannot remove", path);
        }
        if (windowsRules_ && isOpen(file)) {
            return error("cannot remove " + path + ": access denied", errorCode::accessDenied);
        }
        // Windows refuses to delete a read-only file; the Win32 file system
        // clears the attribute and deletes it, and so does this one.
        names_.erase(key(path));
        return success();
    });
}

result<void> fakeFileSystem::flushFolder(const std::string& folder) {
    return counted("flushFolder", [&]() -> result<void> {
        // The made-up name "x" sends the folder through folderOf() just like a real file's path,
        // so both sides compare in the same form.
        const std::string flushed = key(folderOf(key(folder) + "/x"));
        const auto inFolder = [&](const std::string& name) { return key(folderOf(name)) == flushed; };
        // Old names must go first: insert() does not replace an existing key, so a name renamed
        // over would keep its old file and a removed one would return. A move between folders
        // needs both flushed, or a crash can leave the file under both names.
        std::erase_if(durableNames_, [&](const auto& entry) { return inFolder(entry.first); });
        for (const auto& entry : names_) {
            if (inFolder(entry.first)) {
                durableNames_.insert(entry);
            }
        }
        return success();
    });
}

result<std::vector<folderEntry>> fakeFileSystem::listFolder(const std::string& folder) {
    return counted("listFolder", [&]() -> result<std::vector<folderEntry>> {
        std::string prefix = key(folder);
        if (!prefix.empty() && prefix.back() != '/') {
            prefix += '/';
        }
        std::vector<folderEntry> entries;
        for (const auto& [name, file] : names_) {
            if (name.rfind(prefix, 0) != 0) {
                continue;
            }
            const std::string rest = name.substr(prefix.size());
            const auto separator = rest.find('/');
            const folderEntry entry{rest.substr(0, separator), separator != std::string::npos};
            // Sorted names keep a subfolder's files side by side, so comparing with the last entry
            // is enough: "saves/A", "saves/old/B" and "saves/old/C" list as A and one folder, old.
            if (entries.empty() || entries.back().name != entry.name) {
                entries.push_back(entry);
            }
        }
        if (entries.empty()) {
            return notFound("open folder", folder);
        }
        return entries;
    });
}

}  // namespace vorlitane::testing
