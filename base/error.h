#pragma once

// The project's error value: a kind to react to, a message, and the cause it
// wraps ("context: cause"). Errors travel as values in result<T>
// (base/result.h), never as exceptions across layers.

#include <memory>
#include <string>

namespace vorlitane {

// What kind of failure an error stands for, so that callers can react to
// "does not exist" without parsing texts.
enum class errorCode {
    other,
    notFound,
    alreadyExists,
    accessDenied,
    notSupported,
    invalidSave,  // the bytes do not have the layout of a save the game data allows
    busy,
    isBackup,           // the file is the one-time backup of a save, which is never written
    changedSinceShown,  // the save is no longer what the player was shown; nothing was written
    laterPlay,          // putting a backup back would throw away what the game saved since
};

// An error is a value: its own message plus an optional cause. A wrapped
// error reads "context: cause", and the cause stays reachable.
class error {
public:
    explicit error(std::string message, errorCode code = errorCode::other);

    // "context: <cause's text>", keeping `cause` attached.
    static error wrap(std::string context, error cause);

    // The full text, causes included.
    std::string text() const;
    // This error's own phrase, without its cause.
    const std::string& message() const { return message_; }
    errorCode code() const { return code_; }
    const error* cause() const { return cause_.get(); }
    // The innermost error of the chain (this one when there is no cause).
    const error& rootCause() const;
    // True when this error or any of its causes carries `wanted`.
    bool hasCode(errorCode wanted) const;

private:
    std::string message_;
    errorCode code_;
    std::shared_ptr<const error> cause_;
};

}  // namespace vorlitane
