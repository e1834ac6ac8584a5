#pragma once
#include <cstdint>

namespace voxc {

// Zero-based line and column (columns in code points); index counts the code points before it.
struct Position {
    uint32_t line = 0, column = 0, index = 0;
};

struct Range {
    Position start, end;
    // The index is not compared.
    bool operator==(const Range& o) const {
        return start.line == o.start.line && start.column == o.start.column && end.line == o.end.line &&
               end.column == o.end.column;
    }
};

}  // namespace voxc
