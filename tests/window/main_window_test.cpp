/*
 * Runs the real editor window inside the test process and checks what Windows reports about it:
 * class, frame, controls, message boxes and the way it shuts down. Tests based on mainWindowTest
 * get a running editor from SetUp, while those based on startUpTest start it themselves, so that
 * they can arrange a failure beforehand. In both, a modalWatcher exists before the editor starts;
 * it answers the modal windows that would otherwise block the test, and its records are what the
 * checks read. The window class and the thread's message queue outlive a single test, so
 * closeEditor has to run before the editor is started again.
 */
#include "window/main_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"
#include "gui_harness.h"
#include "support/save_builder.h"
#include "window/control_ids.h"
#include "window/window_layout.h"

namespace vorlitane {
namespace {

using namespace std::chrono_literals;
using testing::boxIcon;
using testing::closeEditor;
using testing::dialogAnswer;
using testing::windowText;

std::string lowerCase(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters where char is signed: std::tolower is undefined for
        // negative values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The manifest's visual styles redirect "BUTTON" to "6.0.x.x!Button".
std::string withoutAssemblyVersion(const std::string& className) {
    // Without a "!" find returns npos, and npos + 1 wraps to 0, so the whole name is kept:
    // "6.0.x.x!Button" gives "button", and "EDIT" gives "edit".
    return lowerCase(className.substr(className.find('!') + 1));
}

// Where a control lies in its parent's client area.
RECT clientRectOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // GetWindowRect answers in screen coordinates. A RECT has the layout of two POINTs, so a count
    // of 2 converts both corners from the screen (the null window) to the parent's client area.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class mainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = startEditor();
        // A fatal failure here skips the test body, but TearDown still runs, so closeEditor must
        // accept a null window. The number of boxes hints at whether the editor reported an error
        // itself.
        ASSERT_NE(window_, nullptr) << ::testing::PrintToString(modals_.boxes.size()) << " boxes at start-up";
    }
    void TearDown() override { closeEditor(window_); }

    testing::watchdog watchdog_{30s};
    // As a member it is constructed before SetUp and destroyed after TearDown, so it sees the
    // windows created at start-up and still answers boxes while the editor closes.
    testing::modalWatcher modals_;
    HWND window_ = nullptr;
};

TEST_F(mainWindowTest, hasItsClassTitleFrameAndSize) {
    EXPECT_EQ(mainWindow(), window_);
    EXPECT_EQ(testing::className(window_), "Vorlitane_PanzerGeneral_Editor_Class");
    EXPECT_EQ(windowText(window_), "Panzer General Save Editor - Vorlitane");
    EXPECT_TRUE(IsWindowVisible(window_));

    // WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; the system adds only
    // visibility and sibling clipping.
    const auto style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    EXPECT_EQ(style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), 0x00CA0000u) << std::hex << style;
    // Neither bit is part of 0x00CA0000 (0x00C00000 + 0x00080000 + 0x00020000), so the frame
    // cannot be dragged to another size or maximized. The fixed control positions rely on that.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(GetWindowLongW(window_, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);

    RECT frame;
    GetWindowRect(window_, &frame);
    // This is the outer size, title bar and borders included; the control positions tested further
    // down are relative to the smaller client area.
    EXPECT_EQ(frame.right - frame.left, 488);
    EXPECT_EQ(frame.bottom - frame.top, 322);

