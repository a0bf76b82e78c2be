#include "cli/windows_console.h"

#include <windows.h>

#include "base/text.h"

namespace vorlitane {

consoleStream::consoleStream(which stream) : std::ostream(nullptr), buffer_(stream) { rdbuf(&buffer_); }

consoleStream::~consoleStream() { flush(); }

consoleStream::buffer::buffer(which stream)
    : handle_(GetStdHandle(stream == standardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode) != 0;
}

consoleStream::buffer::~buffer() { static_cast<void>(writePending()); }

// Unbuffered as far as std::streambuf knows: every character arrives here and
// whole lines go out, so a UTF-8 sequence is never split between two writes.
consoleStream::buffer::int_type consoleStream::buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n' && !writePending()) {
        return traits_type::eof();  // the stream turns bad: pgsave's exit status tells
    }
    return c;
}

int consoleStream::buffer::sync() { return writePending() ? 0 : -1; }

bool consoleStream::buffer::writePending() {
    if (pending_.empty()) {
        return true;
    }
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
        pending_.clear();
        return false;  // started without this stream: the text is lost
    }
    DWORD written = 0;
    bool whole = false;
    if (console_) {
        const std::wstring wide = toUtf16<wchar_t>(pending_);
        whole = WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
                written == wide.size();
    } else {
        whole = WriteFile(handle_, pending_.data(), static_cast<DWORD>(pending_.size()), &written, nullptr) != 0 &&
                written == pending_.size();
    }
    pending_.clear();
    return whole;
}

}  // namespace vorlitane
