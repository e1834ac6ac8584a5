/*
 * Feeds small source texts to extract_snippets as string literals and compares what comes back
 * with expected values, so no file is read from disk. A table of cases reduces each result to
 * short "kind name start-end" strings through outline, which lets one comparison cover kinds,
 * names, line ranges and order. Further tests look at what those strings leave out, namely the
 * snippet content and where long text is cut, and at the helpers for lines, extensions and symbol
 * lists. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "code_index/snippets.h"

namespace {

using namespace vx::code_index;

// "kind name start-end" per snippet.
std::vector<std::string> outline(const std::vector<CodeSnippet>& snippets) {
    std::vector<std::string> out;
    for (const auto& s : snippets) {
        // Line numbers count from 1 and the end line is included, so a three-line main gives
        // "function main 1-3".
        out.push_back(s.kind + " " + s.name + " " + std::to_string(s.start_line) + "-" + std::to_string(s.end_line));
    }
    return out;
}

// Each line ends with its own line feed, so the result can be appended to text that already ends
// in one: from 0 with count 100, "let x" gives "let x0" to "let x99".
std::string numbered_lines(int from, int count, const std::string& text) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text + std::to_string(from + i) + "\n";
    return out;
}

// The rows below are filled by position, so the field order must stay as it is. An empty
// `expected` demands that no snippet is found.
struct Case {
    const char* name;
    std::string rel;
    std::string text;
    std::vector<std::string> expected;
};

TEST(Snippets, EachFamilyFindsItsDefinitions) {
    const Case cases[] = {
        // Rust
        {"rust function", "src/main.rs", "fn main() {\n    run();\n}\n", {"function main 1-3"}},
        {"rust struct runs to the impl's brace",
         "a.rs",
         "struct Unit;\nimpl Unit {\n    fn f() {}\n}\nfn g() {}\n",
         {"struct Unit 1-4", "function g 5-5"}},
        {"rust unclosed function is cut at 31 lines",
         "a.rs",
         "fn open() {\n" + numbered_lines(0, 100, "let x"),
         {"function open 1-31"}},
        {"rust visibilities",
         "a.rs",
         "pub(crate) fn helper(x: u8) {}\npub(super) fn hidden() {}\npub fn nothing\n",
         {"function helper 1-1"}},
        {"rust impl names",
         "a.rs",
         "impl<T> Display for Wrapper<T> {\n}\nimpl Foo {\n}\npub enum E { A }\n",
         {"impl Display 1-2", "impl Foo 3-4", "enum E 5-5"}},
        {"rust without definitions", "a.rs", "// nothing here\nuse std::io;\n", {}},
        {"MAIN.RS gets the Rust rules", "MAIN.RS", "async fn run() {}\n", {"function run 1-1"}},
        // Python
        {"python class with a method, then a function",
         "a.py",
         "class A:\n    def f(self):\n        return 1\n\ndef g():\n    pass\n",
         {"class A 1-3", "function g 5-6"}},
        {"python async def", "a.py", "async def fetch():\n    await x\n", {"function fetch 1-2"}},
        {"python blank lines inside stay, trailing ones go",
         "a.py",
         "def f():\n    a\n\n    b\n\n\nx = 1\n",
         {"function f 1-4"}},
        // Java and Kotlin
        {"java class", "Main.java", "public class Main {\n  void f() {}\n}\n", {"class Main 1-3"}},
        {"java comment with class and a brace",
         "A.java",
         "// the class Helper does { things\n}\n",
         {"class Helper 1-2"}},
        {"kotlin data class", "a.kt", "data class Point(val x: Int)\nfun f() {\n}\n", {"class Point 1-3"}},
        // Scripts
        {"script functions",
         "app.tsx",
         "export default function App() {\n}\nexport async function load() {\n}\nfunction* gen() {\n}\n"
         "function *nameless() {\n}\nexport const handler = async (req) => {\n};\nconst count = 5;\n",
         {"function App 1-2", "function load 3-4", "function gen 5-6", "function handler 9-10"}},
        {"script classes, interfaces and types",
         "s.ts",
         "export default class Store {\n}\nexport interface Props {\n}\ntype Id = string;\nfunction f() {\n}\n",
         {"class Store 1-2", "interface Props 3-4", "type Id 5-7"}},
        {"script abstract class and function values",
         "s.js",
         "export abstract class Base {}\nlet run = function () {}\nvar $x = () => 1\n",
         {"class Base 1-1", "function run 2-2"}},
        // 岚枢
        {"vexorin full-width braces", "a.voxc", "函数 相加(甲, 乙) ｛\n    返回 甲 + 乙\n｝\n", {"function 相加 1-3"}},
        {"vexorin class and variables",
         "a.voxc",
         "类 动物 {\n  变量 名字 = \"猫\"\n}\n变量 计数 = 0\n变量计数\n常量 上限 = 9\n",
         {"class 动物 1-3", "variable 计数 4-4", "variable 上限 6-6"}},
        {"vexorin indentation without braces",
         "a.voxc",
         "模块 工具\n    方法 甲()\n\n    方法 乙()\n\n模块 其他\n  变量 x = 1\n",
         {"module 工具 1-4", "module 其他 6-7"}},
        {"vexorin keywords inside lines",
         "a.voxc",
         "静态 函数 取值()\n函数调用()\n结束 方法\n",
         {"function 取值 1-1", "function 调用 2-2"}},
        {"vexorin ideographic indentation",
         "a.voxc",
         "枚举 颜色\n\u3000红\n\u3000绿\n接口 形状\n",
         {"enum 颜色 1-3", "interface 形状 4-4"}},
        {"vx files are not the indexed 岚枢 kind", "a.vx", "函数 甲()\n", {"file a.vx 1-1"}},
        // Whole files
        {"markdown with one line feed", "docs/README.md", "\n", {"file README.md 1-1"}},
        {"empty markdown", "a.md", "", {}},
        {"file without extension", "Makefile", "all:\n\tcc x.c\n", {"file Makefile 1-2"}},
    };
    for (const auto& c : cases) {
        // All rows fail at the same source line, so the trace is what tells which case broke.
        SCOPED_TRACE(c.name);
        // Vector equality also checks length and order, so an extra snippet fails just as a
        // missing one does. EXPECT lets the remaining rows run after a failure.
        EXPECT_EQ(outline(extract_snippets(c.rel, c.text)), c.expected);
    }
}

TEST(Snippets, ContentIsTheJoinedLinesOrTheTrimmedVariableLine) {
    auto rust = extract_snippets("a.rs", "fn main() {\r\n    run();\r\n}\r\n");
    // ASSERT stops the test here, because indexing an empty vector below would be undefined
    // behaviour.
    ASSERT_EQ(rust.size(), 1u);
    EXPECT_EQ(rust[0].content, "fn main() {\n    run();\n}");
    EXPECT_EQ(rust[0].file_path, "a.rs");
    auto vx = extract_snippets("a.voxc", "  变量 计数 = 0  \n");
    ASSERT_EQ(vx.size(), 1u);
    EXPECT_EQ(vx[0].content, "变量 计数 = 0");
    // The two blank lines at the end must not reach the content, which stops after "x = 1" without
    // a line feed.
    auto py = extract_snippets("a.py", "class A:\n    x = 1\n\n\n");
    ASSERT_EQ(py.size(), 1u);
    EXPECT_EQ(py[0].content, "class A:\n    x = 1");
}

TEST(Snippets, WholeFileSnippetsAreCutAtACharacterBoundary) {
    struct Cut {
        const char* name;
        std::string text;
        std::string content;
    };
    // With 2500 bytes, the first 2000 are kept and the marker is added after them, so the content
    // ends up longer than the limit.
    const std::string ascii(2500, 'a');
    const std::string exact(2000, 'b');
    // "中" is three bytes: 1999 bytes of ASCII then "中" puts byte 2000 inside the character.
    const std::string straddling = std::string(1999, 'c') + "中" + "tail";
    // The straddling row expects 1999 bytes: the cut moves back before the split character,
    // keeping the text valid UTF-8. The last row keeps its carriage returns, unlike the Rust
    // function above, whose lines are joined with plain line feeds.
    const Cut cuts[] = {
        {"long ASCII", ascii, std::string(2000, 'a') + "\n// ... (truncated)"},
        {"exactly the limit", exact, exact},
        {"inside a character", straddling, std::string(1999, 'c') + "\n// ... (truncated)"},
        {"line ends are kept", "a\r\nb\r\n", "a\r\nb\r\n"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        auto s = extract_snippets("data/x.json", c.text);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].content, c.content);
        // The name is the last part of the path, without the directory.
        EXPECT_EQ(s[0].name, "x.json");
    }
}

TEST(Snippets, LinesAndExtensions) {
    EXPECT_EQ(split_lines("").size(), 0u);
    // A line feed ends a line and does not open another, so "\n" is one empty line while "" has
    // none.
    EXPECT_EQ(split_lines("\n").size(), 1u);
    EXPECT_EQ(split_lines("a\nb").size(), 2u);
    // The result holds std::string_view, which owns no text, so the input must outlive it, as a
    // literal does.
    EXPECT_EQ(split_lines("a\r\nb\r\n"), (std::vector<std::string_view>{"a", "b"}));
    // A leading dot alone does not start an extension, but a later dot does, as in
    // ".eslintrc.json".
    EXPECT_EQ(file_extension(".json"), std::nullopt);
    EXPECT_EQ(file_extension("README"), std::nullopt);
    EXPECT_EQ(file_extension(".eslintrc.json"), "json");
    EXPECT_EQ(file_extension("MAIN.RS"), "rs");
    EXPECT_EQ(build_symbol_list(extract_snippets("a.rs", "fn main() {}\nstruct App {}\n")),
              (std::vector<std::string>{"function: main", "struct: App"}));
}

}  // namespace
