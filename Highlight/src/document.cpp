#include "document.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "utf8.h"

namespace lumatrace {

using nlohmann::json;

std::uint32_t endingLength(LineEnding ending) {
    switch (ending) {
        case LineEnding::LF: return 1;
        case LineEnding::CRLF: return 2;
        case LineEnding::CR: return 1;
        case LineEnding::none: break;
    }
    return 0;
}

const char* endingText(LineEnding ending) {
    switch (ending) {
        case LineEnding::LF: return "\n";
        case LineEnding::CRLF: return "\r\n";
        case LineEnding::CR: return "\r";
        case LineEnding::none: break;
    }
    return "";
}

std::vector<DocumentLine> splitLines(std::string_view text) {
    std::vector<DocumentLine> lines;
    if (text.empty()) return lines;
    std::size_t at = 0;
    for (;;) {
        const auto feed = text.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back({std::string(text.substr(at)), LineEnding::none});
            return lines;
        }
        std::string_view piece = text.substr(at, feed - at);
        LineEnding ending = LineEnding::LF;
        if (!piece.empty() && piece.back() == '\r') {
            piece.remove_suffix(1);
            ending = LineEnding::CRLF;
        }
        lines.push_back({std::string(piece), ending});
        at = feed + 1;
    }
}

namespace {

// The pieces of an inserted text: like splitLines, except that the empty text is one empty piece.
std::vector<DocumentLine> splitParts(std::string_view text) {
    auto parts = splitLines(text);
    if (parts.empty()) parts.push_back({});
    return parts;
}

json positionJson(const TextPosition& position) {
    json out = json::object();
    out["column"] = position.column;
    out["index"] = position.index;
    out["line"] = position.line;
    return out;
}

json spansJson(const TokenSpanList& spans) {
    json out = json::array();
    for (const TokenSpan& span : spans.items()) {
        json style = json::object();
        style["background"] = span.inlineStyle.background;
        style["foreground"] = span.inlineStyle.foreground;
        style["is_bold"] = span.inlineStyle.isBold;
        style["is_italic"] = span.inlineStyle.isItalic;
        style["is_strikethrough"] = span.inlineStyle.isStrikethrough;
        json range = json::object();
        range["end"] = positionJson(span.range.end);
        range["start"] = positionJson(span.range.start);
        json item = json::object();
        item["goto_state"] = span.gotoState;
        item["inline_style"] = std::move(style);
        item["range"] = std::move(range);
        item["state"] = span.state;
        item["style_id"] = span.styleId;
        out.push_back(std::move(item));
    }
    return out;
}

json lineJson(const LineHighlight& line) {
    json out = json::object();
    out["spans"] = spansJson(line.spans);
    return out;
}

}  // namespace

std::string LineHighlight::toJson() const { return lineJson(*this).dump(2); }

std::string DocumentHighlight::toJson() const {
    json list = json::array();
    for (const LineHighlight& line : lines.items()) list.push_back(lineJson(line));
    json out = json::object();
    out["lines"] = std::move(list);
    return out.dump(2);
}

std::string Document::getText() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line.text;
        text += endingText(line.ending);
    }
    return text;
}

std::uint32_t Document::totalChars() const {
    std::uint32_t total = 0;
    for (const auto& line : lines_) total += utf8Count(line.text) + endingLength(line.ending);
    return total;
}

std::uint32_t Document::getLineCharCount(std::uint32_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("getLineCharCount(): Invalid line: " + std::to_string(line));
    return utf8Count(lines_[line].text) + endingLength(lines_[line].ending);
}

std::uint32_t Document::charIndexOfLine(std::uint32_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("charIndexOfLine(): Invalid line: " + std::to_string(line));
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < line; ++i) index += utf8Count(lines_[i].text) + endingLength(lines_[i].ending);
    return index;
}

TextPosition Document::charIndexToPosition(std::uint32_t index) const {
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < lines_.size(); ++i) {
        const std::uint32_t count = utf8Count(lines_[i].text);
        if (index <= start + count) return {i, index - start, index};
        const std::uint32_t next = start + count + endingLength(lines_[i].ending);
        // Between the "\r" and the "\n" of a break: the end of this line.
        if (index < next) return {i, count, start + count};
        start = next;
    }
    throw std::out_of_range("Index out of range");
}

const DocumentLine& Document::getLine(std::uint32_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("Line number out of range");
    return lines_[line];
}

std::shared_ptr<DocumentHighlight> DocumentAnalyzer::analyze() {
    analyzed_ = false;
    const auto& lines = document_->lines();
    lineEndStates_.assign(lines.size(), 0);
    auto& out = result_->lines.items();
    out.clear();
    std::int32_t state = 0;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        LineAnalyzeResult line = lineAnalyzer_.analyzeLine(lines[i].text, {i, state, index});
        lineEndStates_[i] = line.endState;
        out.push_back(std::move(line.highlight));
        index += line.charCount + endingLength(lines[i].ending);
        state = line.endState;
    }
    analyzed_ = true;
    return result_;
}

