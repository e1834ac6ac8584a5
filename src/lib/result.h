// A command's outcome: its value, or one error text that the page receives verbatim.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vx {

struct Error {
    std::string text;
};

inline Error error(std::string text) { return Error{std::move(text)}; }

// "读取文件失败" + ": " + cause — the one way a service builds a prefixed text.
inline Error prefixed(std::string_view action, std::string_view cause) {
    std::string text(action);
    text += ": ";
    text += cause;
    return Error{std::move(text)};
}

// Holds either the value or the Error in one variant, so index 0 means success; value() on a
// failure and error() on a success throw std::bad_variant_access.
template <class T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return a plain value or an Error directly.
    Result(T value) : state_(std::move(value)) {}
    Result(Error e) : state_(std::move(e)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const std::string& error() const { return std::get<1>(state_).text; }
    Error take_error() && { return std::get<1>(std::move(state_)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, Error> state_;
};

// With no value to store, a flag tells failure apart, so an Error with an empty text still counts
// as failed.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error e) : error_(std::move(e.text)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // On success this is an empty string, where the primary template would throw.
    const std::string& error() const { return error_; }
    Error take_error() && { return Error{std::move(error_)}; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace vx
