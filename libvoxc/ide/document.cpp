/*
 * Holds the text as raw bytes and translates positions, given as lines and code-point columns,
 * into byte offsets. Edits change the raw text and mark the split lines as stale; they are split
 * again when next asked for. Whatever changes raw_ must clear split_.
 */
#include "ide/document.h"

#include <algorithm>

namespace voxc {

namespace {

// Calls `line` with each line of the text as splitLines cuts them.
template <class Line>
void forEachLine(std::string_view text, Line&& line) {
    // "a\r\nb\n" gives "a" and "b": a final line break opens no further line, and empty text has
    // none.
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        size_t next = stop == std::string_view::npos ? text.size() : stop + 1;
        if (stop == std::string_view::npos) stop = text.size();
        size_t end = stop;
        if (end > start && text[end - 1] == '\r') --end;
        line(text.substr(start, end - start));
        start = next;
    }
}

}  // namespace

Document::Document(std::string text) : raw_(std::move(text)) {}

std::vector<std::string> Document::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

const std::vector<std::string>& Document::lines() const {
    if (!split_) {
        lines_ = splitLines(raw_);
        split_ = true;
    }
    return lines_;
}

// Line ends become a single '\n' and a final one is dropped, so byte offsets from offsetOf fit
// raw_, not this text.
std::string Document::text() const {
    std::string out;
    out.reserve(raw_.size());
    bool first = true;
    forEachLine(raw_, [&](std::string_view line) {
        if (!first) out += '\n';
        first = false;
        out += line;
    });
    return out;
}

// A line past the end gives the end of the text; a column past the end stops before the line
// break.
size_t Document::offsetOf(const Position& position) const {
    size_t lineStart = 0;
    for (uint32_t line = 0; line < position.line; ++line) {
        size_t stop = raw_.find('\n', lineStart);
        if (stop == std::string::npos) return raw_.size();
        lineStart = stop + 1;
    }
    size_t lineEnd = raw_.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = raw_.size();
    if (lineEnd > lineStart && raw_[lineEnd - 1] == '\r') --lineEnd;
    // Walk `column` code points; continuation bytes belong to the code point before them.
    size_t at = lineStart;
    for (uint32_t column = 0; column < position.column && at < lineEnd; ++column) {
        ++at;
        while (at < lineEnd && (static_cast<unsigned char>(raw_[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

void Document::setText(std::string text) {
    raw_ = std::move(text);
    split_ = false;
}

void Document::applyChange(const TextChange& change) {
    size_t start = offsetOf(change.range.start);
    // A reversed range becomes an insertion at its start, since end - start is unsigned and would
    // wrap.
    size_t end = std::max(start, offsetOf(change.range.end));
    raw_.replace(start, end - start, change.newText);
    split_ = false;
}

}  // namespace voxc
