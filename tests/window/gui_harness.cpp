/*
 * Lets tests work the real editor window by answering its modal windows from inside the call that
 * opened them. A CBT hook on the test's thread sees windows being created and activated: message
 * boxes are recorded and answered at once, file dialogs and windows of actedClass shortly after,
 * from a timer run by their own message loop. The callbacks reach their object through
 * activeWatcher, so only one modalWatcher may live at a time. A watchdog waits on a thread of its
 * own and ends the process if a test hangs, naming what press last waited for.
 */
#include "gui_harness.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "window/window_layout.h"

namespace vorlitane::testing {

namespace {

// Guards waitingText, which the test's thread writes and the watchdog's thread reads.
std::mutex waitingMutex;
std::string waitingText = "nothing in particular";

modalWatcher* activeWatcher = nullptr;

constexpr int messageTextId = 0xFFFF;   // the text of a message box
constexpr int fileNameComboId = 0x47C;  // cmb13: the file-name box of the dialog
constexpr int filterComboId = 0x470;    // cmb1: the file-type list

std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? std::string("(between tests)") : std::string(info->test_suite_name()) + "." + info->name();
}

// Comparing handles is enough: the system's icons are shared, so LoadIconW gives the same handle
// each time. The first static control that holds an icon decides.
boxIcon iconOf(HWND box) {
    const HICON information = LoadIconW(nullptr, IDI_INFORMATION);
    const HICON failure = LoadIconW(nullptr, IDI_ERROR);
    for (HWND child : childWindows(box)) {
        const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        if (className(child) != "Static" && className(child) != "STATIC") {
            continue;
        }
        // The type of a static control is a number in the low bits, so the other style bits are
        // masked off first.
        if ((style & SS_TYPEMASK) != SS_ICON) {
            continue;
        }
        const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        if (icon == nullptr) {
            continue;
        }
        return icon == information ? boxIcon::information : icon == failure ? boxIcon::error : boxIcon::other;
    }
    return boxIcon::none;
}

}  // namespace

watchdog::watchdog(std::chrono::seconds limit) {
    const std::string test = currentTestName();
    thread_ = std::thread([this, limit, test] {
        std::unique_lock lock(mutex_);
        // Returns true as soon as done_ is set, even if that happened before this thread began to
        // wait, and false once the limit has passed.
        if (disarmed_.wait_for(lock, limit, [this] { return done_; })) {
            return;
        }
        std::string waiting;
        {
            std::lock_guard textLock(waitingMutex);
            waiting = waitingText;
        }
        std::fprintf(stderr, "\nWATCHDOG: %s ran past %lld s, waiting for: %s\n", test.c_str(),
                     static_cast<long long>(limit.count()), waiting.c_str());
        std::fflush(stderr);
        // The test's thread is stuck, so an orderly exit is not possible. No destructors run and
        // no buffers are flushed after this, hence the fflush before it.
        TerminateProcess(GetCurrentProcess(), 3);
    });
}

