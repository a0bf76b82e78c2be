// pgsave make-editor over real files, from small editors made in memory:
// what it writes, what it refuses to write over, and the crafted editors it
// refuses to copy. In-process: natively and, cross-compiled, under wine.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#endif

#include "cli/run_pgsave.h"
#include "exe/editor_exe.h"
#include "savegame/builtin_files.h"
#include "savegame/game_folder.h"
#include "support/game_files.h"
#include "support/pe_builder.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

namespace fs = std::filesystem;

struct runOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::vector<std::uint8_t> standInArea() {
    const memoryFileSet files = testing::makeGameFiles({.turnLimit = 12});
    std::vector<namedFile> named;
    for (const std::string& path : gameFilePaths()) {
        named.push_back({path, *files.read(path)});
    }
    return *packDataArea(named, dataOrigin::standIn, dataAreaCapacity);
}

// The editor pgsave copies when no --from is given.
const std::string templateName = "template.exe";

fs::perms permissionsOf(const std::string& path) {
    return fs::status(testing::nativePath(path)).permissions() & fs::perms::mask;
}

// The game's files in PANZER/DAT, and a template editor that carries other
// ones, as the downloaded editor beside pgsave.
class makeEditorTest : public ::testing::Test {
protected:
    makeEditorTest()
        : builtinFiles_(testing::makeGameFiles()),
          builtin_(builtinFiles_),
          area_(standInArea()),
          template_(testing::buildEditor(area_, standInDescription)) {
        fs::create_directories(testing::nativePath(folder_.at("PANZER/DAT")));
        for (const std::string& path : gameFilePaths()) {
            const auto bytes = player_.read(path);
            folder_.write("PANZER/DAT/" + path.substr(path.find('/') + 1), {bytes->begin(), bytes->end()});
        }
        folder_.write(templateName, template_.bytes);
    }

    runOutcome make(const std::string& output, const std::string& from = "") {
        std::vector<std::string> args = {"make-editor", folder_.at("PANZER"), output};
        if (!from.empty()) {
            args.insert(args.end(), {"--from", from});
        }
        return run(args);
    }

    runOutcome run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{systemFileSystem(), builtin_, true, "the built-in test files",
                                folder_.at(templateName)};
        runOutcome outcome;
        outcome.status = runPgsave(args, out, err, setup);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // The player's files, byte for byte, and a description that says so.
    void expectMadeEditor(const std::string& path) {
        const auto bytes = testing::readWholeFile(path);
        const auto editor = editorExe::open(bytes);
        ASSERT_TRUE(editor.ok()) << editor.err().text();
        EXPECT_EQ(editor->files().origin(), dataOrigin::gameFiles);
        EXPECT_TRUE(editor->describedAs(gameFilesDescription));
        EXPECT_TRUE(testing::carriesGameFiles(editor->files(), player_));
    }

    const memoryFileSet player_ = testing::makeGameFiles({.turnLimit = 30});
    memoryFileSet builtinFiles_;
    gameData builtin_;
    std::vector<std::uint8_t> area_;
    testing::builtPe template_;
    testing::scratchFolder folder_{"make editor"};
};

TEST_F(makeEditorTest, writesANewEditorWithTheTemplatesPermissions) {
#ifndef _WIN32
    fs::permissions(testing::nativePath(folder_.at(templateName)),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
#endif
    const runOutcome made = make(folder_.at("made.exe"));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(made.out.rfind(folder_.at("made.exe") + ": editor made with the game files of ", 0), 0u) << made.out;
    expectMadeEditor(folder_.at("made.exe"));
    EXPECT_EQ(permissionsOf(folder_.at("made.exe")), permissionsOf(folder_.at(templateName)));
#ifndef _WIN32
    EXPECT_EQ(permissionsOf(folder_.at("made.exe")),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
#endif
    EXPECT_EQ(folder_.read(templateName), template_.bytes);

    // Made again over itself: an editor of ours may be replaced.
    const runOutcome again = make(folder_.at("made.exe"));
    EXPECT_EQ(again.status, 0) << again.err;
    expectMadeEditor(folder_.at("made.exe"));
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"PANZER", "made.exe", templateName}));
}

