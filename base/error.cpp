/*
 * Builds and walks chains of errors: wrap puts a new outer error around an existing one, text
 * joins the messages from the outermost inwards by recursion, and rootCause and hasCode follow the
 * cause links.
 */
#include "base/error.h"

#include <utility>

namespace vorlitane {

error::error(std::string message, errorCode code) : message_(std::move(message)), code_(code) {}

error error::wrap(std::string context, error cause) {
    // The code must be read before the next line moves cause away; the wrapper then carries the
    // same kind.
    error wrapped(std::move(context), cause.code());
    wrapped.cause_ = std::make_shared<const error>(std::move(cause));
    return wrapped;
}

std::string error::text() const {
    if (!cause_) {
        return message_;
    }
    return message_ + ": " + cause_->text();
}

const error& error::rootCause() const {
    const error* current = this;
    while (current->cause_) {
        current = current->cause_.get();
    }
    return *current;
}

bool error::hasCode(errorCode wanted) const {
    for (const error* current = this; current != nullptr; current = current->cause_.get()) {
        if (current->code_ == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace vorlitane