watchdog::~watchdog() {
    {
        // Set under the lock: otherwise the notification could fall between the thread's look at
        // done_ and its wait and be lost, and join would then last until the limit.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    disarmed_.notify_all();
    thread_.join();
}

void watchdog::waitingFor(const std::string& what) {
    std::lock_guard lock(waitingMutex);
    waitingText = what;
}

modalWatcher::modalWatcher() {
    activeWatcher = this;
    // Hooks this thread only, so the watcher must be made on the thread that opens the windows.
    hook_ = SetWindowsHookExW(WH_CBT, hookProc, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr) << "cannot watch message boxes";
}

modalWatcher::~modalWatcher() {
    if (hook_ != nullptr) {
        UnhookWindowsHookEx(hook_);
    }
    activeWatcher = nullptr;
    // A leftover answer means that a dialog the test counted on never opened.
    EXPECT_TRUE(answers.empty()) << answers.size() << " prepared dialog answers were not used";
    EXPECT_TRUE(boxAnswers.empty()) << boxAnswers.size() << " prepared box answers were not used";
}

LRESULT CALLBACK modalWatcher::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (activeWatcher != nullptr) {
        if (code == HCBT_ACTIVATE) {
            activeWatcher->onActivate(reinterpret_cast<HWND>(wParam));
        } else if (code == HCBT_CREATEWND) {
            const CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            // A class can be given as an atom instead of a string, and following that as a pointer
            // would crash. It is recorded as a number, such as "#32770" for a dialog.
            const std::string name = IS_INTRESOURCE(create.lpszClass)
                                         ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(create.lpszClass))
                                         : fromUtf16(std::wstring_view(create.lpszClass));
            activeWatcher->created.push_back({name, static_cast<DWORD>(create.style), create.dwExStyle, create.x,
                                              create.y, create.cx, create.cy, create.hwndParent,
                                              reinterpret_cast<INT_PTR>(create.hMenu)});
            // The manifest's visual styles ask for "6.0.x.x!Edit" where the
            // program said "EDIT".
            const std::string bare = name.substr(name.find('!') + 1);
            if (!activeWatcher->refusedClass.empty() &&
                CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, bare.c_str(), -1, activeWatcher->refusedClass.c_str(),
                               -1) == CSTR_EQUAL) {
                // A nonzero result makes Windows give up creating the window, so the program sees
                // its CreateWindowExW call fail.
                return 1;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void modalWatcher::onActivate(HWND window) {
    // A window can be activated more than once; the last two conditions keep it from being handled
    // again.
    if (!actedClass.empty() && className(window) == actedClass && window != pendingActed_ && window != actedWindow_) {
        pendingActed_ = window;
        // A timer without a window is delivered by whichever message loop this thread runs, so the
        // action waits until the window's own loop is going.
        SetTimer(nullptr, 0, 20, actTimerProc);
        return;
    }
    if (className(window) != "#32770") {
        return;
    }
    HWND fileName = GetDlgItem(window, fileNameComboId);
    // Message boxes and file dialogs share the class #32770; only the file dialog has the
    // file-name box.
    if (fileName == nullptr) {
        boxes.push_back({windowText(window), windowText(GetDlgItem(window, messageTextId)), iconOf(window),
                         GetWindow(window, GW_OWNER)});
        int answer = IDOK;
        if (!boxAnswers.empty()) {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        }
        // Posted, not sent: the box is still being activated here and takes the answer once its
        // loop runs.
        PostMessageW(window, WM_COMMAND, answer, 0);
        return;
    }
    if (window == pendingDialog_ || window == answeredDialog_) {
        return;
    }
    // The dialog fills its boxes after it was first activated: look at it
    // once its own modal loop runs.
    pendingDialog_ = window;
    SetTimer(nullptr, 0, 20, dialogTimerProc);
}

void CALLBACK modalWatcher::dialogTimerProc(HWND, UINT, UINT_PTR timer, DWORD) {
    // Such a timer repeats until it is killed, and the dialog is to be answered once.
    KillTimer(nullptr, timer);
    if (activeWatcher != nullptr && activeWatcher->pendingDialog_ != nullptr) {
        HWND dialog = activeWatcher->pendingDialog_;
        activeWatcher->pendingDialog_ = nullptr;
        activeWatcher->answerDialog(dialog);
    }
}

void CALLBACK modalWatcher::actTimerProc(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (activeWatcher != nullptr && activeWatcher->pendingActed_ != nullptr) {
        HWND window = activeWatcher->pendingActed_;
        activeWatcher->pendingActed_ = nullptr;
        // Noted before act runs, so that another activation during it does not start a second
        // timer.
        activeWatcher->actedWindow_ = window;
        if (activeWatcher->act) {
            activeWatcher->act(window);
        } else {
            ADD_FAILURE() << "a window of class " << activeWatcher->actedClass << " opened with nothing to do in it";
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    }
}

void modalWatcher::answerDialog(HWND window) {
    answeredDialog_ = window;
    HWND fileName = GetDlgItem(window, fileNameComboId);
    // Read before an answer is typed in, so fileName is what the dialog opened with.
    dialogSeen seen{windowText(window), windowText(fileName), "", GetWindow(window, GW_OWNER)};
    HWND filters = GetDlgItem(window, filterComboId);
    const auto selected = SendMessageW(filters, CB_GETCURSEL, 0, 0);
    // Without a selection the result is -1, and activeFilter stays empty.
    if (selected >= 0) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(filters, CB_GETLBTEXTLEN, selected, 0)) + 1, L'\0');
        SendMessageW(filters, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
        seen.activeFilter = fromUtf16UpToNul(text.data(), text.size());
    }
    dialogs.push_back(seen);
    // An unexpected dialog fails the test but is still cancelled, as the call that opened it would
    // otherwise never return.
    if (answers.empty()) {
        ADD_FAILURE() << "a file dialog opened without a prepared answer";
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    const dialogAnswer answer = answers.front();
    answers.pop_front();
    if (answer.cancel) {
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The path has to be in place before OK is handled.
    SetWindowTextW(fileName, toUtf16<wchar_t>(answer.path).c_str());
    PostMessageW(window, WM_COMMAND, IDOK, 0);
}

std::string windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    return fromUtf16UpToNul(text.data(), text.size());
}

std::string className(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return fromUtf16UpToNul(name, 256);
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> children;
    // Direct children only, from the top of the z-order down; tests that pick a control by index
    // rely on this order.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

void press(HWND parent, int controlId) {
    HWND button = GetDlgItem(parent, controlId);
    ASSERT_NE(button, nullptr) << "no control with id " << controlId;
    watchdog::waitingFor("the button " + windowText(button) + " to return (a modal window left open?)");
    // Returns only when the button's handler is done, including any modal window it opened, so
    // callers can check results straight away. Their answers must be queued before.
    SendMessageW(button, BM_CLICK, 0, 0);
    watchdog::waitingFor("nothing in particular");
}

bool drainMessages() {
    bool quit = false;
    MSG message;
    // PeekMessageW hands out WM_QUIT like any other message, so the loop notes it and goes on
    // until the queue is empty.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
        } else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return quit;
}

void closeEditor(HWND window) {
    if (window != nullptr && IsWindow(window)) {
        DestroyWindow(window);
    }
    // A quit message left behind would end the next test's first box at once.
    drainMessages();
    // Comes after DestroyWindow, since a class cannot be unregistered while a window of it exists.
    UnregisterClassW(toUtf16<wchar_t>(mainWindowClassName).c_str(), GetModuleHandleW(nullptr));
}

}  // namespace vorlitane::testing
