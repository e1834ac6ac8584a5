#pragma once
// Annotation values that a symbol may hold several of ("附加元数据", "导入Java", "导入头文件", …): each value
// is one (name, text) entry of the symbol's properties, in the order they were attached.
#include <string>
#include <vector>

#include "code/symbol.h"

namespace voxc {

inline std::vector<std::string> propertyValues(const Symbol& symbol, const NamePtr& key) {
    std::vector<std::string> values;
    for (const auto& [name, text] : symbol.properties)
        if (name == key) values.push_back(text);
    return values;
}

// Attaches the value unless the symbol holds it already; false when it did.
inline bool addPropertyValue(Symbol& symbol, const NamePtr& key, const std::string& value) {
    for (const auto& [name, text] : symbol.properties)
        if (name == key && text == value) return false;
    symbol.properties.emplace_back(key, value);
    return true;
}

}  // namespace voxc
