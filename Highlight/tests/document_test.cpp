/*
 * Splits texts into lines, analyses them and edits them, and holds each outcome against an
 * independent one. Document covers lines, endings and the conversion between indexes and
 * positions; DocumentAnalyzer patches the document first and then re-analyses as far as the change
 * reaches. Incremental results are compared with a fresh engine's analysis of the same final text,
 * which Vexorin::fullJson provides for the small cases. The packed spans are also read back as a
 * page would hold them, so the reported range of changed lines is tested along with the spans.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "support.h"

namespace lumatrace {
namespace {

// Writes a line as its text in brackets and the number of its ending: 0 for none, 1 for \n and 2
// for \r\n. "a\r\nb" becomes [a]2[b]0.
std::string lineText(const Document& document) {
    std::string out;
    for (const DocumentLine& line : document.lines()) {
        out += '[' + line.text + ']' + std::to_string(static_cast<int>(line.ending));
    }
    return out;
}

// A final line break opens one more, empty line, while an empty text has no line at all. A lone \r
// is not a break and stays in its line. Totals count endings too: "a\r\nb" has 1 + 2 + 1 = 4
// characters, and a character of four bytes counts as one.
TEST(Document, SplitsIntoLinesAndGivesTheTextBack) {
    struct Case {
        std::string content;
        std::string lines;
        std::uint32_t total;
    };
    const Case cases[] = {
        {"", "", 0},
        {"a\n", "[a]1[]0", 2},
        {"a\r\nb", "[a]2[b]0", 4},
        {"a\rb", "[a\rb]0", 3},
        {"\n\n", "[]1[]1[]0", 2},
        {"中文 a", "[中文 a]0", 4},
        {"\xF0\x9D\x84\x9E", "[\xF0\x9D\x84\x9E]0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const Document document("file:///x.vx", c.content);
        EXPECT_EQ(lineText(document), c.lines);
        EXPECT_EQ(document.totalChars(), c.total);
        EXPECT_EQ(document.getText(), c.content);
    }
}

TEST(Document, ConvertsBetweenIndexesAndPositions) {
    const Document crlf("u", "a\r\nbc");
    EXPECT_EQ(crlf.getLineCharCount(0), 3u);
    EXPECT_EQ(crlf.charIndexOfLine(1), 3u);
    struct Case {
        std::uint32_t index, line, column;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1} /* inside the CRLF: end of its line */, {3, 1, 0}, {5, 1, 2}};
    for (const Case& c : cases) {
        const TextPosition position = crlf.charIndexToPosition(c.index);
        EXPECT_EQ(position.line, c.line) << c.index;
        EXPECT_EQ(position.column, c.column) << c.index;
        // The index in the result is worked out again from the column, so asking for 2, inside the
        // CRLF, gives back 1.
        EXPECT_EQ(position.index, position.column + crlf.charIndexOfLine(position.line)) << c.index;
    }
    // Index 2 is the end of the text and falls on the empty line after the break.
    EXPECT_EQ(Document("u", "a\n").charIndexToPosition(2).line, 1u);

    // Returns the text of an out_of_range exception, so that wording and type are checked
    // together; another exception type passes through and fails the test.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const std::out_of_range& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { crlf.charIndexToPosition(6); }), "Index out of range");
    // Without a line there is no position, so even index 0 is out of range.
    EXPECT_EQ(message([] { Document("u", "").charIndexToPosition(0); }), "Index out of range");
    EXPECT_EQ(message([&] { crlf.getLineCharCount(2); }), "getLineCharCount(): Invalid line: 2");
    EXPECT_EQ(message([&] { crlf.charIndexOfLine(2); }), "charIndexOfLine(): Invalid line: 2");
    EXPECT_EQ(message([&] { crlf.getLine(2); }), "Line number out of range");
    EXPECT_THROW(Document("u", "a\xFF").totalChars(), Utf8Error);
}