// Anything but a new name or an editor of ours that may be written stays as
// it is, with a line that says why: one case of each refusal (the core's
// table, editor_output_test, holds every spelling of each).
TEST_F(makeEditorTest, writesOverNothingButAnEditor) {
    folder_.write("GAME.SV1", testing::saveBuilder().bytes());
    folder_.write("readonly.exe", testing::buildEditor(area_, gameFilesDescription).bytes);
    fs::permissions(testing::nativePath(folder_.at("readonly.exe")), fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(testing::nativePath(folder_.at("made")));
    std::error_code failed;
    fs::create_hard_link(testing::nativePath(folder_.at(templateName)),
                         testing::nativePath(folder_.at("second name.exe")), failed);
    ASSERT_FALSE(failed) << "hard links are needed here: " << failed.message();

    const std::string notOurs = "is not a Vorlitane editor, so it is not replaced; name a new file or an editor";
    struct outputCase {
        std::string output;
        std::string refusal;
    };
    std::vector<outputCase> cases = {
        {folder_.at("GAME.SV1"), notOurs},
        {folder_.at("readonly.exe"), "is read-only; it stays as it is"},
        {folder_.at("made"), "is a folder; name the editor file to write"},
        {folder_.at("second name.exe"), "is the editor it would be made from; name another file"},
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(folder_.at("pipe").c_str(), 0644), 0);
    const std::string notAFile = "is not a file but a pipe, a device or the like; name the editor file to write";
    cases.push_back({folder_.at("pipe"), notAFile});
    // A device node of its own: a make-editor that failed this test must not
    // replace the system's /dev/null.
    if (::mknod(folder_.at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        cases.push_back({folder_.at("null"), notAFile});
    } else {
        std::cout << "[ SKIPPED  ] the device case: only root makes device nodes\n";
    }
#endif
    std::vector<std::pair<std::vector<std::uint8_t>, fs::perms>> before;
    const auto names = folder_.names();
    for (const std::string& name : names) {
        const bool isFile = fs::is_regular_file(testing::nativePath(folder_.at(name)));
        before.emplace_back(isFile ? folder_.read(name) : std::vector<std::uint8_t>(), permissionsOf(folder_.at(name)));
    }
    for (const outputCase& entry : cases) {
        const runOutcome made = make(entry.output);
        EXPECT_EQ(made.status, 1) << entry.output;
        EXPECT_EQ(made.err, "pgsave: " + entry.output + ": " + entry.refusal + "\n");
        EXPECT_EQ(made.out, "") << entry.output;
    }
    ASSERT_EQ(folder_.names(), names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool isFile = fs::is_regular_file(testing::nativePath(folder_.at(names[i])));
        EXPECT_EQ(isFile ? folder_.read(names[i]) : std::vector<std::uint8_t>(), before[i].first) << names[i];
        EXPECT_EQ(permissionsOf(folder_.at(names[i])), before[i].second) << names[i];
    }
}

// A crafted editor opens as one, but its copy with the player's files would
// lose what it hides in its data area: refused, and nothing is written.
// Every line names what it was given escaped: a name cannot move the cursor
// or split its line.
TEST_F(makeEditorTest, theNamesItPrintsAreEscaped) {
    const auto oneLine = [](const std::string& text) { return text.find('\n') == text.size() - 1; };
    struct failureCase {
        std::vector<std::string> args;
        std::string begins;
    };
    const std::vector<failureCase> failures = {
        {{"make-editor", folder_.at("nowhere\x1b[2J"), folder_.at("made.exe")},
         "pgsave: " + folder_.at("nowhere") + "\\x1b[2J: "},
        {{"make-editor", folder_.at("PANZER"), folder_.at("made.exe"), "--from", folder_.at("no\nsuch.exe")},
         "pgsave: " + folder_.at("no") + "\\nsuch.exe: "},
        {{"--version", "--from", folder_.at("no\asuch.exe")}, "pgsave: " + folder_.at("no") + "\\x07such.exe: "},
    };
    for (const failureCase& test : failures) {
        SCOPED_TRACE(test.begins);
        const runOutcome outcome = run(test.args);
        EXPECT_NE(outcome.status, 0);
        EXPECT_EQ(outcome.err.rfind(test.begins, 0), 0u) << outcome.err;
        EXPECT_TRUE(oneLine(outcome.err)) << outcome.err;
    }
    EXPECT_FALSE(folder_.exists("made.exe"));

#ifndef _WIN32
    // Windows takes no control character in a file name.
    const std::string made = folder_.at("made\x1b[31m.exe");
    const std::string shown = folder_.at("made") + "\\x1b[31m.exe";
    const runOutcome outcome = make(made);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind(shown + ": editor made with the game files of ", 0), 0u) << outcome.out;
    EXPECT_TRUE(oneLine(outcome.out)) << outcome.out;

    const runOutcome version = run({"--version", "--from", made});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find("\nGame data in " + shown + ": "), std::string::npos) << version.out;
    EXPECT_EQ(version.out.find('\x1b'), std::string::npos) << version.out;
#endif
}

TEST_F(makeEditorTest, refusesATemplateWhoseCopyWouldNotWork) {
    const std::pair<const char*, testing::hiddenPart> crafted[] = {
        {"version in area.exe", testing::hiddenPart::versionInformation},
        {"tree in area.exe", testing::hiddenPart::resourceTree},
        {"headers in area.exe", testing::hiddenPart::peHeaders},
    };
    for (const auto& [name, part] : crafted) {
        folder_.write(name, testing::withPartInArea(template_, part));
        const runOutcome made = make(folder_.at("made.exe"), folder_.at(name));
        EXPECT_EQ(made.status, 1) << name;
        EXPECT_EQ(made.err.rfind("pgsave: " + folder_.at(name) + ": an editor made from it would not open: ", 0), 0u)
            << made.err;
        EXPECT_FALSE(folder_.exists("made.exe")) << name;
    }
    EXPECT_EQ(folder_.names().size(), 5u);  // PANZER, the template and the three crafted ones
}

// A debug build of the editor is 6 to 7 MiB, more than a save may be.
TEST_F(makeEditorTest, copiesALargeEditor) {
    const testing::peResource resources[] = {
        {16, 1, testing::versionInformation(editorProductName, standInDescription)},
        {10, dataAreaResourceId, area_},
        {10, 101, std::vector<std::uint8_t>(7 << 20, 0x90)},
    };
    folder_.write("debug.exe", testing::buildPe(resources).bytes);
    const runOutcome made = make(folder_.at("made.exe"), folder_.at("debug.exe"));
    EXPECT_EQ(made.status, 0) << made.err;
    expectMadeEditor(folder_.at("made.exe"));
}

}  // namespace
}  // namespace vorlitane
