#pragma once

// The Win32 side of the first run: the system's message boxes, folder picker
// and Save dialog for the decisions of first_run/first_run.h, and what it
// asks of the system (this program's path, the user's folders).

#include <string>

#include "first_run/first_run.h"

namespace vorlitane {

// The dialogs the first run binds by name at first use, as the editor binds
// its file dialog: starting the program loads none of their libraries.
inline constexpr const wchar_t* comLibrary = L"ole32.dll";

// The first run with the system's message boxes, folder picker and Save
// dialog, for the editor .exe this process runs from.
firstRunEnd runFirstRunWindow();

// This process's own .exe, UTF-8.
std::string ownProgramPath();

// The user's temporary folder (long form), Documents and Desktop.
userFolders systemUserFolders();

}  // namespace vorlitane