DocumentAnalyzer::Patch DocumentAnalyzer::patch(TextPosition start, TextPosition end, std::string_view newText) {
    auto& lines = document_->lines();
    const auto n = static_cast<std::uint32_t>(lines.size());
    if (start.line >= n) {
        // Appended at the end of the document; the end position plays no part.
        if (n == 0) {
            lines = splitLines(newText);
            const auto count = static_cast<std::uint32_t>(lines.size());
            return {0, count ? count - 1 : 0, 0, count};
        }
        auto parts = splitParts(newText);
        DocumentLine& last = lines.back();
        last.text += parts[0].text;
        if (parts.size() > 1) {
            last.ending = parts[0].ending;
            lines.insert(lines.end(), std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
        }
        const auto count = static_cast<std::uint32_t>(lines.size());
        return {n - 1, count - 1, 1, count - (n - 1)};
    }

    // An end past the last line means the document's end; an end before the start means an insertion.
    if (end.line >= n) {
        end.line = n - 1;
        end.column = std::numeric_limits<std::uint32_t>::max();
    }
    if (end.line < start.line || (end.line == start.line && end.column < start.column)) end = start;

    const DocumentLine& first = lines[start.line];
    const DocumentLine& final = lines[end.line];
    const std::string prefix = first.text.substr(0, utf8ByteOffset(first.text, start.column));
    const std::string suffix = final.text.substr(utf8ByteOffset(final.text, end.column));
    const LineEnding finalEnding = final.ending;

    auto parts = splitParts(newText);
    const auto k = static_cast<std::uint32_t>(parts.size());
    std::vector<DocumentLine> block;
    if (k == 1) {
        block.push_back({prefix + parts[0].text + suffix, finalEnding});
    } else {
        block.push_back({prefix + parts[0].text, parts[0].ending});
        for (std::uint32_t i = 1; i + 1 < k; ++i) block.push_back(std::move(parts[i]));
        block.push_back({parts[k - 1].text + suffix, finalEnding});
    }
    lines.erase(lines.begin() + start.line, lines.begin() + end.line + 1);
    lines.insert(lines.begin() + start.line, std::make_move_iterator(block.begin()),
                 std::make_move_iterator(block.end()));
    return {start.line, start.line + k - 1, end.line - start.line + 1, k};
}

std::shared_ptr<DocumentHighlight> DocumentAnalyzer::analyzeIncremental(const TextRange& range,
                                                                        std::string_view newText) {
    auto& out = result_->lines.items();
    const std::size_t before = document_->lines().size();
    // Without a complete earlier analysis there are no per-line data to bring in step.
    const bool consistent = analyzed_ && lineEndStates_.size() == before && out.size() == before;
    const Patch change = patch(range.start, range.end, newText);
    if (!consistent) return analyze();

    analyzed_ = false;
    auto resize = [&](auto& list, const auto& placeholder) {
        const auto at = list.begin() + change.firstChanged;
        if (change.newBlockLines > change.oldBlockLines)
            list.insert(at + change.oldBlockLines, change.newBlockLines - change.oldBlockLines, placeholder);
        else list.erase(at + change.newBlockLines, at + change.oldBlockLines);
    };
    resize(lineEndStates_, std::int32_t{0});
    resize(out, LineHighlight{});

    const auto& lines = document_->lines();
    const auto lineCount = static_cast<std::uint32_t>(lines.size());
    if (change.firstChanged >= lineCount) {
        analyzed_ = true;
        return result_;
    }
    std::int32_t state = change.firstChanged ? lineEndStates_[change.firstChanged - 1] : 0;
    std::uint32_t index = document_->charIndexOfLine(change.firstChanged);
    std::uint32_t stop = lineCount - 1;
    for (std::uint32_t l = change.firstChanged; l < lineCount; ++l) {
        const std::int32_t previous = lineEndStates_[l];
        LineAnalyzeResult line = lineAnalyzer_.analyzeLine(lines[l].text, {l, state, index});
        lineEndStates_[l] = line.endState;
        const bool unchanged = l > change.lastChanged && line.endState == previous && line.highlight == out[l];
        out[l] = std::move(line.highlight);
        index += line.charCount + endingLength(lines[l].ending);
        state = line.endState;
        if (unchanged) {
            stop = l;
            break;
        }
    }

    // Lines below the stop keep their spans, which may still carry their former line numbers.
    std::uint32_t lineStart = index;
    for (std::uint32_t m = stop + 1; m < lineCount; ++m) {
        for (TokenSpan& span : out[m].spans.items()) {
            span.range.start.line = m;
            span.range.end.line = m;
            if (config_.showIndex) {
                span.range.start.index = span.range.start.column + lineStart;
                span.range.end.index = span.range.end.column + lineStart;
            }
        }
        if (config_.showIndex) lineStart += document_->getLineCharCount(m);
    }
    analyzed_ = true;
    return result_;
}

std::shared_ptr<DocumentHighlight> DocumentAnalyzer::analyzeIncremental(std::uint32_t startOffset,
                                                                        std::uint32_t endOffset,
                                                                        std::string_view newText) {
    const TextPosition start = document_->charIndexToPosition(startOffset);
    const TextPosition end = document_->charIndexToPosition(std::min(endOffset, document_->totalChars()));
    return analyzeIncremental(TextRange{start, end}, newText);
}

}  // namespace lumatrace