// An engine with the test language already compiled, which load needs because documents find their
// rule by extension. The first config flag is showIndex and the second selects inline styles.
struct Vexorin {
    explicit Vexorin(HighlightConfig config = {true, true}) : engine(config) {
        engine.compileSyntaxFromJson(testing::vexorinDescription());
    }
    std::shared_ptr<DocumentAnalyzer> load(const std::string& uri, const std::string& text) {
        return engine.loadDocument(std::make_shared<Document>(uri, text));
    }
    // Analyses the text from nothing, as the expected value for an incremental result. It needs a
    // new engine because loading a known URI returns the existing analyzer; the config is copied
    // so that both sides write the same fields.
    std::string fullJson(const std::string& text) {
        HighlightEngine fresh(engine.config());
        fresh.compileSyntaxFromJson(testing::vexorinDescription());
        return fresh.loadDocument(std::make_shared<Document>("file:///fresh.vx", text))->analyze()->toJson();
    }
    HighlightEngine engine;
};

// The extension runs from the last dot of the last path segment and is matched with its case. A
// name whose only dot is its first character has none, and neither has a URI that ends in a slash.
TEST(DocumentTable, LoadsByTheFileNamesExtension) {
    Vexorin v;
    const std::pair<const char*, bool> uris[] = {{"file:///项目/主程序.vx", true}, {"file:///a/b.c.vx", true},
                                                 {"file:///a/noext", false},       {"file:///a/.vx", false},
                                                 {"file:///a.vx/", false},         {"file:///a/b.VX", false},
                                                 {"file:///a\\b.vx", true},        {"x.vx", true}};
    for (const auto& [uri, found] : uris) EXPECT_EQ(v.load(uri, "类 甲") != nullptr, found) << uri;

    auto first = v.load("file:///same.vx", "类 甲");
    // A URI that is already loaded gives back its analyzer and ignores the new text. Only after
    // removeDocument does the same URI take new content.
    auto second = v.load("file:///same.vx", "other");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getDocument()->getText(), "类 甲");
    v.engine.removeDocument("file:///same.vx");
    auto third = v.load("file:///same.vx", "other");
    EXPECT_NE(third, first);
    EXPECT_EQ(first->analyze()->lines.size(), 1u);  // a removed analyzer stays usable
}

TEST(DocumentAnalysis, WholeAnalysisAndItsJson) {
    Vexorin v;
    auto empty = v.load("file:///e.vx", "");
    EXPECT_EQ(empty->analyze()->toJson(), "{\n  \"lines\": []\n}");

    auto analyzer = v.load("file:///a.vx", "/* a\r\nb */ 1");
    auto result = analyzer->analyze();
    // Every call returns the same object with new contents. A caller that wants to compare two
    // states has to copy or serialise the first before the next analysis.
    EXPECT_EQ(analyzer->analyze(), result);  // one result object, refilled
    ASSERT_EQ(result->lines.size(), 2u);
    const TokenSpan number = result->lines.items()[1].spans.items().back();
    EXPECT_EQ(number.range.start.index, 6u + 5u);  // 4 characters, CRLF, then column 5
    EXPECT_EQ(LineHighlight{}.toJson(), "{\n  \"spans\": []\n}");

    // With both flags clear the record has the same shape: the look is written with zeros and the
    // indexes are still present.
    const std::string one = Vexorin({false, false}).load("file:///j.vx", "类 甲")->analyze()->lines.get(0).toJson();
    // rfind with position 0 can match only at the start, so this checks a prefix and costs no
    // search through the rest.
    EXPECT_EQ(one.rfind("{\n  \"spans\": [\n    {\n      \"goto_state\": 5,\n      \"inline_style\": {\n"
                        "        \"background\": 0,\n        \"foreground\": 0,\n        \"is_bold\": false,\n",
                        0),
              0u);
    EXPECT_NE(one.find("\"range\": {\n        \"end\": {\n          \"column\": 1,\n          \"index\": 1,\n          "
                       "\"line\": 0\n"),
              std::string::npos);
    EXPECT_EQ(one.back(), '}');
}

