// A power loss right after each step of an edit and of a restore, on the
// in-memory file system whose folders keep a new name only once they are
// flushed: what the player was told is done stays done, and the save is never
// replaced while its backup could still vanish.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit_file.h"
#include "edit/restore_backup.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::fakeFileSystem;

const std::string savePath = "saves/GAME.SV1";
const std::string backupPath = "saves/GAME.SV1.bak";

class powerLossTest : public ::testing::Test {
protected:
    powerLossTest() : gameFiles_(testing::makeGameFiles()), data_(gameFiles_) {
        testing::saveBuilder save;
        save.unitAt(1, {.strength = 7}).unitAt(2, {.strength = 10});
        original_ = save.bytes();
        auto edited = transformSave(original_, actionHealToTen, data_);
        EXPECT_TRUE(edited.ok());
        edited_ = edited->bytes;
    }

    // Runs `step` with the machine going down right after its n-th operation,
    // for every n, and hands each outcome to `check` once the machine is
    // back. Down after the last operation, the step had run to its end and
    // told the player it was done; before that, it told nothing.
    void crashAtEveryStep(const std::function<void(fakeFileSystem&)>& prepare,
                          const std::function<bool(fakeFileSystem&)>& step,
                          const std::function<void(bool ranToTheEnd, const fakeFileSystem&)>& check) {
        std::size_t steps = 0;
        {
            fakeFileSystem files;
            prepare(files);
            ASSERT_TRUE(step(files));
            steps = files.operations().size();
        }
        for (std::size_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE("power lost after operation " + std::to_string(n) + " of " + std::to_string(steps));
            fakeFileSystem files;
            prepare(files);
            files.crashAfterOperation(n);
            static_cast<void>(step(files));
            ASSERT_TRUE(files.crashed());
            files.restart();
            check(n == steps, files);
        }
    }

    std::vector<std::uint8_t> original_;
    std::vector<std::uint8_t> edited_;
    memoryFileSet gameFiles_;
    gameData data_;
};

TEST_F(powerLossTest, anEditReportedDoneSurvivesAndTheSaveIsReplacedOnlyOverAKeptBackup) {
    crashAtEveryStep([&](fakeFileSystem& files) { files.putFile(savePath, original_, 0640); },
                     [&](fakeFileSystem& files) { return editFile(savePath, actionHealToTen, files, data_).ok(); },
                     [&](bool ranToTheEnd, const fakeFileSystem& files) {
                         const auto save = files.contents(savePath);
                         ASSERT_TRUE(save == original_ || save == edited_) << "the save is damaged or gone";
                         if (ranToTheEnd) {
                             EXPECT_EQ(save, edited_) << "the edit was reported done and then lost";
                         }
                         if (save == edited_) {
                             EXPECT_EQ(files.contents(backupPath), original_) << "the original is lost";
                         } else if (files.exists(backupPath)) {
                             EXPECT_EQ(files.contents(backupPath), original_);
                         }
                     });
}

TEST_F(powerLossTest, aRestoreReportedDoneSurvives) {
    struct restoreCase {
        const char* name;
        bool saveExists;
    };
    for (const restoreCase& c : {restoreCase{"over the edited save", true}, restoreCase{"of a removed save", false}}) {
        SCOPED_TRACE(c.name);
        crashAtEveryStep(
            [&](fakeFileSystem& files) {
                if (c.saveExists) {
                    files.putFile(savePath, edited_, 0640);
                }
                files.putFile(backupPath, original_, 0600);
            },
            [&](fakeFileSystem& files) { return restoreBackup(savePath, files, data_).ok(); },
            [&](bool ranToTheEnd, const fakeFileSystem& files) {
                const auto save = files.contents(savePath);
                if (ranToTheEnd) {
                    EXPECT_EQ(save, original_) << "the restore was reported done and then lost";
                } else if (c.saveExists) {
                    EXPECT_TRUE(save == original_ || save == edited_) << "the save is damaged or gone";
                } else {
                    EXPECT_TRUE(!save || save == original_) << "the save is damaged";
                }
                EXPECT_EQ(files.contents(backupPath), original_);
            });
    }
}

}  // namespace
}  // namespace vorlitane
