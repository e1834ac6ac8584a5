// Value records of line analysis: positions, spans, line results, and the list type the module exposes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "syntax_rule.h"

namespace lumatrace {

struct HighlightConfig {
    bool showIndex = false;
    bool inlineStyle = false;
};

struct TextPosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint32_t index = 0;
};

// Equal when the lines and columns of both ends agree; indexes are not compared.
struct TextRange {
    TextPosition start;
    TextPosition end;
    bool operator==(const TextRange& other) const {
        return start.line == other.start.line && start.column == other.start.column && end.line == other.end.line &&
               end.column == other.end.column;
    }
};

struct TextLineInfo {
    std::uint32_t line = 0;
    std::int32_t startState = 0;
    std::uint32_t startCharOffset = 0;
};

struct TokenSpan {
    TextRange range;
    std::int32_t styleId = 0;
    InlineStyle inlineStyle;
    std::int32_t state = 0;
    std::int32_t gotoState = -1;
    // The inline style is not compared.
    bool operator==(const TokenSpan& other) const {
        return range == other.range && styleId == other.styleId && state == other.state && gotoState == other.gotoState;
    }
};

// An ordered list of copied records: what `get` hands out is a copy, `set` and `add` copy in.
template <class T>
class RecordList {
public:
    T get(std::uint32_t index) const { return items_.at(checked(index)); }
    void set(std::uint32_t index, const T& item) { items_[checked(index)] = item; }
    void add(const T& item) { items_.push_back(item); }
    // Removes every element equal to `item`, keeping the order of the rest.
    void remove(const T& item) { items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end()); }
    bool isEmpty() const { return items_.empty(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(items_.size()); }

    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }
    bool operator==(const RecordList& other) const { return items_ == other.items_; }

private:
    std::size_t checked(std::uint32_t index) const {
        if (index >= items_.size())
            throw std::out_of_range("index " + std::to_string(index) + " out of range for size " +
                                    std::to_string(items_.size()));
        return index;
    }
    std::vector<T> items_;
};

using TokenSpanList = RecordList<TokenSpan>;

struct LineHighlight {
    TokenSpanList spans;
    bool operator==(const LineHighlight& other) const { return spans == other.spans; }
    std::string toJson() const;
};

using LineHighlightList = RecordList<LineHighlight>;

struct LineAnalyzeResult {
    LineHighlight highlight;
    std::int32_t endState = 0;
    std::uint32_t charCount = 0;
};

}  // namespace lumatrace