    WNDCLASSEXW windowClass{};
    // GetClassInfoExW needs the structure's size filled in before the call.
    windowClass.cbSize = sizeof(windowClass);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"Vorlitane_PanzerGeneral_Editor_Class", &windowClass));
    EXPECT_EQ(windowClass.style, 0u);
    EXPECT_EQ(windowClass.lpfnWndProc, &windowProc);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hIcon, nullptr);
    EXPECT_EQ(windowClass.hIconSm, nullptr);
    EXPECT_EQ(windowClass.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    // A system colour can stand in for a brush when 1 is added to its index; the 1 keeps colour
    // index 0 from looking like a null brush.
    EXPECT_EQ(windowClass.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(windowClass.lpszMenuName, nullptr);
    EXPECT_TRUE(modals_.boxes.empty());
}

TEST_F(mainWindowTest, wasCreatedWithItsFixedFrame) {
    ASSERT_FALSE(modals_.created.empty());
    // The main window has to come first in the record, because its controls need it as their
    // parent. The assertion above keeps front() from being called on an empty vector.
    const testing::createdWindow& main = modals_.created.front();
    EXPECT_EQ(main.className, "Vorlitane_PanzerGeneral_Editor_Class");
    EXPECT_EQ(main.style, 0x00CA0000u);
    // The system adds the edge of an overlapped window before the hook sees
    // it, and has already placed the window.
    EXPECT_EQ(main.exStyle & ~static_cast<DWORD>(WS_EX_WINDOWEDGE), 0u);
    EXPECT_EQ(main.width, 488);
    EXPECT_EQ(main.height, 322);
    EXPECT_EQ(main.parent, nullptr);
    EXPECT_EQ(main.menuOrId, 0);
}

TEST_F(mainWindowTest, hasTheTwelveControlsInTheirOrderAndPlaces) {
    struct expectedControl {
        const char* className;
        const char* text;
        int id;
        int x, y, width, height;
        DWORD style;  // beyond WS_CHILD | WS_VISIBLE
    };
    // The order counts: row i is compared with the i-th child and the i-th creation request. The
    // edit buttons form two columns, 18 + 218 = 236 and then a gap of 10 to 246, with rows 35
    // apart (77, 112, 147, 182). Ids do not follow the layout: 216 sits beside 210.
    const expectedControl expected[] = {
        {"STATIC", "Panzer General save file:", 0, 18, 11, 452, 20, 0},
        {"EDIT", "", 0, 18, 34, 344, 25, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL},
        {"BUTTON", "Browse...", 200, 370, 34, 94, 25, WS_TABSTOP},
        {"BUTTON", "Set Prestige to 50,000", 210, 18, 77, 218, 27, WS_TABSTOP},
        {"BUTTON", "Reset Current Turn to 1", 216, 246, 77, 218, 27, WS_TABSTOP},
        {"BUTTON", "Heal to XP Maximum", 211, 18, 112, 218, 27, WS_TABSTOP},
        {"BUTTON", "Heal to Strength 10", 212, 246, 112, 218, 27, WS_TABSTOP},
        {"BUTTON", "Give All Units 500 XP", 213, 18, 147, 218, 27, WS_TABSTOP},
        {"BUTTON", "Refuel & Rearm All Units", 214, 246, 147, 218, 27, WS_TABSTOP},
        {"BUTTON", "Revive Destroyed Units", 215, 18, 182, 218, 27, WS_TABSTOP},
        {"STATIC", "Select a save file. Original backup created on first edit.", 0, 18, 220, 448, 22, 0},
        {"BUTTON", "Exit", 201, 18, 249, 92, 28, WS_TABSTOP},
    };
    // As asked of CreateWindowExW: the controls may change their own style
    // bits afterwards (an edit turns its border into one it paints).
    std::vector<testing::createdWindow> requested;
    // Keeps the requests made for direct children of the editor, in order, which leaves out the
    // main window itself.
    for (const auto& created : modals_.created) {
        if (created.parent == window_) {
            requested.push_back(created);
        }
    }
    const auto children = testing::childWindows(window_);
    // Both counts must match before the loop, which uses one index for all three lists.
    ASSERT_EQ(children.size(), std::size(expected));
    ASSERT_EQ(requested.size(), std::size(expected));
    const HGDIOBJ guiFont = GetStockObject(DEFAULT_GUI_FONT);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const HWND control = children[i];
        const expectedControl& want = expected[i];
        SCOPED_TRACE(want.text);
        EXPECT_EQ(withoutAssemblyVersion(requested[i].className), lowerCase(want.className));
        // For Browse this is WS_TABSTOP 0x00010000 with WS_CHILD 0x40000000 and WS_VISIBLE
        // 0x10000000, together 0x50010000.
        EXPECT_EQ(requested[i].style, want.style | WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(requested[i].exStyle, 0u);
        EXPECT_EQ(requested[i].menuOrId, want.id);

        // Windows reports the name as the class was registered, such as "Button", whatever case
        // the creation call used, so both sides are lowered.
        EXPECT_EQ(lowerCase(testing::className(control)), lowerCase(want.className));
        EXPECT_EQ(windowText(control), want.text);
        EXPECT_EQ(GetDlgCtrlID(control), want.id);
        const RECT rect = clientRectOf(control);
        EXPECT_EQ(rect.left, want.x);
        EXPECT_EQ(rect.top, want.y);
        EXPECT_EQ(rect.right - rect.left, want.width);
        EXPECT_EQ(rect.bottom - rect.top, want.height);
        EXPECT_TRUE(IsWindowVisible(control));
        // A control that was never given a font answers 0 here. Stock objects have one shared
        // handle, so comparing handles is enough.
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), guiFont);
    }
    // The path field takes no typing.
    const HWND pathField = children[1];
    EXPECT_NE(GetWindowLongW(pathField, GWL_STYLE) & ES_READONLY, 0);
    // Sent straight to the control, so neither keyboard focus nor a message loop is needed for the
    // attempt.
    SendMessageW(pathField, WM_CHAR, L'x', 0);
    EXPECT_EQ(windowText(pathField), "");
}

