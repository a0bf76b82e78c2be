#include <windows.h>

#include "first_run/first_run_window.h"
#include "savegame/builtin_files.h"
#include "window/main_window.h"

// The editor reads no command line and no environment; its exit status is
// always 0. Everything runs on this one thread, the one Windows started the
// program on. The editor players download carries no game data: it cannot
// read a save, so it makes the player's editor instead (first_run/). A
// damaged data area is no such editor: the main window's start-up says what
// is wrong with it.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (const auto& area = vorlitane::builtinDataArea(); area && !vorlitane::carriesGameData(*area)) {
        vorlitane::runFirstRunWindow();
        return 0;
    }
    vorlitane::runEditor();
    return 0;
}