TEST(DocumentAnalysis, EditsPatchTheText) {
    struct Case {
        const char* name;
        std::string before;
        TextRange range;
        std::string text;
        std::string after;
    };
    // The index stays 0 whatever the line and column say, so the edits below work only if the
    // patch goes by line and column.
    const auto at = [](std::uint32_t line, std::uint32_t column) { return TextPosition{line, column, 0}; };
    // The start keeps what is before it and the end keeps what is after it: replacing (0,1) to
    // (2,1) of ab, cd, ef leaves a and f around "1\n2", giving a1 and 2f. Columns and lines past
    // the end are cut to it, and an end before the start is treated as equal to the start.
    const Case cases[] = {
        {"insert in a line", "ab\ncd", {at(0, 1), at(0, 1)}, "X", "aXb\ncd"},
        {"replace across lines", "ab\ncd\nef", {at(0, 1), at(2, 1)}, "1\n2", "a1\n2f"},
        {"join lines", "ab\r\ncd", {at(0, 2), at(1, 0)}, "", "abcd"},
        {"break keeps the end line's ending", "ab\r\ncd", {at(0, 1), at(0, 1)}, "\n", "a\nb\r\ncd"},
        {"columns past the end mean the end", "ab\ncd", {at(0, 9), at(1, 0)}, "", "abcd"},
        {"append past the last line", "ab\ncd", {at(5, 0), at(0, 0)}, "x\r\ny", "ab\ncdx\r\ny"},
        {"append to an empty document", "", {at(0, 0), at(0, 0)}, "a\nb", "a\nb"},
        {"end before start inserts", "abc", {at(0, 2), at(0, 1)}, "X", "abXc"},
        {"end past the last line", "ab\ncd", {at(0, 1), at(7, 0)}, "", "a"},
        {"columns count code points", "中文字", {at(0, 1), at(0, 2)}, "X", "中X字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vexorin v;
        auto analyzer = v.load("file:///p.vx", c.before);
        // Gives the edit an earlier result to build on; without it the incremental path would have
        // nothing to reuse.
        analyzer->analyze();
        auto result = analyzer->analyzeIncremental(c.range, c.text);
        EXPECT_EQ(analyzer->getDocument()->getText(), c.after);
        EXPECT_EQ(result->toJson(), v.fullJson(c.after));
    }
}

TEST(DocumentAnalysis, OffsetEdits) {
    Vexorin v;
    auto analyzer = v.load("file:///o.vx", "类 甲\n乙");
    analyzer->analyze();
    // The text has 5 characters, so the end 100 is cut to 5 and everything from index 2 is
    // replaced, the second line included.
    analyzer->analyzeIncremental(2, 100, "丙");
    EXPECT_EQ(analyzer->getDocument()->getText(), "类 丙");
    // The text now has 3 characters. A start past its end is refused before the document is
    // touched, as the unchanged text below shows.
    EXPECT_THROW(analyzer->analyzeIncremental(5, 5, "x"), std::out_of_range);
    EXPECT_EQ(analyzer->getDocument()->getText(), "类 丙");

    auto empty = v.load("file:///empty.vx", "");
    empty->analyze();
    // An empty document has no valid offset, not even 0, so its first text has to come in by
    // position, as the next edit does.
    EXPECT_THROW(empty->analyzeIncremental(0, 0, "x"), std::out_of_range);
    EXPECT_EQ(empty->analyzeIncremental(TextRange{}, "类 甲")->toJson(), v.fullJson("类 甲"));
}

TEST(DocumentAnalysis, StopsOnceALineIsUnchanged) {
    // With showIndex clear, the indexes of lines below the stop are left as they were: that shows where
    // the analysis stopped.
    Vexorin v({false, true});
    auto analyzer = v.load("file:///s.vx", "真\n真\n真\n真");
    analyzer->analyze();
    auto result = analyzer->analyzeIncremental(TextRange{{0, 0, 0}, {0, 0, 0}}, "12 ");
    const auto startIndex = [&](std::uint32_t line) {
        return result->lines.items()[line].spans.items()[0].range.start.index;
    };
    EXPECT_EQ(startIndex(1), 5u);  // analysed: the line after the change, found unchanged, so the stop
    EXPECT_EQ(startIndex(2), 4u);  // below the stop: untouched (a fresh analysis gives 7)
    EXPECT_EQ(startIndex(3), 6u);

    // A new line renumbers every line below, however far the analysis went.
    auto broken = analyzer->analyzeIncremental(TextRange{{0, 0, 0}, {0, 0, 0}}, "\n");
    for (std::uint32_t line = 0; line < 5; ++line)
        for (const TokenSpan& span : broken->lines.items()[line].spans.items()) {
            EXPECT_EQ(span.range.start.line, line);
            EXPECT_EQ(span.range.end.line, line);
        }

    // Opening a comment re-analyses every following line.
    Vexorin full;
    auto comment = full.load("file:///c.vx", "真\n真\n真");
    comment->analyze();
    // The comment stays open, so each line now starts in another state than before and no line
    // below can end the work early. TextRange{} is an insertion at the very start.
    EXPECT_EQ(comment->analyzeIncremental(TextRange{}, "/*")->toJson(), full.fullJson("/*真\n真\n真"));
}

TEST(DocumentAnalysis, RecoversAfterAFailedEdit) {
    Vexorin v;
    auto analyzer = v.load("file:///r.vx", "真\n假");
    // An edit may come first: with no earlier result to reuse, the outcome still has to equal a
    // whole analysis.
    EXPECT_EQ(analyzer->analyzeIncremental(TextRange{}, "类 ")->toJson(),
              v.fullJson("类 真\n假"));  // before any analysis
    // The document is patched before it is analysed, so the malformed byte is already in the text
    // when the exception leaves.
    EXPECT_THROW(analyzer->analyzeIncremental(TextRange{{1, 0, 0}, {1, 0, 0}}, "\xFF"), Utf8Error);
    EXPECT_EQ(analyzer->getDocument()->getText(), "类 真\n\xFF假");
    // Columns count the malformed byte as one character, so 0 to 1 removes just that. The failed
    // run left its result incomplete, so this one may not rely on it below the edit.
    EXPECT_EQ(analyzer->analyzeIncremental(TextRange{{1, 0, 0}, {1, 1, 0}}, "")->toJson(), v.fullJson("类 真\n假"));
}

// What the page keeps of a line: each span's columns, style and look.
using PageLine = std::vector<std::array<std::int32_t, kPackedSpanWords - 1>>;

// The page's copy of every line, read from the packed spans alone.
std::vector<PageLine> pageLines(const DocumentHighlight& result) {
    std::vector<std::int32_t> words;
    result.packSpans(0, result.lines.size(), words);
    // Sized by the line count and not by the words, because a line without spans leaves no trace
    // in the packed form.
    std::vector<PageLine> lines(result.lines.size());
    // A span takes seven words: the line, start and end column, style id, foreground, background
    // and flags. The line picks the slot and the other six are kept.
    for (std::size_t at = 0; at < words.size(); at += kPackedSpanWords) {
        lines.at(static_cast<std::size_t>(words[at]))
            .push_back({words[at + 1], words[at + 2], words[at + 3], words[at + 4], words[at + 5], words[at + 6]});
    }
    return lines;
}

TEST(DocumentAnalysis, PackedSpansAreTheRecords) {
    Vexorin v;
    auto result = v.load("file:///k.vx", "类 窗口\n\n  变量 甲 : 文本 = \"串\" // 注\n/* 开\n关 */ 1.5")->analyze();
    std::vector<std::int32_t> words;
    // 99 is more than the five lines there are; the count is cut at the last line.
    result->packSpans(0, 99, words);
    std::vector<std::int32_t> records;
    for (std::uint32_t line = 0; line < result->lines.size(); ++line)
        for (const TokenSpan& span : result->lines.items()[line].spans.items()) {
            const InlineStyle& look = span.inlineStyle;
            ASSERT_EQ(span.range.start.line, line);
            // The words expected from each span, in packing order, with its three looks joined
            // into one word as separate bits.
            records.insert(
                records.end(),
                {static_cast<std::int32_t>(line), static_cast<std::int32_t>(span.range.start.column),
                 static_cast<std::int32_t>(span.range.end.column), span.styleId, look.foreground, look.background,
                 (look.isBold ? kBold : 0) | (look.isItalic ? kItalic : 0) |
                     (look.isStrikethrough ? kStrikethrough : 0)});
        }
    EXPECT_EQ(words, records);
    // More than ten spans, so that the equality above cannot hold merely because both lists are
    // nearly empty.
    EXPECT_GT(words.size(), 10 * kPackedSpanWords);

    std::vector<std::int32_t> middle;
    result->packSpans(2, 1, middle);
    ASSERT_FALSE(middle.empty());
    EXPECT_EQ(middle.front(), 2);
    EXPECT_EQ(middle[middle.size() - kPackedSpanWords], 2);
    words.clear();
    result->packSpans(5, 3, words);  // just past the last line: nothing
    EXPECT_TRUE(words.empty());
    // The start may equal the line count, which yields nothing, but one further is an error.
    EXPECT_THROW(result->packSpans(6, 1, words), std::out_of_range);
    // A whole analysis reports every line as changed, which makes a page read all of them.
    EXPECT_EQ(result->firstChangedLine, 0u);
    EXPECT_EQ(result->changedLineCount, 5u);
}

// Random edits of random 岚枢 text: after every edit the incremental result equals a fresh analysis, and
// a page that re-reads only the lines the result names as changed holds every line's spans.
TEST(DocumentAnalysis, IncrementalEqualsFullOnRandomEdits) {
    std::vector<std::string> pieces = testing::vexorinPieces();
    // Breaks are listed three times, counting the CRLF, so that random texts often have several
    // lines and edits often join or split them.
    pieces.insert(pieces.end(), {"\"串\"", "\n", "\r\n", "\n"});
    for (const bool showIndex : {true, false}) {
        // The fixed seed repeats the same run, so a failure can be found again from its round and
        // edit numbers. It is set anew for each showIndex value.
        std::mt19937 random(20261215);
        // Gives a number from 0 to n - 1. n must be at least 1, since n - 1 would wrap around for
        // 0.
        const auto pick = [&](std::size_t n) {
            return static_cast<std::uint32_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
        };
        const auto text = [&](std::size_t count) {
            std::string out;
            for (std::size_t i = 0; i < count; ++i) out += pieces[pick(pieces.size())];
            return out;
        };
        for (int round = 0; round < 40; ++round) {
            Vexorin v({showIndex, true});
            auto analyzer = v.load("file:///random.vx", text(pick(40)));
            std::vector<PageLine> page = pageLines(*analyzer->analyze());
            for (int edit = 0; edit < 15; ++edit) {
                const auto& document = *analyzer->getDocument();
                // Has to be read before the edit: document refers to the analyzer's own document,
                // which the edit changes.
                const auto linesBefore = static_cast<std::ptrdiff_t>(document.getLineCount());
                const std::string insert = text(pick(4));
                const std::uint32_t total = document.totalChars();
                std::shared_ptr<DocumentHighlight> result;
                // Offset edits are kept for texts with characters, because an empty document
                // refuses any offset.
                if (pick(2) == 0 && total > 0) {
                    // The start may be the very end of the text but not past it, which would
                    // throw; the end may run past it and is cut.
                    const std::uint32_t start = pick(total + 1);
                    result = analyzer->analyzeIncremental(start, start + pick(12), insert);
                } else {
                    // The line may equal the line count, which appends, and the end may lie before
                    // the start, so the cutting rules are tried as well.
                    const std::uint32_t line = pick(document.getLineCount() + 1);
                    result = analyzer->analyzeIncremental(TextRange{{line, pick(8), 0}, {line + pick(3), pick(8), 0}},
                                                          insert);
                }
                SCOPED_TRACE("round " + std::to_string(round) + " edit " + std::to_string(edit));
                // The page's update: lines above the changed ones stay, those below move with the edit.
                const std::vector<PageLine> reread = pageLines(*result);
                const std::size_t first = result->firstChangedLine, count = result->changedLineCount;
                ASSERT_LE(first + count, reread.size());
                const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(reread.size()) - linesBefore;
                std::vector<PageLine> updated(reread.size());
                for (std::size_t line = 0; line < reread.size(); ++line) {
                    // Only lines named as changed are read anew; the rest come from the old page.
                    // A range reported too small therefore leaves an old line in updated, and the
                    // comparison fails.
                    if (line >= first && line < first + count) updated[line] = reread[line];
                    else if (line < first) updated[line] = page.at(line);
                    else updated[line] = page.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line) - moved));
                }
                ASSERT_EQ(updated, reread);
                page = reread;
                HighlightEngine fresh({showIndex, true});
                fresh.compileSyntaxFromJson(testing::vexorinDescription());
                auto expected =
                    fresh.loadDocument(std::make_shared<Document>("file:///f.vx", analyzer->getDocument()->getText()))
                        ->analyze();
                if (analyzer->getDocument()->getText().empty()) {
                    // Deleting everything leaves one empty line, where a fresh document of no text has none.
                    ASSERT_LE(result->lines.size(), 1u);
                    ASSERT_TRUE(result->lines.isEmpty() || result->lines.get(0).spans.isEmpty());
                } else if (showIndex) {
                    // The JSON includes the indexes, which must all be right when showIndex is
                    // set.
                    ASSERT_EQ(result->toJson(), expected->toJson());
                } else {
                    // Without showIndex the indexes below the stop line are left stale; all else must agree.
                    ASSERT_TRUE(result->lines == expected->lines);
                }
            }
        }
    }
}

}  // namespace
}  // namespace lumatrace
