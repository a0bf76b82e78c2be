#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Helpers for tests that drive the real editor window in their own process,
// headless under wine or on a Windows desktop.
namespace vorlitane::testing {

// Ends the whole test program with a failure when a test runs longer than
// its limit (an unanswered modal window would otherwise hang the run), saying
// what the test was waiting for.
class watchdog {
public:
    explicit watchdog(std::chrono::seconds limit);
    ~watchdog();
    watchdog(const watchdog&) = delete;
    watchdog& operator=(const watchdog&) = delete;

    // What the test waits for from now on, for the watchdog's last words.
    static void waitingFor(const std::string& what);

private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread thread_;
};

enum class boxIcon { none, information, error, other };

// A message box as it appeared.
struct boxSeen {
    std::string caption;
    std::string text;
    boxIcon icon = boxIcon::none;
    HWND owner = nullptr;
};

// A file-open dialog as it appeared.
struct dialogSeen {
    std::string title;
    std::string fileName;      // the file-name box's text
    std::string activeFilter;  // the display text of the selected filter
    HWND owner = nullptr;
};

// A window as CreateWindowExW was asked for it.
struct createdWindow {
    std::string className;  // "#<number>" when given as an atom (a dialog is "#32770")
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    INT_PTR menuOrId = 0;
};

struct dialogAnswer {
    bool cancel = true;
    std::string path;  // typed into the file-name box, then OK

    static dialogAnswer cancelled() { return {}; }
    static dialogAnswer choose(std::string path) { return {false, std::move(path)}; }
};

// Watches this thread's windows through a CBT hook: records every window
// creation, reads each message box and presses its OK button, answers each
// file dialog from `answers`, and can refuse the creation of windows of one
// class.
class modalWatcher {
public:
    modalWatcher();
    ~modalWatcher();
    modalWatcher(const modalWatcher&) = delete;
    modalWatcher& operator=(const modalWatcher&) = delete;

    std::vector<createdWindow> created;
    std::vector<boxSeen> boxes;
    std::vector<dialogSeen> dialogs;
    std::deque<dialogAnswer> answers;
    // The buttons pressed in the next message boxes (IDYES, IDNO...); IDOK
    // once they are used up.
    std::deque<int> boxAnswers;
    // Windows of this class (any case, with or without the manifest's
    // version prefix) are not created.
    std::string refusedClass;
    // Called with each window of class `actedClass` once its own modal loop
    // runs, to act in it as a player would (and close it).
    std::string actedClass;
    std::function<void(HWND)> act;

    // Forgets what was seen so far.
    void clear() {
        boxes.clear();
        dialogs.clear();
    }

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK dialogTimerProc(HWND, UINT, UINT_PTR timer, DWORD);
    static void CALLBACK actTimerProc(HWND, UINT, UINT_PTR timer, DWORD);
    void onActivate(HWND window);
    void answerDialog(HWND window);
    HHOOK hook_ = nullptr;
    HWND pendingDialog_ = nullptr;
    HWND answeredDialog_ = nullptr;  // a dialog may be activated again
    HWND pendingActed_ = nullptr;
    HWND actedWindow_ = nullptr;
};

std::string windowText(HWND window);
std::string className(HWND window);
// Children in creation order.
std::vector<HWND> childWindows(HWND parent);
// Presses a button of `parent` the way a click does, and returns when
// everything it opened has been answered.
void press(HWND parent, int controlId);
// Removes every message waiting for this thread, the quit message included;
// returns whether a quit message was among them.
bool drainMessages();
// Destroys the window if it still exists, empties the queue, and unregisters
// the editor's window class, so that the next test can start the editor anew.
void closeEditor(HWND window);

}  // namespace vorlitane::testing
