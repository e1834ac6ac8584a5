// Strict reader for the stored files (recent projects, code index).
//
// Every member of a stored record is required; unknown members are skipped (iteratively, so depth cannot
// overflow the stack); a repeated member is an error; a record may also be given as an array of its
// members in field order. Errors carry a byte-based line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "lib/record.h"

namespace vx {

struct JsonReadError {
    std::string message;
    std::uint64_t line = 0;  // 0: no position
    std::uint64_t column = 0;
};

// The message, then " at line L column C" when the error has a position.
std::string format_json_error(const JsonReadError& e);

template <class T>
using JsonRead = std::variant<T, JsonReadError>;

// Reads `text` as one T (a record, a list, a map from text to record, a text or a count).
template <class T>
JsonRead<T> read_json_strict(std::string_view text);

}  // namespace vx

#include "lib/json_reader_impl.h"
