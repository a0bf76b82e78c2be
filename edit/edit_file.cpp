// Life of the files that one editFile call touches.
//
//   The save P      A link at P is followed once; P below is the file it
//                   names. The folder is locked against other edits from
//                   before the read until after the rename. P is read whole
//                   once. Afterwards either as it was, or replaced whole by
//                   renaming a flushed and closed temporary file over it:
//                   never half-written, and only when P is still the file
//                   that was read, with the same bytes. The new file keeps
//                   P's owner, group and permissions where the process may.
//
//   The backup      P + ".bak", made by the first edit that changes P and
//                   never opened, compared or replaced afterwards; a path
//                   that is itself a backup is refused, and so is a backup
//                   name that leads to P itself. Owned like P:
//
//                     absent --temporary file written, flushed, closed-->
//                            --renameNoReplace--> complete backup
//                                            \--> name taken: left alone, error
//
//                   So it is absent or complete; a crash leaves at most a
//                   stale temporary file. A file system that cannot link gets
//                   the backup written in place by writeNewFile, which removes
//                   a partial file on failure (though not on a crash).
//
//   Temporary       ".vorlitane-<random>.tmp" in P's folder: one for the
//   files           backup, one for the new save. Each goes
//
//                     created (open, 0600) -> written -> flushed -> closed
//                       -> renamed to its final name -> folder flushed
//
//                   The folder flush makes the new name itself survive a
//                   power loss; without it the rename may be undone.
//
//                   and is owned by a cleanupGuard from its creation: on every
//                   way out it is closed if still open and its name removed
//                   (nothing is left under the name once it was renamed).
#include "edit/edit_file.h"

#include <utility>

#include "base/path.h"
#include "edit/save_buffers.h"
#include "platform/safe_write.h"
#include "platform/safe_write_steps.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t ownerOnly = 0600;

// Makes `backupPath` hold `original` in full, or leaves it absent: the bytes
// go to a temporary file that takes the name only if it is still free.
result<void> createBackup(fileSystem& files, const std::string& folder, const std::string& backupPath,
                          const fileContents& original) {
    auto temporary = files.createTemporary(folder, temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    // The backup belongs to the save's owner, who may need to restore it.
    // Temporary files start owner-only already; setting the mode only makes
    // sure. A file system that keeps no owners or permission bits refuses
    // these, and the backup is still worth having.
    static_cast<void>(files.setOwner(temporary->handle, original.info.owner, original.info.group));
    static_cast<void>(files.setMode(temporary->handle, ownerOnly));
    if (auto written = writeFlushClose(files, guard, temporary->handle, original.bytes); !written) {
        return written;
    }
    auto moved = files.renameNoReplace(temporary->path, backupPath);
    if (!moved && moved.err().code() == errorCode::notSupported) {
        // Without hard links there are no owners to keep either (FAT, exFAT).
        return writeNewFile(files, backupPath, original.bytes, ownerOnly);
    }
    if (moved) {
        // The save is replaced next: its backup must not be the name a power loss undoes.
        flushFolderOf(files, backupPath);
    }
    return moved;
}

}  // namespace

result<void> checkFolderTakesNewFile(fileSystem& files, const std::string& folder, const std::string& context) {
    auto temporary = files.createTemporary(folder, temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return context.empty() ? std::move(temporary).err() : error::wrap(context, std::move(temporary).err());
    }
    static_cast<void>(files.close(temporary->handle));
    if (auto removed = files.remove(temporary->path); !removed) {
        return error::wrap("the dry run could not remove " + temporary->path + " again", std::move(removed).err());
    }
    return success();
}

result<editOutcome> editSave(const std::string& path, editAction action, fileSystem& files, gameData& data) {
    const auto transform = [action](std::span<const std::uint8_t> save, gameData& read) {
        return transformSave(save, action, read);
    };
    return editSave(path, transform, editMode::write, files, data);
}

result<editOutcome> editSave(const std::string& path, const saveTransform& transform, editMode mode, fileSystem& files,
                             gameData& data) {
    const auto save = resolveAndLock(path, files);
    if (!save) {
        return save.err();
    }
    const std::string& savePath = save->path;
    const std::string folder = folderOf(savePath);

    fileContents original{reusedSaveBuffer(), {}};
    auto read = files.readFileInto(savePath, largestReadableFile, original.bytes);
    if (!read) {
        return error::wrap("cannot open saved game", std::move(read).err());
    }
    original.info = *read;
    auto edited = transform(original.bytes, data);
    if (!edited) {
        return std::move(edited).err();
    }
    editOutcome outcome;
    outcome.changes = edited->changes;
    outcome.savePath = savePath;
    outcome.after = std::move(edited->bytes);
    // The save as read leaves with the outcome once nothing needs it any more.
    const auto finish = [&](bool written) {
        outcome.before = std::move(original.bytes);
        outcome.written = written;
        return std::move(outcome);
    };
    if (outcome.changes == 0) {
        return finish(false);
    }
    if (auto refused = refuseReadOnly(savePath, original.info); !refused) {
        return std::move(refused).err();
    }

    const std::string backupPath = savePath + backupSuffix;
    bool backupMissing = false;
    if (auto backupInfo = files.readInfo(backupPath); !backupInfo) {
        if (backupInfo.err().code() != errorCode::notFound) {
            return error::wrap("cannot check backup", std::move(backupInfo).err());
        }
        backupMissing = true;
    } else if ((backupInfo->mode & fileTypeBits) != regularFileType) {
        // A folder or a device under the backup's name holds no backup.
        return error::wrap("cannot check backup", error(backupPath + ": not a regular file"));
    } else if (auto refused = refuseBackupThatIsTheSave(backupPath, *backupInfo, original.info); !refused) {
        return std::move(refused).err();
    }
    if (mode == editMode::dryRun) {
        // In the words of the real run, whose first new file is the backup's when it is missing.
        if (auto takesNewFile = checkFolderTakesNewFile(files, folder, backupMissing ? "cannot create backup" : "");
            !takesNewFile) {
            return std::move(takesNewFile).err();
        }
        return finish(false);
    }
    if (backupMissing) {
        if (auto made = createBackup(files, folder, backupPath, original); !made) {
            return error::wrap("cannot create backup", std::move(made).err());
        }
    }

    if (auto replaced = replaceUnchangedSave(files, savePath, original, outcome.after); !replaced) {
        return std::move(replaced).err();
    }
    return finish(true);
}

editOutcome::~editOutcome() {
    keepSaveBuffer(std::move(before));
    keepSaveBuffer(std::move(after));
}

result<std::int64_t> editFile(const std::string& path, editAction action, fileSystem& files, gameData& data) {
    auto outcome = editSave(path, action, files, data);
    if (!outcome) {
        return std::move(outcome).err();
    }
    return outcome->changes;
}

}  // namespace vorlitane
