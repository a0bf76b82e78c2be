#pragma once

#include <cstdlib>
#include <optional>
#include <utility>
#include <variant>

#include "base/error.h"

namespace vorlitane {

// A value or an error, in the manner of std::expected (which clang 14 cannot
// use with libstdc++ 12). Reading the wrong side is a programming error and
// aborts instead of throwing.
template <class T>
class [[nodiscard]] result {
public:
    // Implicit on purpose, so that a function returns a value or an error alike.
    result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    result(error failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        check(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        check(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        check(ok());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const error& err() const& {
        check(!ok());
        return std::get<1>(state_);
    }
    error&& err() && {
        check(!ok());
        return std::get<1>(std::move(state_));
    }

private:
    static void check(bool condition) {
        if (!condition) {
            std::abort();
        }
    }
    std::variant<T, error> state_;
};

// Success or an error, for operations that give nothing else back.
template <>
class [[nodiscard]] result<void> {
public:
    result() = default;
    result(error failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }

    const error& err() const& {
        check(!ok());
        return *failure_;
    }
    error&& err() && {
        check(!ok());
        return *std::move(failure_);
    }

private:
    static void check(bool condition) {
        if (!condition) {
            std::abort();
        }
    }
    std::optional<error> failure_;
};

inline result<void> success() { return {}; }

}  // namespace vorlitane
