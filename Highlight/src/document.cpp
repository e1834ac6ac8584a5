/*
 * Keeps a document as lines without their breaks, feeds them to the line analyzer and turns the
 * spans into JSON or packed integers. A full analysis walks from the top, handing each line the
 * end state of the one before, and stores these states. An edit first rewrites the lines, then
 * shifts the stored states and spans to match, and analyses from the first changed line until the
 * former results fit again. Both write into one shared result object. Character counts and line
 * starts are worked out on demand, so even const calls may fill caches.
 */
#include "document.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "utf8.h"

namespace lumatrace {

using nlohmann::json;

// Breaks count towards character indexes, so "ab" with CRLF takes four characters and the next
// line starts four further on. These lengths have to agree with the strings endingText returns.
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

// A text that ends in a break gets an empty last line: "a\r\nb\n" becomes "a" with CRLF, "b" with
// LF and "" with none. Joining texts and breaks in order therefore gives back the exact input,
// which getText relies on.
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
        // One "\r" at most goes to the break: "a\r\r\n" leaves "a\r" as the text.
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
    // With at least one piece, patch can join the text before and after the edit around it, so a
    // deletion is simply a replacement by one empty piece.
    if (parts.empty()) parts.push_back({});
    return parts;
}

// The json object type sorts its keys, so the printed order is alphabetical whatever the order of
// these assignments.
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

void DocumentHighlight::packSpans(std::uint32_t first, std::uint32_t count, std::vector<std::int32_t>& out) const {
    const auto& all = lines.items();
    if (first > all.size())
        throw std::out_of_range("line " + std::to_string(first) + " out of range for " + std::to_string(all.size()) +
                                " lines");
    const std::size_t last = std::min<std::size_t>(all.size(), std::size_t{first} + count);
    // Counting the words first allows a single resize. The write pointer is taken after it, since
    // growing may move the buffer, and stays good because nothing grows the vector during the
    // writing loop.
    std::size_t words = 0;
    for (std::size_t line = first; line < last; ++line) words += all[line].spans.size() * kPackedSpanWords;
    std::size_t at = out.size();
    out.resize(at + words);
    std::int32_t* word = out.data() + at;
    for (std::size_t line = first; line < last; ++line) {
        for (const TokenSpan& span : all[line].spans.items()) {
            const InlineStyle& look = span.inlineStyle;
            // The line number comes from the position in the list, not from the span's own range.
            word[0] = static_cast<std::int32_t>(line);
            word[1] = static_cast<std::int32_t>(span.range.start.column);
            word[2] = static_cast<std::int32_t>(span.range.end.column);
            word[3] = span.styleId;
            word[4] = look.foreground;
            word[5] = look.background;
            // The flags are separate bits: bold and strikethrough without italic give 1 | 4 = 5.
            word[6] =
                (look.isBold ? kBold : 0) | (look.isItalic ? kItalic : 0) | (look.isStrikethrough ? kStrikethrough : 0);
            word += kPackedSpanWords;
        }
    }
}

std::string Document::getText() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line.text;
        text += endingText(line.ending);
    }
    return text;
}

std::uint32_t Document::textChars(std::uint32_t line) const {
    std::uint32_t& count = textChars_[line];
    // The slot is written after utf8Count returns. If that throws, it stays kUncounted and the
    // next request counts again.
    if (count == kUncounted) count = utf8Count(lines_[line].text);
    return count;
}

std::uint32_t Document::lineStart(std::uint32_t line) const {
    if (lineStarts_.empty()) lineStarts_.push_back(0);
    while (lineStarts_.size() <= line) {
        const auto before = static_cast<std::uint32_t>(lineStarts_.size() - 1);
        lineStarts_.push_back(lineStarts_.back() + textChars(before) + endingLength(lines_[before].ending));
    }
    return lineStarts_[line];
}

