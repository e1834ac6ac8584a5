#pragma once
// The text argument of "布局配置": where a component variable sits in the layout and the properties it
// is given, as entries separated by "," or "，":
//   根布局                 the variable is the root layout
//   父布局 = 名字          the member variable of the layout that holds it
//   名字 = 值 …            a property of the component (each value one setting)
//   @名字 = 值             a layout property, set through the parent layout
// Only blanks are skipped between tokens: a line break or a comment does not fit, like any other token
// out of place, and is reported and skipped.
#include <functional>
#include <string>
#include <vector>

#include "code/const_value.h"
#include "util/name_table.h"
#include "util/position.h"

namespace voxc {

struct LayoutConfig {
    struct Property {
        NamePtr name;  // a layout property's name starts with "$"
        ConstValue value;
        bool longString = false;  // a text written "[[…]]", which holds no escapes
        Range range;
    };
    bool root = false;
    NamePtr parent;
    std::vector<Property> properties;
};

// Reports one token of the text that does not fit: its range, the catalogue key and the token's text.
using LayoutConfigReport = std::function<void(const Range&, const char* key, const std::string& text)>;

// Reads the text as it stands in the source (escapes as written); its tokens are placed from `start` on,
// with a tab advancing one column in IDE mode and to the next multiple of four otherwise.
LayoutConfig parseLayoutConfig(const std::string& text, const Position& start, bool ideMode, NameTable& names,
                               const LayoutConfigReport& report);

}  // namespace voxc
