// Cursor searches over parsed units: containment, which tree wins, and the argument being typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "code/symbol.h"
#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "ide/cursor_lookups.h"
#include "member_lines_check.h"
#include "parse/parser.h"
#include "util/name_table.h"
#include "util/options.h"
#include "test_paths.h"

namespace voxc {
namespace {

// Keeps the context together with the tree, because components do not keep their context alive and
// a test may still need its NameTable after parsing.
struct Unit {
    ContextPtr context;
    std::shared_ptr<CompilationUnitTree> unit;
};

// Parsed as the IDE parses: a tab is one column.
Unit parseIde(const std::string& text) {
    // IDE mode is set before the context is created, so that it is in force for the set-up and the
    // parser alike.
    auto options = std::make_shared<Options>();
    options->ideMode = true;
    Unit out{Context::create(options), nullptr};
    setUpContext(out.context);
    // Installed before parsing starts, so that messages about broken text already go to this
    // handler.
    Messages::instance(out.context)->setHandler(std::make_shared<MockingDiagnosticHandler>());
    out.unit = SourceParser(out.context, defineSource("file:///p/a.vx", text)).parseCompilationUnit();
    return out;
}

// Lines and columns count from zero. A column is one character, whether a tab, a Chinese character
// or a Latin letter.
CursorParams at(uint32_t line, uint32_t column) {
    CursorParams p;
    p.position = {line, column, 0};
    return p;
}

// "KIND name" of a path's leaf, "-" for no path.
std::string describe(const TreePathPtr& path) {
    if (!path) return "-";
    const TreePtr& t = path->leaf();
    // A declaration can lack its name while it is being typed. Such a tree is described with a
    // question mark instead of dereferencing null.
    auto named = [](const char* kind, const std::shared_ptr<IdentifierTree>& n) {
        return std::string(kind) + " " + (n && n->name ? n->name->getString() : "?");
    };
    switch (t->getKind()) {
        case TreeKind::CLASS: return named("class", std::static_pointer_cast<ClassTree>(t)->name);
        case TreeKind::VARIABLE: return named("variable", std::static_pointer_cast<VariableTree>(t)->name);
        case TreeKind::METHOD: return named("method", std::static_pointer_cast<MethodTree>(t)->name);
        case TreeKind::IDENTIFIER:
            return "identifier " + std::static_pointer_cast<IdentifierTree>(t)->name->getString();
        case TreeKind::FIELD_ACCESS:
            return "access " + std::static_pointer_cast<FieldAccessTree>(t)->member->name->getString();
        case TreeKind::LITERAL: return "literal";
        case TreeKind::METHOD_INVOKE: return "invoke";
        // Gives a kind not listed above a readable number, so a failed comparison shows what was
        // found.
        default: return "kind " + std::to_string(int(t->getKind()));
    }
}

TEST(CursorLookups, RangeContainment) {
    // In a range over several lines the start column is ignored on the first line but still counts
    // on the last. With columns 4 and 8, {2, 0} is inside, {5, 2} is outside because 2 is less
    // than 4, and {5, 6} is inside. The end column itself belongs to the range.
    Range method{{2, 4, 0}, {5, 8, 0}};
    Range oneLine{{1, 3, 0}, {1, 6, 0}};
    struct Case {
        const char* name;
        Range range;
        Position at;
        bool inside;
    } cases[] = {
        {"start line left of the start column", method, {2, 0, 0}, true},
        {"a middle line, any column", method, {4, 99, 0}, true},
        {"end line left of the start column", method, {5, 2, 0}, false},
        {"end line between start and end column", method, {5, 6, 0}, true},
        {"end line at the end column", method, {5, 8, 0}, true},
        {"end line past the end column", method, {5, 9, 0}, false},
        {"line before", method, {1, 5, 0}, false},
        {"one line, both ends included", oneLine, {1, 3, 0}, true},
        {"one line, end included", oneLine, {1, 6, 0}, true},
        {"one line, before", oneLine, {1, 2, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rangeContains(c.range, c.at), c.inside);
    }
}

const char* kSource =
    "类 甲\n"                        // 0
    "\t变量 乙 : 整数 = 12\n"        // 1
    "\t方法 丙(丁 : 整数) : 整数\n"  // 2
    "\t\t返回 乙.长度 + 丁\n"        // 3
    "\t结束 方法\n"                  // 4
    "结束 类\n";                     // 5

TEST(CursorLookups, TreeAtCursorPrefersTheInnermostAndTheDeclarationName) {
    // Some cursors stand just behind the name they should find, such as column 5 for 乙, which ends
    // there. This works because range ends are included. On the keyword 变量 at column 1 nothing is
    // found, so a declaration answers for its name and not for its whole extent.
    Unit u = parseIde(kSource);
    struct Case {
        const char* name;
        CursorParams at;
        std::string expected;
    } cases[] = {
        {"class name", at(0, 3), "class 甲"},
        {"variable name", at(1, 5), "variable 乙"},
        {"type of a variable", at(1, 9), "identifier 整数"},
        {"initial value", at(1, 14), "literal"},
        {"method name", at(2, 4), "method 丙"},
        {"parameter name", at(2, 6), "variable 丁"},
        {"qualifier of a field access", at(3, 5), "identifier 乙"},
        {"member of a field access", at(3, 7), "access 长度"},
        {"operand after the operator", at(3, 12), "identifier 丁"},
        {"keyword of a declaration", at(1, 1), "-"},
        {"blank line past the class", at(9, 0), "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(FindTreePathAtCursor::search(u.unit, c.at)), c.expected);
    }
    auto path = FindTreePathAtCursor::search(u.unit, at(3, 5));
    ASSERT_TRUE(path);
    // The path leads up to the unit that was searched, so a caller can get from the leaf back to
    // its root.
    EXPECT_EQ(path->unit(), u.unit);
}

TEST(CursorLookups, TemplateInstanceNamesAreNotFound) {
    Unit u = parseIde("类 甲\n结束 类\n");
    auto cls = treeAs<ClassTree>(u.unit->definitions.at(0));
    ASSERT_TRUE(cls);
    EXPECT_EQ(describe(FindTreePathAtCursor::search(u.unit, at(0, 2))), "class 甲");
    // Only the name changes, and the tree keeps its position. The same cursor that found the class
    // a moment ago must now find nothing, so the name alone decides.
    cls->name->name = NameTable::instance(u.context)->intern("甲<整数>");
    EXPECT_EQ(describe(FindTreePathAtCursor::search(u.unit, at(0, 2))), "-");
}

TEST(CursorLookups, ClassAndVariableSearchesForTheDesigner) {
    Unit u = parseIde(kSource);
    // The two searches differ only on the member variable: one passes over it to the enclosing
    // class, the other stops at it. The cursor in the method body is on 返回, where both give the
    // class.
    struct Case {
        const char* name;
        CursorParams at;
        std::string classAt, classOrVar;
    } cases[] = {
        {"inside a method body", at(3, 4), "class 甲", "class 甲"},
        {"on a member variable", at(1, 5), "class 甲", "variable 乙"},
        {"outside every class", at(9, 0), "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(FindClassPathAt::search(u.unit, c.at)), c.classAt);
        EXPECT_EQ(describe(FindClassOrVarPathAt::search(u.unit, c.at)), c.classOrVar);
    }
}

TEST(CursorLookups, ArgumentIndexOfTheInnermostInvocation) {
    // Columns of line 2:       0         1
    //                          0123456789012345678
    Unit u = parseIde("类 甲\n\t方法 乙()\n\t\t丙(1,,3, 丁(4, 5), 6)\n\t结束 方法\n结束 类\n");
    // A missing last argument, as the parser leaves it before a closing keyword.
    auto method = treeAs<MethodTree>(treeAs<ClassTree>(u.unit->definitions.at(0))->members.at(0));
    // The call has five arguments, as the empty slot between the commas holds a place of its own:
    // 1, nothing, 3, 丁(4, 5) and 6.
    auto statement = treeAs<ExpressionStatementTree>(method->body->statements.at(0));
    auto outer = treeAs<MethodInvokeTree>(statement->expression);
    ASSERT_TRUE(outer && outer->arguments.size() == 5);
    // The search must cope with a null entry in the argument list, here the very slot that the
    // cursor at column 18 is in.
    outer->arguments[4] = nullptr;
    // The index is the number of the call's own commas before the cursor. The outer commas are at
    // columns 5, 6, 8 and 17, so column 7 gives 2 and column 18 gives 4. The comma at 13 belongs
    // to 丁 and counts only for the inner call, where column 15 gives 1.
    struct Case {
        const char* name;
        uint32_t column;
        int32_t index;  // -1: no invocation
        bool inner;
    } cases[] = {
        {"inside the first argument", 5, 0, false},
        {"between two commas of an empty slot", 6, 1, false},
        {"on the third argument", 7, 2, false},
        {"inside a nested call's second argument", 15, 1, true},
        {"inside a nested call's first argument", 12, 0, true},
        {"after the last comma", 18, 4, false},
        {"before the invocation", 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = FindMethodInvokeAtCursor::search(u.unit, at(2, c.column));
        // Without an invocation around the cursor the path is null, so the remaining checks would
        // have nothing to look at.
        if (c.index < 0) {
            EXPECT_FALSE(r.path);
            continue;
        }
        ASSERT_TRUE(r.path);
        EXPECT_EQ(r.argumentIndex, c.index);
        auto call = treeAs<MethodInvokeTree>(r.path->leaf());
        ASSERT_TRUE(call);
        // The argument count identifies the call that was found: two for 丁, five for 丙.
        EXPECT_EQ(call->arguments.size(), c.inner ? 2u : 5u);
        // The method would come from attribution, and the unit was only parsed, so callers must
        // expect a null method next to a valid path.
        EXPECT_FALSE(r.method) << "no attribution ran";
    }
}

TEST(CursorLookups, DeclarationOfASymbolIsFoundWhereverItMayBeDeclared) {
    Unit u = parseIde(
        "类 甲<T>\n\t变量 乙 : 整数\n\t方法 丙(丁 : 整数)\n\t\t如果 丁 > 0 则\n\t\t\t变量 戊 = 1\n\t\t结束 如果\n"
        "\t结束 方法\n结束 类\n");
    // The declarations are fetched by position from the parsed tree: the method is member 1,
    // behind the variable 乙, and 戊 is the first statement of the then block.
    auto cls = treeAs<ClassTree>(u.unit->definitions.at(0));
    ASSERT_TRUE(cls);
    auto method = treeAs<MethodTree>(cls->members.at(1));
    ASSERT_TRUE(method && method->body);
    auto ifTree = treeAs<IfTree>(method->body->statements.at(0));
    ASSERT_TRUE(ifTree && ifTree->thenBlock);
    auto local = treeAs<VariableTree>(ifTree->thenBlock->statements.at(0));
    ASSERT_TRUE(local);

    // Symbols are only identities here: give each declaration one of its own. (A real object: a symbol shares
    // itself, so a shared pointer writes into the object it owns.)
    auto symbol = []() -> std::shared_ptr<Symbol> { return std::make_shared<VarSymbol>(); };
    cls->symbol = symbol();
    method->symbol = symbol();
    method->parameters.at(0)->symbol = symbol();
    local->symbol = symbol();
    ASSERT_FALSE(cls->templateParameters.empty());
    // A template parameter carries its symbol on its name, so the search returns that identifier
    // and not a declaration tree.
    cls->templateParameters[0].name->symbol = symbol();

    EXPECT_EQ(FindTreeBySymbol::search(u.unit, cls->symbol), cls);
    EXPECT_EQ(FindTreeBySymbol::search(u.unit, method->symbol), method);
    EXPECT_EQ(FindTreeBySymbol::search(u.unit, method->parameters[0]->symbol), method->parameters[0]);
    EXPECT_EQ(FindTreeBySymbol::search(u.unit, local->symbol), local);
    EXPECT_EQ(FindTreeBySymbol::search(u.unit, cls->templateParameters[0].name->symbol),
              cls->templateParameters[0].name);
    // This symbol is attached to no tree, so the whole unit is searched without a hit.
    EXPECT_EQ(FindTreeBySymbol::search(u.unit, symbol()), nullptr);
    // 乙 is given no symbol in this test, so a null argument must not be matched against trees
    // whose symbol is unset.
    EXPECT_EQ(FindTreeBySymbol::search(u.unit, nullptr), nullptr);
}


// Cursor searches skip members on other lines than the cursor's: they rely on every tree below a
// member lying on the member's lines, which must hold for broken text as the editor sees it too.
std::vector<std::pair<std::string, std::string>> corpusAndBrokenCopies() {
    // Pairs of a label and a text. The label names the file and the damage done to it, so a
    // failure can be traced to one variant.
    std::vector<std::pair<std::string, std::string>> out;
    namespace fs = std::filesystem;
    const fs::path dirs[] = {VOXC_FIXTURES_DIR,
                             fs::path(VOXC_FIXTURES_DIR) / ".." / ".." / ".." / "tests" / "fixtures" / "基本库"};
    // Matches lines that begin with 结束 after optional white space, that is, the closing lines of
    // classes, methods and blocks.
    const std::regex endLine(R"(^\s*结束)");
    for (const auto& dir : dirs)
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.path().extension() != ".vx") continue;
            // Read in binary mode so that the bytes reach the parser unchanged.
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<std::string> lines;
            std::istringstream split(text);
            // getline drops the line breaks and join puts one behind each line, so rebuilt texts
            // end with a line break even if the file does not.
            for (std::string l; std::getline(split, l);) lines.push_back(l);
            auto join = [](const std::vector<std::string>& ls) {
                std::string t;
                for (const auto& l : ls) t += l + "\n";
                return t;
            };
            // Inserts the extra lines in the middle of the file: with 10 lines they go before
            // index 5, which usually lands inside some declaration. It works on a copy, as the
            // other variants start from the same lines.
            auto withLines = [&](std::vector<std::string> extra) {
                auto ls = lines;
                ls.insert(ls.begin() + ls.size() / 2, extra.begin(), extra.end());
                return join(ls);
            };
            // The test uses the line's index in the file, not a count of closing lines. With 3,
            // closing lines at indexes 6 and 9 are dropped and one at 4 stays. With 1 every
            // closing line goes.
            auto withoutEnds = [&](size_t every) {
                std::vector<std::string> ls;
                for (size_t i = 0; i < lines.size(); ++i)
                    if (!(std::regex_search(lines[i], endLine) && i % every == 0)) ls.push_back(lines[i]);
                return join(ls);
            };
            const std::string name = e.path().filename().string();
            out.emplace_back(name, text);
            // The cut is made at a byte position, so it may fall inside a multi-byte character and
            // leave an incomplete one at the end.
            out.emplace_back(name + " cut at 60%", text.substr(0, text.size() * 6 / 10));
            out.emplace_back(name + " cut at 30%", text.substr(0, text.size() * 3 / 10));
            out.emplace_back(name + " without ends", withoutEnds(1));
            out.emplace_back(name + " without every third end", withoutEnds(3));
            out.emplace_back(name + " stray bracket", withLines({"\t(( 类 ]"}));
            out.emplace_back(name + " open string", withLines({"\t变量 \"未结束 @ \\u12"}));
            out.emplace_back(name + " half-typed lines",
                             withLines({"\t\t对象.", "\t\t如果 a 则", "\t\t@", "\t方法 乙("}));
        }
    return out;
}

TEST(CursorLookups, EveryTreeBelowAMemberLiesOnItsLines) {
    // Passed to each check and carried on over the whole corpus, so it ends up as the total of
    // trees examined.
    size_t checked = 0;
    for (const auto& [file, text] : corpusAndBrokenCopies()) {
        Unit u = parseIde(text);
        // Even badly damaged text must yield a unit, because the cursor searches have nothing else
        // to work on.
        ASSERT_TRUE(u.unit) << file;
        // The check returns a description of an offending tree, so an empty optional means that
        // none was found.
        EXPECT_EQ(test::treeOutsideItsMember(*u.unit, checked), std::nullopt) << file;
    }
    // Guards against passing for nothing: with an empty or barely parsed corpus the loop would
    // find no offending tree either.
    EXPECT_GT(checked, 10000u);
}

TEST(CursorLookups, SearchesReachAnnotationsAndTheLastElseOfAMember) {
    Unit u = parseIde(
        "类 甲\n\t@废弃使用\n\t方法 乙(丙 : 整数)\n\t\t如果 丙 > 0 则\n\t\t\t丙 = 1\n\t\t否则 如果 丙 < 0 则\n"
        "\t\t\t丙 = 2\n\t\t否则\n\t\t\t丙 = 丁\n\t\t结束 如果\n\t结束 方法\n\n\t方法 戊()\n\t结束 方法\n结束 类\n");
    auto path = FindTreePathAtCursor::search(u.unit, at(1, 3));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->leaf()->getKind(), TreeKind::IDENTIFIER);
    ASSERT_TRUE(path->parent());
    EXPECT_EQ(path->parent()->leaf()->getKind(), TreeKind::ANNOTATION);
    EXPECT_EQ(describe(FindTreePathAtCursor::search(u.unit, at(8, 8))), "identifier 丁");
    // The next method, after a blank line, must still be found as itself and not be taken for part
    // of the one before.
    EXPECT_EQ(describe(FindTreePathAtCursor::search(u.unit, at(12, 5))), "method 戊");
}

}  // namespace
}  // namespace voxc
