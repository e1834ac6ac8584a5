// The highlighter's line analysis with each shipped description, on any bytes. Every span lies in its
// line, starts where it should count from and follows the one before; a line's character count is its
// length; the state it ends in is one the description has (or the one it started in). The same text as
// a document, edited once, must highlight exactly as that edited text analysed afresh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"
#include "utf8.h"

namespace {

using namespace lumatrace;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "highlight: %s\n", what.c_str());
    std::abort();
}

struct Description {
    std::unique_ptr<HighlightEngine> engine;
    std::shared_ptr<SyntaxRule> rule;
    std::string extension;
};

// The three shipped descriptions, with and without inline styles.
const std::vector<Description>& descriptions() {
    static const std::vector<Description> all = [] {
        std::vector<Description> out;
        const std::pair<const char*, const char*> files[] = {
            {"vexorin-inlineStyle.json", ".vx"}, {"java-syntax.json", ".java"}, {"json-syntax.json", ".json"}};
        for (const bool inlineStyle : {true, false}) {
            for (const auto& [file, extension] : files) {
                Description d;
                d.engine = std::make_unique<HighlightEngine>(HighlightConfig{false, inlineStyle});
                d.rule = d.engine->compileSyntaxFromFile(std::string(VX_HIGHLIGHT_SETTINGS_DIR) + "/" + file);
                d.extension = extension;
                out.push_back(std::move(d));
            }
        }
        return out;
    }();
    return all;
}

void checkLine(const Description& d, std::string_view text, const LineHighlight& line, std::uint32_t number,
               std::uint32_t startIndex, std::int32_t startState, std::int32_t endState, std::uint32_t chars) {
    if (chars != utf8Count(text)) fault("a character count that is not the line's length");
    std::uint32_t lastStart = 0;
    for (const TokenSpan& span : line.spans.items()) {
        const TextRange& r = span.range;
        if (r.start.line != number || r.end.line != number) fault("a span on another line");
        if (r.start.column > r.end.column || r.end.column > chars) fault("a span outside its line");
        if (r.start.column < lastStart) fault("a span before the one it follows");
        lastStart = r.start.column;
        if (r.start.index != r.start.column + startIndex || r.end.index != r.end.column + startIndex)
            fault("a span whose index is not its column counted from the line's start");
        if (!d.rule->findState(span.state)) fault("a span found in a state the description lacks");
    }
    if (endState != startState && !d.rule->findState(endState)) fault("an end state the description lacks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Byte 0 picks the description, byte 1 the first line's state, byte 2 where the edit goes; after the
    // first U+0001 comes the edit's new text.
    const auto& all = descriptions();
    const Description& d = all[data[0] % all.size()];
    const std::int32_t firstState = static_cast<std::int32_t>(data[1] % 8) - 1;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::size_t cut = rest.find('\x01');
    const std::string_view text = rest.substr(0, cut);
    const std::string_view inserted = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

    const auto analyzer = d.engine->createAnalyzerByExtension(d.extension);
    std::int32_t state = firstState;
    std::uint32_t number = 0, index = 0;
    std::size_t from = 0;
    try {
        for (;;) {
            const std::size_t end = text.find('\n', from);
            // As every caller of the engine does, the line is a std::string (the matcher reads one byte past it).
            const std::string line(text.substr(from, end == std::string_view::npos ? end : end - from));
            const LineAnalyzeResult result = analyzer->analyzeLine(line, {number, state, index});
            checkLine(d, line, result.highlight, number, index, state, result.endState, result.charCount);
            state = result.endState;
            index += result.charCount + 1;
            ++number;
            if (end == std::string_view::npos) break;
            from = end + 1;
        }
    } catch (const Utf8Error&) {
        return 0;  // malformed text is refused, before any span of that line
    }

    // Below the lines an edit re-analyses, spans keep their old indexes unless showIndex asks for new
    // ones: with it the edited result is the fresh one to the byte, without it equal as spans compare.
    const std::uint32_t chars = Document("file:///count", text).totalChars();
    if (chars == 0) return 0;  // an offset edit of an empty document is refused
    const std::uint32_t start = data[2] * chars / 255;
    const std::uint32_t stop = std::min<std::uint32_t>(chars, start + data[2] % 7);
    for (const bool showIndex : {true, false}) {
        const HighlightConfig config{showIndex, d.engine->config().inlineStyle};
        auto document = std::make_shared<Document>("file:///fuzz" + d.extension, text);
        DocumentAnalyzer analyzed(document, d.rule, config);
        analyzed.analyze();
        std::shared_ptr<DocumentHighlight> edited;
        try {
            edited = analyzed.analyzeIncremental(start, stop, inserted);
        } catch (const Utf8Error&) {
            return 0;
        }
        // An edit that empties the document leaves it one empty line, where an empty text has none.
        if (document->getText().empty()) return 0;
        auto fresh = std::make_shared<Document>("file:///fresh" + d.extension, document->getText());
        const auto whole = DocumentAnalyzer(fresh, d.rule, config).analyze();
        if (showIndex ? edited->toJson() != whole->toJson() : !(edited->lines == whole->lines))
            fault("an edited document that highlights unlike its text afresh");
    }
    return 0;
}
