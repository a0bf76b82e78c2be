#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace vorlitane {

// Standard output or standard error of a Windows console program, taking
// UTF-8: written with WriteConsoleW when the handle is a console, so that any
// character shows whatever the console's code page; as UTF-8 bytes when it
// is redirected to a file or a pipe.
class consoleStream final : public std::ostream {
public:
    enum which { standardOutput, standardError };

    explicit consoleStream(which stream);
    ~consoleStream() override;

private:
    class buffer final : public std::streambuf {
    public:
        explicit buffer(which stream);
        ~buffer() override;

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        // False when the characters could not be written.
        bool writePending();

        void* handle_;
        bool console_ = false;
        std::string pending_;
    };

    buffer buffer_;
};

}  // namespace vorlitane
