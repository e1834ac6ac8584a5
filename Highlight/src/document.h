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
    Document(std::string uri, std::string_view content) : uri_(std::move(uri)), lines_(splitLines(content)) {}

    const std::string& getUri() const { return uri_; }
    std::string getText() const;
    std::uint32_t totalChars() const;
    std::uint32_t getLineCount() const { return static_cast<std::uint32_t>(lines_.size()); }
    // The line's characters plus its break's length.
    std::uint32_t getLineCharCount(std::uint32_t line) const;
    std::uint32_t charIndexOfLine(std::uint32_t line) const;
    TextPosition charIndexToPosition(std::uint32_t index) const;
    const DocumentLine& getLine(std::uint32_t line) const;

    std::vector<DocumentLine>& lines() { return lines_; }
    const std::vector<DocumentLine>& lines() const { return lines_; }

private:
    std::string uri_;
    std::vector<DocumentLine> lines_;
};

struct DocumentHighlight {
    LineHighlightList lines;
    std::string toJson() const;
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