TEST_F(mainWindowTest, ignoresCommandsWithoutAMeaning) {
    // 0 is the id the two labels carry; the others fall in the gap between Exit (201) and the
    // first edit button (210), or beyond the last one (216), up to the largest value a low word
    // can hold.
    for (WPARAM id : {0, 202, 203, 205, 209, 217, 300, 0xFFFF}) {
        EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0), 0) << id;
    }
    EXPECT_TRUE(modals_.boxes.empty());
    EXPECT_TRUE(modals_.dialogs.empty());
    EXPECT_TRUE(IsWindow(window_));
    // No quit message may be waiting either: an ignored command must not end the program later.
    EXPECT_FALSE(testing::drainMessages());
}

TEST_F(mainWindowTest, looksOnlyAtTheLowWordOfACommand) {
    // A notification code and a sender do not matter.
    modals_.answers.push_back(dialogAnswer::cancelled());
    // The wParam is 0x123400C8, whose low word 0xC8 is 200, Browse. SendMessageW does not return
    // until the dialog has closed, which is why the answer is queued first.
    EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(200, 0x1234), reinterpret_cast<LPARAM>(window_)), 0);
    EXPECT_EQ(modals_.dialogs.size(), 1u);
    EXPECT_EQ(SendMessageW(window_, WM_COMMAND, MAKEWPARAM(212, BN_DOUBLECLICKED), 0), 0);
    // The cancelled dialog selected nothing, so the edit command 212 still asks for a file.
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text, "Select a saved game first using Browse.");
}

TEST_F(mainWindowTest, editButtonsBeforeAnySelectionAskForBrowse) {
    // These seven ids are the edit buttons. Each press returns after its box has been answered, so
    // one box per button is recorded by the end.
    for (int id = 210; id <= 216; ++id) {
        testing::press(window_, id);
    }
    ASSERT_EQ(modals_.boxes.size(), 7u);
    for (const auto& box : modals_.boxes) {
        EXPECT_EQ(box.caption, "Vorlitane - Panzer General");
        EXPECT_EQ(box.text, "Select a saved game first using Browse.");
        EXPECT_EQ(box.icon, boxIcon::error);
        EXPECT_EQ(box.owner, window_);
    }
    EXPECT_EQ(windowText(GetDlgItem(window_, 200)), "Browse...");
}

TEST_F(mainWindowTest, theBoxesCarryTheCaptionAndTheirIcon) {
    // Neither call names an owner; the checks below show that the boxes attach themselves to the
    // running editor window.
    infoBox("An information.\n\nSecond line.");
    errorBox("An error:\nits cause");
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_EQ(modals_.boxes[0].caption, "Vorlitane - Panzer General");
    EXPECT_EQ(modals_.boxes[0].text, "An information.\n\nSecond line.");
    EXPECT_EQ(modals_.boxes[0].icon, boxIcon::information);
    EXPECT_EQ(modals_.boxes[0].owner, window_);
    EXPECT_EQ(modals_.boxes[1].caption, "Vorlitane - Panzer General");
    EXPECT_EQ(modals_.boxes[1].text, "An error:\nits cause");
    EXPECT_EQ(modals_.boxes[1].icon, boxIcon::error);
    EXPECT_EQ(modals_.boxes[1].owner, window_);
}

