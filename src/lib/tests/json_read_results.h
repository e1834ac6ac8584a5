// What the strict reader makes of a text, for the JSON tests: its error as the user reads it, or its value.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "lib/json_reader.h"

namespace vx::json_tests {

template <class T>
std::string error_of(std::string_view text) {
    auto r = read_json_strict<T>(text);
    if (r.index() == 0) return "(read without error)";
    return format_json_error(std::get<1>(r));
}

// The value read; a failure to read is the test's failure (with the text's first 200 bytes).
template <class T>
T value_of(std::string_view text) {
    auto r = read_json_strict<T>(text);
    if (r.index() == 1) {
        ADD_FAILURE() << format_json_error(std::get<1>(r)) << " reading " << text.substr(0, 200);
        return T{};
    }
    return std::get<0>(std::move(r));
}

}  // namespace vx::json_tests
