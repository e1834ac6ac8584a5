// Documents held as lines, their analysis as a whole and after edits, and the JSON form of results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "line_analyzer.h"
#include "records.h"

namespace lumatrace {

enum class LineEnding : std::int32_t { none = 0, LF = 1, CRLF = 2, CR = 3 };

std::uint32_t endingLength(LineEnding ending);
const char* endingText(LineEnding ending);

struct DocumentLine {
    std::string text;  // without its break
    LineEnding ending = LineEnding::none;
};

// Cuts after every "\n"; a "\r" right before it belongs to the break. The empty text has no lines.
std::vector<DocumentLine> splitLines(std::string_view text);

class Document {
public:
    Document(std::string uri, std::string_view content)
        : uri_(std::move(uri)), lines_(splitLines(content)), textChars_(lines_.size(), kUncounted) {}

    const std::string& getUri() const { return uri_; }
    std::string getText() const;
    std::uint32_t totalChars() const;
    std::uint32_t getLineCount() const { return static_cast<std::uint32_t>(lines_.size()); }
    // The line's characters plus its break's length.
    std::uint32_t getLineCharCount(std::uint32_t line) const;
    std::uint32_t charIndexOfLine(std::uint32_t line) const;
    TextPosition charIndexToPosition(std::uint32_t index) const;
    // The same, except that an index past the end means the end.
    TextPosition charIndexToPositionOrEnd(std::uint32_t index) const;
    const DocumentLine& getLine(std::uint32_t line) const;

    const std::vector<DocumentLine>& lines() const { return lines_; }
    // Puts `block` in place of the `count` lines from `first` on.
    void replaceLines(std::uint32_t first, std::uint32_t count, std::vector<DocumentLine> block);

private:
    static constexpr std::uint32_t kUncounted = UINT32_MAX;
    // Code points of the line's text, counted once; a malformed line throws each time it is asked.
    std::uint32_t textChars(std::uint32_t line) const;
    // The character index at which the line starts.
    std::uint32_t lineStart(std::uint32_t line) const;
    TextPosition locate(std::uint32_t index, bool clamp) const;

    std::string uri_;
    std::vector<DocumentLine> lines_;
    mutable std::vector<std::uint32_t> textChars_;
    // The starts of the first lineStarts_.size() lines, found as far as they were asked for; an edit
    // keeps those above it.
    mutable std::vector<std::uint32_t> lineStarts_;
};

// The spans of a line range packed as whole numbers, kPackedSpanWords per span, lines in order:
// line, start column, end column, style id, foreground, background, look flags (kBold | kItalic |
// kStrikethrough). What the page reads in one piece instead of a record at a time.
inline constexpr std::uint32_t kPackedSpanWords = 7;
inline constexpr std::int32_t kBold = 1, kItalic = 2, kStrikethrough = 4;

struct DocumentHighlight {
    LineHighlightList lines;
    // The lines whose spans the last analysis may have changed; every other line kept its spans (a line
    // below the range may have moved, when the edit added or removed lines).
    std::uint32_t firstChangedLine = 0;
    std::uint32_t changedLineCount = 0;

    std::string toJson() const;
    // Appends the spans of lines [first, first + count) that exist to `out`; throws std::out_of_range when
    // `first` is past the last line.
    void packSpans(std::uint32_t first, std::uint32_t count, std::vector<std::int32_t>& out) const;
};

class DocumentAnalyzer {
public:
    DocumentAnalyzer(std::shared_ptr<Document> document, std::shared_ptr<const SyntaxRule> rule, HighlightConfig config)
        : document_(std::move(document)), result_(std::make_shared<DocumentHighlight>()), rule_(rule),
          lineAnalyzer_(std::move(rule), config), config_(config) {}

    std::shared_ptr<DocumentHighlight> analyze();
    // Replaces the text between the range's start and end (lines and columns) and re-analyses as far as
    // the change reaches.
    std::shared_ptr<DocumentHighlight> analyzeIncremental(const TextRange& range, std::string_view newText);
    // The same with the range given as two character indexes; an end past the document means its end.
    std::shared_ptr<DocumentHighlight> analyzeIncremental(std::uint32_t startOffset, std::uint32_t endOffset,
                                                          std::string_view newText);
    const std::shared_ptr<Document>& getDocument() const { return document_; }

private:
    struct Patch {
        std::uint32_t firstChanged = 0;
        std::uint32_t lastChanged = 0;
        std::uint32_t oldBlockLines = 0;  // lines the patch replaced, from firstChanged on
        std::uint32_t newBlockLines = 0;  // lines that replaced them
        std::int64_t charDelta = 0;       // characters added (negative: removed), breaks included
    };
    Patch patch(TextPosition start, TextPosition end, std::string_view newText);

    std::shared_ptr<Document> document_;
    std::shared_ptr<DocumentHighlight> result_;
    std::shared_ptr<const SyntaxRule> rule_;
    LineAnalyzer lineAnalyzer_;
    HighlightConfig config_;
    std::vector<std::int32_t> lineEndStates_;
    bool analyzed_ = false;
};

}  // namespace lumatrace