// The replaced range must lie within the document. Three lines replaced by one overwrite the first
// and erase two; one replaced by three overwrites it and inserts two. textChars_ goes through the
// same steps, since it must keep one entry per line.
void Document::replaceLines(std::uint32_t first, std::uint32_t count, std::vector<DocumentLine> block) {
    const auto at = static_cast<std::ptrdiff_t>(first);
    const auto end = static_cast<std::ptrdiff_t>(first + count);
    // Lines replaced one for one stay where they are; only a difference in number moves the rest.
    const auto kept = static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, block.size()));
    std::move(block.begin(), block.begin() + kept, lines_.begin() + at);
    std::fill(textChars_.begin() + at, textChars_.begin() + at + kept, kUncounted);
    lines_.erase(lines_.begin() + at + kept, lines_.begin() + end);
    textChars_.erase(textChars_.begin() + at + kept, textChars_.begin() + end);
    lines_.insert(lines_.begin() + at + kept, std::make_move_iterator(block.begin() + kept),
                  std::make_move_iterator(block.end()));
    textChars_.insert(textChars_.begin() + at + kept, block.size() - static_cast<std::size_t>(kept), kUncounted);
    // The start of the first replaced line depends on the lines above alone, so it stays valid
    // while later starts are dropped. With first = 2, entries 0 to 2 remain.
    if (lineStarts_.size() > first + 1) lineStarts_.resize(first + 1);
}

std::uint32_t Document::totalChars() const {
    if (lines_.empty()) return 0;
    const auto last = static_cast<std::uint32_t>(lines_.size() - 1);
    return lineStart(last) + textChars(last) + endingLength(lines_[last].ending);
}

std::uint32_t Document::getLineCharCount(std::uint32_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("getLineCharCount(): Invalid line: " + std::to_string(line));
    return textChars(line) + endingLength(lines_[line].ending);
}

std::uint32_t Document::charIndexOfLine(std::uint32_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("charIndexOfLine(): Invalid line: " + std::to_string(line));
    return lineStart(line);
}

TextPosition Document::locate(std::uint32_t index, bool clamp) const {
    if (lines_.empty()) throw std::out_of_range("Index out of range");
    // Learn line starts until one lies past the index (or every line's is known): the index is on the
    // last line that starts at or before it.
    const auto lineCount = static_cast<std::uint32_t>(lines_.size());
    lineStart(0);
    while (lineStarts_.size() < lineCount && lineStarts_.back() <= index)
        lineStart(static_cast<std::uint32_t>(lineStarts_.size()));
    const auto i = static_cast<std::uint32_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), index) -
                                              lineStarts_.begin() - 1);
    const std::uint32_t start = lineStarts_[i];
    const std::uint32_t count = textChars(i);
    if (index <= start + count) return {i, index - start, index};
    // Between the "\r" and the "\n" of a break: the end of this line.
    if (index < start + count + endingLength(lines_[i].ending)) return {i, count, start + count};
    if (!clamp) throw std::out_of_range("Index out of range");
    const std::uint32_t total = totalChars();
    // Passing false keeps this to a single further call.
    return locate(total, false);
}

TextPosition Document::charIndexToPosition(std::uint32_t index) const { return locate(index, false); }

TextPosition Document::charIndexToPositionOrEnd(std::uint32_t index) const { return locate(index, true); }

const DocumentLine& Document::getLine(std::uint32_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("Line number out of range");
    return lines_[line];
}

std::shared_ptr<DocumentHighlight> DocumentAnalyzer::analyze() {
    // Cleared until the loop is through: if a line throws, the half-filled states must not serve
    // as a basis, and the next incremental call then analyses in full.
    analyzed_ = false;
    const auto& lines = document_->lines();
    lineEndStates_.assign(lines.size(), 0);
    auto& out = result_->lines.items();
    out.clear();
    out.reserve(lines.size());
    result_->firstChangedLine = 0;
    result_->changedLineCount = 0;
    std::int32_t state = 0;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        LineAnalyzeResult line = lineAnalyzer_.analyzeLine(lines[i].text, {i, state, index});
        lineEndStates_[i] = line.endState;
        out.push_back(std::move(line.highlight));
        // The analyzer gets the text without its break, so the break's length is added here to
        // keep the index in step with the document's.
        index += line.charCount + endingLength(lines[i].ending);
        state = line.endState;
    }
    result_->changedLineCount = static_cast<std::uint32_t>(lines.size());
    analyzed_ = true;
    return result_;
}

