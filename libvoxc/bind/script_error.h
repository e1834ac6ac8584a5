#pragma once
// C++ exceptions never leave the module as an abort or an opaque exception object. Every binding that can
// throw runs behind `guard`, which catches the exception, records it as the pending script error and returns
// an empty value; the script side of each bound function (script_errors.js) then throws that error, an
// `Error` (a `RangeError` for std::out_of_range) whose message is the exception's what(). Nothing is thrown
// through the module's own frames, so its stack and heap stay as a normal return leaves them.
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace voxc::bind {

// Records the script error that the bound function's script side throws once the call has returned.
void setPendingError(bool outOfRange, const char* message);

template <class R, class Body>
R reportingErrors(Body&& body) {
    try {
        return body();
    } catch (const std::out_of_range& e) {
        setPendingError(true, e.what());
    } catch (const std::exception& e) {
        setPendingError(false, e.what());
    } catch (...) {
        setPendingError(false, "unknown C++ exception");
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

// `guard<F>` is a plain function with F's signature (a member function takes the object first) that runs F
// and turns its exceptions into the pending script error. F may be a free function, a member function or a
// captureless lambda converted with `+`.
template <auto F, class Signature = decltype(F)>
struct Guard;

template <auto F, class R, class... A>
struct Guard<F, R (*)(A...)> {
    static R call(A... args) {
        return reportingErrors<R>([&]() -> R { return F(std::forward<A>(args)...); });
    }
};

template <auto F, class R, class C, class... A>
struct Guard<F, R (C::*)(A...)> {
    static R call(C& self, A... args) {
        return reportingErrors<R>([&]() -> R { return (self.*F)(std::forward<A>(args)...); });
    }
};

template <auto F, class R, class C, class... A>
struct Guard<F, R (C::*)(A...) const> {
    static R call(const C& self, A... args) {
        return reportingErrors<R>([&]() -> R { return (self.*F)(std::forward<A>(args)...); });
    }
};

template <auto F>
inline constexpr auto guard = &Guard<F>::call;

}  // namespace voxc::bind