TEST_F(mainWindowTest, theExitButtonEndsTheMessageLoop) {
    // Posted rather than sent, so that the click is handled inside runMessageLoop and not before
    // it starts.
    PostMessageW(GetDlgItem(window_, idExit), BM_CLICK, 0, 0);
    testing::watchdog::waitingFor("the message loop to end after Exit");
    runMessageLoop();
    // From here window_ is a stale handle, which TearDown still passes to closeEditor.
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_TRUE(modals_.boxes.empty());
}

TEST_F(mainWindowTest, theCloseBoxEndsTheMessageLoop) {
    // The same command the title bar's close box produces, so this takes the system's route to
    // closing instead of the Exit button's.
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    testing::watchdog::waitingFor("the message loop to end after the close box");
    runMessageLoop();
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_TRUE(modals_.boxes.empty());
}

TEST_F(mainWindowTest, destroyingTheWindowPostsTheQuitMessage) {
    testing::press(window_, idExit);
    EXPECT_FALSE(IsWindow(window_));
    MSG message;
    // No loop has run, so the quit message is still queued. It belongs to the thread and not to a
    // window, hence the null window; its wParam is the exit code.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

// Start-up failures: exactly one error box, owned by nothing, and no window.
class startUpTest : public ::testing::Test {
protected:
    // There is no window to destroy, but a class left registered would make the next start fail,
    // as aTakenClassNameEndsTheProgram shows.
    void TearDown() override { closeEditor(nullptr); }

    void expectOneOwnerlessBox(const std::string& text) {
        // Protects the reads of boxes[0]. A fatal failure leaves this helper but not the test that
        // called it.
        ASSERT_EQ(modals_.boxes.size(), 1u);
        EXPECT_EQ(modals_.boxes[0].caption, "Vorlitane - Panzer General");
        EXPECT_EQ(modals_.boxes[0].text, text);
        EXPECT_EQ(modals_.boxes[0].icon, boxIcon::error);
        EXPECT_EQ(modals_.boxes[0].owner, nullptr);
        EXPECT_EQ(FindWindowW(L"Vorlitane_PanzerGeneral_Editor_Class", nullptr), nullptr);
        EXPECT_EQ(mainWindow(), nullptr);
    }

    testing::watchdog watchdog_{30s};
    testing::modalWatcher modals_;
};

TEST_F(startUpTest, aBadEquipmentDatabaseEndsTheProgramBeforeAnyWindow) {
    memoryFileSet files = testing::makeGameFiles();
    auto equipment = testing::makeEquipmentFile();
    // One element short is enough, since the database is rejected for its size.
    equipment.pop_back();
    files.put("PANZEQUP.EQP", equipment);
    gameData data(files);

    testing::watchdog::waitingFor("the start-up with a bad equipment database");
    // Returns by itself because start-up fails; an editor that did come up would stay in its
    // message loop until the watchdog ends the run.
    runEditor(data);
    expectOneOwnerlessBox("Equipment data could not be loaded: unexpected equipment database size");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // The class must not exist yet, which shows that the equipment data is loaded before the
    // window class is registered.
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"Vorlitane_PanzerGeneral_Editor_Class", &windowClass));
}

TEST_F(startUpTest, aTakenClassNameEndsTheProgram) {
    WNDCLASSEXW other{};
    other.cbSize = sizeof(other);
    other.lpfnWndProc = DefWindowProcW;
    // Must be the editor's own module: ordinary window classes are kept per module, so the same
    // name under another instance would not collide.
    other.hInstance = GetModuleHandleW(nullptr);
    other.lpszClassName = L"Vorlitane_PanzerGeneral_Editor_Class";
    ASSERT_NE(RegisterClassExW(&other), 0);

    runEditor();
    expectOneOwnerlessBox("Unable to register editor window.");
}

TEST_F(startUpTest, aWindowThatCannotBeCreatedEndsTheProgram) {
    modals_.refusedClass = "Vorlitane_PanzerGeneral_Editor_Class";
    runEditor();
    modals_.refusedClass.clear();
    expectOneOwnerlessBox("Unable to create editor window.");
}

