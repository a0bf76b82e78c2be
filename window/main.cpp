#include <windows.h>

#include "window/main_window.h"

// The editor reads no command line and no environment; its exit status is
// always 0. Everything runs on this one thread, the one Windows started the
// program on.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    vorlitane::runEditor();
    return 0;
}
