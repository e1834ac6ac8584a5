// Documents of the IDE workspace: how text becomes lines and how edits keep it equal to the editor's.
#include <gtest/gtest.h>

#include "ide/document.h"
#include "ide/ide_workspace.h"

namespace voxc {
namespace {

using Lines = std::vector<std::string>;

// A document offers three views of its text. For "a\r\nb\n" the lines are "a" and "b", text()
// joins them as "a\nb" without the final break, and editorText() returns the input byte for byte.
TEST(IDEDocument, TextSplitsIntoLinesAndJoinsBack) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
        std::string joined;
    } cases[] = {
        {"empty text has no lines", "", {}, ""},
        {"CRLF loses its carriage return", "a\r\nb\n", {"a", "b"}, "a\nb"},
        {"final line break adds no line", "a\n", {"a"}, "a"},
        {"lone line break is one empty line", "\n", {""}, ""},
        {"inner empty lines stay", "a\n\n\nb", {"a", "", "", "b"}, "a\n\n\nb"},
        {"only one carriage return is dropped", "a\r\r\nb", {"a\r", "b"}, "a\r\nb"},
        {"carriage return inside a line stays", "a\rb", {"a\rb"}, "a\rb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d(c.text);
        EXPECT_EQ(d.lines(), c.lines);
        EXPECT_EQ(d.text(), c.joined);
        // Edits arrive in the editor's coordinates, so this view must keep the carriage returns
        // and the final break that the other two drop.
        EXPECT_EQ(d.editorText(), c.text);
    }
}

TEST(IDEDocument, IncrementalChangesSpliceTheEditorText) {
    // Fills in the third field of a position as zero; the cases give line and column alone.
    auto at = [](uint32_t line, uint32_t column) { return Position{line, column, 0}; };
    // Positions outside the text are pulled in and not rejected: a column stops at the end of its
    // line, before a carriage return, and a line past the end means the end of the text. In "变量 甲"
    // columns 3 to 4 are bytes 7 to 10. A range whose end lies before its start removes nothing
    // and inserts at the start.
    struct Case {
        const char* name;
        std::string text;
        Position start, end;
        std::string newText;
        std::string expected;  // the editor's text afterwards
    } cases[] = {
        {"insert inside a line", "abc\ndef", at(0, 1), at(0, 1), "X", "aXbc\ndef"},
        {"replace within a line", "abc\ndef", at(1, 0), at(1, 2), "Z", "abc\nZf"},
        {"column past the line end inserts at its end", "abc\ndef", at(0, 99), at(0, 99), "!", "abc!\ndef"},
        {"line equal to the line count appends to the last line", "abc\ndef", at(2, 0), at(2, 0), "g", "abc\ndefg"},
        {"line far past the end appends too", "abc", at(40, 3), at(41, 0), "\nx", "abc\nx"},
        {"inserted line break splits the line", "abcd", at(0, 2), at(0, 2), "\n\t", "ab\n\tcd"},
        {"several inserted lines", "ad", at(0, 1), at(0, 1), "b\nX\nc", "ab\nX\ncd"},
        {"range over lines joins prefix and suffix", "one\ntwo\nthree", at(0, 2), at(2, 3), "-", "on-ee"},
        {"deleting a line break joins lines", "ab\ncd", at(0, 2), at(1, 0), "", "abcd"},
        {"columns count code points", "变量 甲\n", at(0, 3), at(0, 4), "乙", "变量 乙\n"},
        {"CRLF text keeps its other line breaks", "a\r\nb\r\n", at(1, 5), at(1, 5), "c", "a\r\nbc\r\n"},
        {"column on a CRLF line stops before the carriage return", "ab\r\ncd", at(0, 2), at(1, 0), "", "abcd"},
        {"empty line after a final line break is addressable", "a\n", at(1, 0), at(1, 0), "b", "a\nb"},
        {"into an empty document", "", at(0, 0), at(0, 0), "x\ny", "x\ny"},
        {"end before start inserts at start", "abc", at(0, 2), at(0, 1), "X", "abXc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d(c.text);
        d.applyChange(TextChange{Range{c.start, c.end}, c.newText});
        EXPECT_EQ(d.editorText(), c.expected);
        // The lines must equal a fresh split of the expected text, so an edit may not leave them
        // behind the editor's text.
        EXPECT_EQ(d.lines(), Document::splitLines(c.expected));
    }
}

// The steps build on one another in a single workspace, so their order matters.
TEST(IDEWorkspace, NotificationsCreateReplaceMoveAndDrop) {
    IDEWorkspace ws;
    Uri a = Uri::fromString("file:///p/甲.vx"), b = Uri::fromString("file:///p/乙.vx");

    // The range points at lines that do not exist for this URI; it plays no part, and the new text
    // becomes the whole document.
    ws.didChangeSourceIncremental(a, TextChange{Range{{3, 3, 0}, {4, 0, 0}}, "新\n文本"});
    ASSERT_TRUE(ws.find(a));
    EXPECT_EQ(ws.find(a)->text(), "新\n文本") << "an unknown URI gets the change's text alone";

    // Gives the target a document of its own first, so the rename has something to replace.
    ws.didCreateSource(b, "old");
    ws.didRenameSource(a, b);
    EXPECT_FALSE(ws.find(a));
    ASSERT_TRUE(ws.find(b));
    EXPECT_EQ(ws.find(b)->text(), "新\n文本") << "moving onto a URI replaces its document";

    // By now a has no document; the one at b must not be dropped for a source that is not there.
    ws.didRenameSource(a, b);
    EXPECT_EQ(ws.find(b)->text(), "新\n文本") << "renaming a URI without a document changes nothing";
    // A move that clears the target first or erases the source last would lose the document here.
    ws.didRenameSource(b, b);
    ASSERT_TRUE(ws.find(b)) << "renaming onto itself keeps the document";

    ws.didChangeSource(b, "x");
    EXPECT_EQ(ws.find(b)->text(), "x");
    ws.didDeleteSource(b);
    // Deletes a URI that is already gone, which must change nothing.
    ws.didDeleteSource(b);
    EXPECT_TRUE(ws.documents().empty());
}

}  // namespace
}  // namespace voxc