// A control that cannot be created is skipped without a word; the window and
// the other controls work all the same.
TEST_F(startUpTest, aControlThatCannotBeCreatedIsLeftOut) {
    struct missing {
        const char* className;
        std::size_t controlsLeft;
    };
    // Of the twelve controls one is an EDIT and two are STATIC, which leaves 11 and 10.
    for (const missing& m : {missing{"EDIT", 11}, missing{"STATIC", 10}}) {
        SCOPED_TRACE(m.className);
        modals_.refusedClass = m.className;
        const HWND window = startEditor();
        // Lifted as soon as the editor is up, because the message box opened below has static
        // controls of its own.
        modals_.refusedClass.clear();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(modals_.boxes.empty());
        const auto children = testing::childWindows(window);
        EXPECT_EQ(children.size(), m.controlsLeft);
        for (const HWND control : children) {
            EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)),
                      GetStockObject(DEFAULT_GUI_FONT));
        }
        // The buttons still answer; the missing path field or status line is not missed.
        testing::press(window, idHealToTen);
        ASSERT_EQ(modals_.boxes.size(), 1u);
        EXPECT_EQ(modals_.boxes[0].text, "Select a saved game first using Browse.");
        // Without this the second round would find two boxes where it expects one.
        modals_.clear();
        closeEditor(window);
    }
}

// A file system whose every call throws, as an allocation that fails would.
class throwingFileSystem final : public fileSystem {
public:
    // Failures could be returned in the result; throwing instead bypasses the callers' ordinary
    // error handling and tests the outermost catch.
    result<fileContents> readFileAndInfo(const std::string&) override { throw std::bad_alloc(); }
    result<fileInfo> readInfo(const std::string&) override { throw std::bad_alloc(); }
    result<std::string> followLinks(const std::string&) override { throw std::bad_alloc(); }
    result<fileHandle> lockFolder(const std::string&, std::chrono::milliseconds) override { throw std::bad_alloc(); }
    result<fileHandle> createExclusive(const std::string&, std::uint32_t) override { throw std::bad_alloc(); }
    result<temporaryFile> createTemporary(const std::string&, const std::string&, const std::string&) override {
        // The one method here that does not throw std::bad_alloc. The test below expects the
        // out-of-memory text, so its command has to fail in another method.
        throw std::runtime_error("no temporary file today");
    }
    result<void> setMode(fileHandle, std::uint32_t) override { throw std::bad_alloc(); }
    result<void> setOwner(fileHandle, std::uint32_t, std::uint32_t) override { throw std::bad_alloc(); }
    result<void> write(fileHandle, std::span<const std::uint8_t>) override { throw std::bad_alloc(); }
    result<void> flush(fileHandle) override { throw std::bad_alloc(); }
    result<void> close(fileHandle) override { throw std::bad_alloc(); }
    result<void> rename(const std::string&, const std::string&) override { throw std::bad_alloc(); }
    result<void> renameNoReplace(const std::string&, const std::string&) override { throw std::bad_alloc(); }
    result<void> remove(const std::string&) override { throw std::bad_alloc(); }
    result<std::vector<folderEntry>> listFolder(const std::string&) override { throw std::bad_alloc(); }
};

// No exception crosses into Windows: it ends in an error box, and the window
// goes on.
TEST_F(startUpTest, anExceptionInACommandEndsInAnErrorBox) {
    throwingFileSystem files;
    const HWND window = startEditor(builtinGameData(), files);
    ASSERT_NE(window, nullptr);
    // The dialog itself looks at the real disk, so the path names a file that Windows and wine
    // both normally have; the exception comes once the editor turns to its own file system.
    modals_.answers.push_back(dialogAnswer::choose("C:\\windows\\win.ini"));

    testing::press(window, idBrowse);

    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text, "Not enough memory to finish this command.");
    EXPECT_EQ(modals_.boxes[0].icon, boxIcon::error);
    EXPECT_TRUE(IsWindow(window));
    // Closed here and not left to TearDown, which runs after the local file system has been
    // destroyed.
    closeEditor(window);
}

}  // namespace
}  // namespace vorlitane
