// Started by a test of the first run: writes the error mode it was started
// with to error-mode.txt in its current folder, in decimal and a line break,
// through a temporary name so that the test never reads half a line.
#include <windows.h>

#include <string>

int wmain() {
    const std::string line = std::to_string(GetErrorMode()) + "\n";
    HANDLE file =
        CreateFileW(L"error-mode.part", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || written != line.size()) {
        return 1;
    }
    return MoveFileW(L"error-mode.part", L"error-mode.txt") ? 0 : 1;
}