namespace {

// Code points of a text, a malformed byte counted as one: only compares the sizes of two texts.
std::int64_t roughCount(std::string_view text) {
    std::int64_t count = 0;
    // Counts the bytes that aren't UTF-8 continuation bytes: "é", stored as 0xC3 0xA9, counts one.
    // Unlike utf8Count, this doesn't throw on malformed text, so measuring an edit can't stop it
    // halfway.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::int64_t roughCount(const std::vector<DocumentLine>& lines, std::size_t first, std::size_t count) {
    std::int64_t total = 0;
    for (std::size_t i = first; i < first + count; ++i)
        total += roughCount(lines[i].text) + endingLength(lines[i].ending);
    return total;
}

}  // namespace

// Turns an edit inside lines into a replacement of whole lines: what remains before the start and
// after the end is joined to the new text, and the resulting block takes the place of each line
// touched. The returned Patch tells analyzeIncremental how to shift its per-line data.
DocumentAnalyzer::Patch DocumentAnalyzer::patch(TextPosition start, TextPosition end, std::string_view newText) {
    Document& document = *document_;
    const auto& lines = document.lines();
    const auto n = static_cast<std::uint32_t>(lines.size());
    // Puts `block` in place of `count` lines from `first` on and describes the change.
    auto replace = [&](std::uint32_t first, std::uint32_t count, std::vector<DocumentLine> block) {
        const auto k = static_cast<std::uint32_t>(block.size());
        // The old size has to be taken before replaceLines, because `lines` refers to the
        // document's own list and shows the new lines afterwards.
        const std::int64_t before = roughCount(lines, first, count);
        document.replaceLines(first, count, std::move(block));
        return Patch{first, k ? first + k - 1 : first, count, k, roughCount(lines, first, k) - before};
    };
    if (start.line >= n) {
        // Appended at the end of the document; the end position plays no part.
        if (n == 0) return replace(0, 0, splitLines(newText));
        auto parts = splitParts(newText);
        std::vector<DocumentLine> block{lines.back()};
        block[0].text += parts[0].text;
        // A single piece carries no break, so the last line keeps its ending. Appending "c\nd" to
        // a last line "ab" gives "abc" with LF and a new line "d".
        if (parts.size() > 1) {
            block[0].ending = parts[0].ending;
            block.insert(block.end(), std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
        }
        return replace(n - 1, 1, std::move(block));
    }

    // An end past the last line means the document's end; an end before the start means an insertion.
    if (end.line >= n) {
        end.line = n - 1;
        end.column = std::numeric_limits<std::uint32_t>::max();
    }
    if (end.line < start.line || (end.line == start.line && end.column < start.column)) end = start;

    const DocumentLine& first = lines[start.line];
    const DocumentLine& final = lines[end.line];
    // Columns count code points, so they are turned into byte offsets before cutting.
    const std::string prefix = first.text.substr(0, utf8ByteOffset(first.text, start.column));
    const std::string suffix = final.text.substr(utf8ByteOffset(final.text, end.column));
    const LineEnding finalEnding = final.ending;

    auto parts = splitParts(newText);
    const auto k = static_cast<std::uint32_t>(parts.size());
    std::vector<DocumentLine> block;
    if (k == 1) {
        // Replacing columns 1 to 3 of "hello" by "XY" gives "h" + "XY" + "lo". The break comes
        // from the line where the range ended, since any break inside the range is gone.
        block.push_back({prefix + parts[0].text + suffix, finalEnding});
    } else {
        block.push_back({prefix + parts[0].text, parts[0].ending});
        for (std::uint32_t i = 1; i + 1 < k; ++i) block.push_back(std::move(parts[i]));
        // The rest of the old line follows the last piece: inserting "1\n2" at column 2 of "abcd"
        // gives "ab1" and "2cd", the second with the old line's break.
        block.push_back({parts[k - 1].text + suffix, finalEnding});
    }
    return replace(start.line, end.line - start.line + 1, std::move(block));
}

// The text is edited in either case; what differs is how much is analysed afterwards. The per-line
// lists must first match the new line numbers, because the loop below compares each line with its
// former result.
std::shared_ptr<DocumentHighlight> DocumentAnalyzer::analyzeIncremental(const TextRange& range,
                                                                        std::string_view newText) {
    auto& out = result_->lines.items();
    // Read before the patch changes the number of lines, as the stored lists still describe the
    // old document.
    const std::size_t before = document_->lines().size();
    // Without a complete earlier analysis there are no per-line data to bring in step.
    const bool consistent = analyzed_ && lineEndStates_.size() == before && out.size() == before;
    const Patch change = patch(range.start, range.end, newText);
    if (!consistent) return analyze();

    analyzed_ = false;
    // The state the line after the replaced lines started in.
    const std::int32_t oldBlockEndState = change.oldBlockLines
                                              ? lineEndStates_[change.firstChanged + change.oldBlockLines - 1]
                                              : (change.firstChanged ? lineEndStates_[change.firstChanged - 1] : 0);
    // Shifts the entries below the edit to their new lines. One line becoming three inserts two
    // placeholders; three becoming one erases two. Placeholders don't survive, because the loop
    // analyses each line up to lastChanged.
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
    result_->firstChangedLine = std::min(change.firstChanged, lineCount);
    result_->changedLineCount = 0;
    if (change.firstChanged >= lineCount) {
        analyzed_ = true;
        return result_;
    }
    const bool moved = change.newBlockLines != change.oldBlockLines;
    // Lines above the edit are untouched, so the stored end state of the line before is a valid
    // starting point.
    std::int32_t state = change.firstChanged ? lineEndStates_[change.firstChanged - 1] : 0;
    std::uint32_t index = document_->charIndexOfLine(change.firstChanged);
    std::uint32_t stop = lineCount - 1;
    // Analysis stops at the first line below the change whose end state and spans are the ones it had
    // (spans compared with their line numbers, so after a line was added or removed only a line without
    // spans matches). Once the changed lines, or a line below them, end in the state they ended in before,
    // every later line would be analysed into its former spans at its new line and index: those lines
    // are brought there directly.
    bool converged = false;
    std::uint32_t analysedEnd = change.firstChanged;
    for (std::uint32_t l = change.firstChanged; l < lineCount; ++l) {
        bool unchanged;
        if (!converged) {
            const std::int32_t previous = lineEndStates_[l];
            LineAnalyzeResult line = lineAnalyzer_.analyzeLine(lines[l].text, {l, state, index});
            lineEndStates_[l] = line.endState;
            // Within the replaced block a matching state proves nothing, since the rest of the
            // block is new text. The test therefore starts at its last line, against the state the
            // old block ended in.
            converged = l > change.lastChanged ? line.endState == previous
                                               : l == change.lastChanged && line.endState == oldBlockEndState;
            unchanged = l > change.lastChanged && converged && line.highlight == out[l];
            out[l] = std::move(line.highlight);
            index += line.charCount + endingLength(lines[l].ending);
            state = line.endState;
            analysedEnd = l + 1;
        } else {
            unchanged = !moved || out[l].spans.isEmpty();
            for (TokenSpan& span : out[l].spans.items()) {
                span.range.start = {l, span.range.start.column, span.range.start.column + index};
                span.range.end = {l, span.range.end.column, span.range.end.column + index};
            }
            index += document_->getLineCharCount(l);
        }
        if (unchanged) {
            // The index has already moved past this line, so it is the start of line stop + 1,
            // where the loop below takes over.
            stop = l;
            break;
        }
    }
    // Counts the lines that were analysed again, not those whose spans were merely moved.
    result_->changedLineCount = analysedEnd - change.firstChanged;

    // Lines below the stop keep their spans, which may still carry their former line numbers.
    if (moved || (config_.showIndex && change.charDelta != 0)) {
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
            // Skipped without indexes, which saves counting the characters of the remaining lines.
            if (config_.showIndex) lineStart += document_->getLineCharCount(m);
        }
    }
    analyzed_ = true;
    return result_;
}

std::shared_ptr<DocumentHighlight> DocumentAnalyzer::analyzeIncremental(std::uint32_t startOffset,
                                                                        std::uint32_t endOffset,
                                                                        std::string_view newText) {
    const TextPosition start = document_->charIndexToPosition(startOffset);
    // An end before the start means an insertion at the start.
    const TextPosition end = endOffset <= startOffset ? start : document_->charIndexToPositionOrEnd(endOffset);
    return analyzeIncremental(TextRange{start, end}, newText);
}

}  // namespace lumatrace
