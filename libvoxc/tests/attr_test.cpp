// Attribution over real sources: the error-program table, the expression-typing fixture, the fixture
// corpus against the standard library, and the records left for lowering.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "code/attribution_records.h"
#include "attr/checker.h"
#include "attr/resolver.h"
#include "attr_helpers.h"
#include "code/symbol.h"
#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "diag/catalogue.h"
#include "enter/platform_strategy.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"
#include "test_paths.h"

namespace voxc::attrtest {
namespace {

namespace fs = std::filesystem;

// ---- the error-program table -----------------------------------------------------------------------

struct ErrorProgram {
    std::string key;  // "-" for a program that must compile cleanly
    // Empty when the fixture gives no message; the text is then not compared.
    std::string message;
    // 0 keeps the compiler's default source version.
    int version = 0;
    std::string text;
    // Counted from 0, with the end just past the last marked character; it keeps its default value
    // in a program without markers.
    Range range;
    // Counted from 1, for the failure trace.
    int headerLine = 0;
};

// Strips the «» markers, recording the range between them (columns in code points, a tab advancing
// to the next multiple of four, as the lexer counts outside the IDE).
void stripMarkers(ErrorProgram& p, const std::string& marked) {
    // Worked example: in "\t\t变量 甲 = «没有»" the two tabs bring the column to 8 and the seven code
    // points before the marker bring it to 15, so the recorded range runs from 15 to 17.
    uint32_t line = 0, column = 0;
    for (size_t i = 0; i < marked.size();) {
        // Each marker is two bytes in UTF-8. It is neither copied nor counted, so the positions
        // are those of the text the compiler gets.
        if (marked.compare(i, 2, "\xC2\xAB") == 0) {  // «
            p.range.start = {line, column, 0};
            i += 2;
            continue;
        }
        if (marked.compare(i, 2, "\xC2\xBB") == 0) {  // »
            p.range.end = {line, column, 0};
            i += 2;
            continue;
        }
        unsigned char c = marked[i];
        // The lead byte gives the length of the code point, so a character such as 变 is copied
        // whole, as three bytes, and counts as one column.
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        p.text.append(marked, i, len);
        if (c == '\n') {
            ++line;
            column = 0;
        } else if (c == '\t') {
            // From columns 0 to 3 a tab leads to 4, and from 4 to 8.
            column = (column / 4 + 1) * 4;
        } else {
            ++column;
        }
        i += len;
    }
}

// Reads the fixture line by line: a "#### " header opens a program, "#! message: " and "#!
// version: " lines set its expectations, and the other lines are its source. Lines before the
// first header are skipped. The body is gathered apart and goes through stripMarkers once the next
// header or the end of the file closes the program.
std::vector<ErrorProgram> readErrorPrograms() {
    std::istringstream in(readText(fs::path(VOXC_FIXTURES_DIR) / "attr" / "errors.vxt"));
    std::vector<ErrorProgram> out;
    std::string line, body;
    int number = 0;
    auto flush = [&]() {
        if (out.empty()) return;
        // Blank lines that separate programs in the fixture are cut down to one final newline: a
        // body "a\n\n\n" becomes "a\n". The size check leaves a body of a single newline alone.
        while (!body.empty() && body.back() == '\n' && body.size() > 1 && body[body.size() - 2] == '\n')
            body.pop_back();
        stripMarkers(out.back(), body);
        body.clear();
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("#### ", 0) == 0) {
            // Has to come before the new entry is added, because flush writes the finished body to
            // out.back().
            flush();
            ErrorProgram p;
            p.key = line.substr(5);
            p.headerLine = number;
            out.push_back(p);
            continue;
        }
        if (out.empty()) continue;
        if (line.rfind("#! message: ", 0) == 0) {
            out.back().message = line.substr(12);
        } else if (line.rfind("#! version: ", 0) == 0) {
            out.back().version = std::stoi(line.substr(12));
        } else {
            body += line + "\n";
        }
    }
    // The last program has no header after it to close it.
    flush();
    return out;
}

// OptionsSetter is a plain function pointer, so the lambda cannot capture the version; it reads
// the static instead, which is set anew before each compilation. Version 0 passes no setter and
// leaves the default in place.
Compiled compileWithVersion(const std::string& text, int version) {
    static int v;
    v = version;
    OptionsSetter set = [](Options& o) { o.sourceVersion = SourceVersion(v); };
    return compileText(text, version ? set : nullptr);
}

TEST(AttrErrors, EachProgramReportsExactlyItsDiagnosticAtItsRange) {
    auto programs = readErrorPrograms();
    // An unreadable or shortened fixture would give the loop little or nothing to check, so the
    // size is asserted first.
    ASSERT_GT(programs.size(), 80u);
    for (auto& p : programs) {
        SCOPED_TRACE("errors.vxt:" + std::to_string(p.headerLine) + " " + p.key);
        auto compiled = compileWithVersion(p.text, p.version);
        auto own = compiled.own();
        if (p.key == "-") {
            EXPECT_TRUE(own.empty()) << compiled.listing(own);
            continue;
        }
        // A mismatch ends the whole test here, not just this program, which keeps the own[0] below
        // within bounds.
        ASSERT_EQ(own.size(), 1u) << compiled.listing(own);
        EXPECT_EQ(own[0].key, p.key) << compiled.listing(own);
        EXPECT_EQ(own[0].range, p.range) << compiled.listing(own) << "expected " << p.range.start.line << ":"
                                         << p.range.start.column << "-" << p.range.end.line << ":"
                                         << p.range.end.column;
        if (!p.message.empty()) EXPECT_EQ(own[0].message, p.message);
    }
}

// The IDE compares types with its own comparators and counts a tab as one column; the findings are
// the same.
TEST(AttrErrors, IdeModeReportsTheSameDiagnostics) {
    for (auto& p : readErrorPrograms()) {
        // Clean programs have no finding to compare, and the setter below turns on the IDE mode
        // without choosing a source version, so programs that need one are passed over.
        if (p.key == "-" || p.version) continue;
        SCOPED_TRACE("errors.vxt:" + std::to_string(p.headerLine) + " " + p.key);
        auto compiled = compileText(p.text, [](Options& o) { o.ideMode = true; });
        auto own = compiled.own();
        ASSERT_EQ(own.size(), 1u) << compiled.listing(own);
        EXPECT_EQ(own[0].key, p.key);
        // Just the line is compared, because the columns differ: code that follows two tabs starts
        // at column 8 in the batch compiler and at column 2 here.
        EXPECT_EQ(own[0].range.start.line, p.range.start.line);
    }
}

// Each lint switch silences its warning and nothing else.
TEST(AttrErrors, LintSwitchesSilenceTheirWarnings) {
    // Maps the key of a diagnostic to the name that lintDisable takes for it; the two are spelled
    // differently.
    const std::map<std::string, std::string> switches = {{"attr.var.decl.shadowed", "var.shadowed"},
                                                         {"attr.foreach.source.destruct.enabled", "for-each.destruct"},
                                                         {"attr.implicit.type-cast.unsafe", "auto.type-cast"},
                                                         {"attr.symbol.member.static", "object.access-static"},
                                                         {"attr.method.return.missed", "method.return"}};
    int checked = 0;
    for (auto& p : readErrorPrograms()) {
        auto it = switches.find(p.key);
        if (it == switches.end()) continue;
        SCOPED_TRACE(p.key);
        // Static for the same reason as in compileWithVersion: the setter is a lambda that cannot
        // capture.
        static std::string off;
        off = it->second;
        auto compiled = compileText(p.text, [](Options& o) { o.lintDisable.insert(off); });
        // The table test shows that such a program reports exactly one diagnostic by default, so
        // an empty list means that the switch took it away and that nothing came in its place.
        EXPECT_TRUE(compiled.own().empty()) << compiled.listing(compiled.own());
        ++checked;
    }
    // Keeps the test from passing when the table has hardly any programs for these keys.
    EXPECT_GE(checked, 3);
}

// Every attribution key of the catalogue has a program, except the few that belong to other stages
// and the super-class check, which needs a library without a default base class (tested below).
TEST(AttrErrors, TableCoversEveryAttributionKey) {
    std::set<std::string> covered;
    // The "-" of the clean programs lands in the set too, without effect, since the keys looked up
    // below begin with "attr." or "enter.".
    for (auto& p : readErrorPrograms()) covered.insert(p.key);
    // Exempt from the check. A new attribution key in the catalogue fails the test until it has a
    // program in the table or an entry here.
    const std::set<std::string> elsewhere = {"attr.identifier.super.invalid", "attr.method-invoke.arg.null",
                                             "attr.new-class.forbid.new",     "attr.multi-expr.invalid",
                                             "attr.multi-expr.unsupported",   "attr.android.component-var.context"};
    // The catalogue is read as plain text with one "key=message" to a line; what stands before the
    // first equals sign, less trailing spaces, is the key.
    std::istringstream in{std::string(catalogueResource())};
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("attr.", 0) != 0) continue;
        std::string key = line.substr(0, line.find('='));
        while (!key.empty() && key.back() == ' ') key.pop_back();
        if (elsewhere.count(key)) continue;
        EXPECT_TRUE(covered.count(key)) << key;
    }
    // Class names in bodies report the enter phase's keys.
    for (auto* key : {"enter.class.name.not-found", "enter.class.name.ambiguous", "enter.template.not-template-class",
                      "enter.type.typevar.cannot.be.class"})
        EXPECT_TRUE(covered.count(key)) << key;
}

// A qualified class name in a body whose package does not exist names both the package and the class.
TEST(AttrErrors, UnknownPackageOfAQualifiedNameInABody) {
    // The columns below follow from the line "\t\t变量 乙 : 没有.这个类": two tabs reach 8, 没有 begins
    // seven characters later at 15, and its two characters and the dot put 这个类 at 18.
    auto c = compileText("包名 测试\n类 样例\n\t方法 试()\n\t\t变量 乙 : 没有.这个类\n\t结束 方法\n结束 类\n");
    auto own = c.own();
    ASSERT_EQ(own.size(), 2u) << c.listing(own);
    EXPECT_EQ(own[0].key, "enter.package.name.not-found");
    EXPECT_EQ(own[0].message, "找不到包名\"没有\"");
    EXPECT_EQ(own[0].range.start.column, 15u);
    EXPECT_EQ(own[1].key, "enter.class.name.not-found");
    EXPECT_EQ(own[1].range.start.column, 18u);
}

// Whatever is built on a name that names nothing is erroneous too: its member, a call on that, the
// value stored in a typed variable, an operator, a variable holding it and the statements that use it
// report nothing more. Each program reports the one unknown name, in the batch compiler and the IDE.
TEST(AttrErrors, AChainOfFailuresReportsOnlyTheFirst) {
    // Wraps statements, already indented by two tabs and closed by newlines, in a method of the
    // class. The last case brings its own method instead, as it needs a return type.
    auto inMethod = [](const std::string& body) { return "\t方法 试()\n" + body + "\t结束 方法\n"; };
    // Each case: the members of the class 样例 that follow its helpers.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"the name", inMethod("\t\t变量 甲 = «没有»\n")},
        {"its member", inMethod("\t\t变量 甲 = «没有».成员\n")},
        {"a call on that", inMethod("\t\t«没有».成员.做()\n")},
        {"stored in a typed variable", inMethod("\t\t变量 甲 : 整数 = «没有».成员.做()\n")},
        {"assigned to a typed variable", inMethod("\t\t变量 甲 : 文本\n\t\t甲 = «没有».成员.做()\n")},
        {"an operator with it", inMethod("\t\t变量 甲 = «没有».成员.做() + 1\n")},
        {"all of it at once", inMethod("\t\t变量 甲 : 逻辑型 = -(«没有».成员.做()[0] 为 整数) * 2 > 1 且 真\n")},
        {"a variable of it, used later",
         inMethod("\t\t变量 甲 = «没有»\n\t\t变量 乙 : 整数 = 甲.长度 + 甲\n\t\t甲 = 乙\n\t\t加(甲, 甲)\n")},
        {"a condition", inMethod("\t\t如果 «没有» + 1 则\n\t\t结束 如果\n")},
        {"the bounds of a counting loop", inMethod("\t\t循环(i, «没有», 10)\n\t\t结束 循环\n")},
        {"a loop over it", inMethod("\t\t循环(«没有» -> 项)\n\t\t\t变量 乙 : 整数 = 项 + 1\n\t\t结束 循环\n")},
        {"a selector", inMethod("\t\t假如 «没有»\n\t\t\t是 1\n\t\t结束 假如\n")},
        {"an element", inMethod("\t\t变量 甲 = {«没有»}[0] + 1\n")},
        {"an index", inMethod("\t\t变量 甲 = {1}[«没有».成员] + 1\n")},
        {"an argument", inMethod("\t\t加(«没有», 1)\n")},
        {"the argument of a call that supplies one", inMethod("\t\t画(«没有»)\n")},
        {"a returned value", "\t方法 值() : 整数\n\t\t返回 «没有» * 2\n\t结束 方法\n"},
    };
    // 加 takes two integers, and 画 a 笔 and an integer. The case 画(«没有») passes one argument where
    // two are declared, so attribution meets the unknown name while it also has a missing argument
    // to supply.
    const std::string helpers =
        "包名 测试\n类 笔\n结束 类\n类 样例\n\t方法 加(甲 : 整数, 乙 : 整数)\n\t结束 方法\n"
        "\t方法 画(甲 : 笔, 乙 : 整数)\n\t结束 方法\n";
    for (const auto& [title, members] : cases) {
        SCOPED_TRACE(title);
        ErrorProgram p;
        // The markers are stripped from the assembled source, not from the case alone, so the
        // recorded range already counts the lines of the helpers.
        stripMarkers(p, helpers + members + "结束 类\n");
        // The null setter runs the batch compiler, the second one the IDE mode.
        for (OptionsSetter mode : {OptionsSetter(nullptr), OptionsSetter([](Options& o) { o.ideMode = true; })}) {
            auto compiled = compileText(p.text, mode);
            auto own = compiled.own();
            ASSERT_EQ(own.size(), 1u) << compiled.listing(own);
            EXPECT_EQ(own[0].key, "attr.symbol.any.not-found");
            EXPECT_EQ(own[0].range.start.line, p.range.start.line);
            // The full range is compared in batch mode alone, because stripMarkers counts tabs the
            // way that mode does.
            if (!mode) EXPECT_EQ(own[0].range, p.range) << compiled.listing(own);
        }
    }
}

// A template instance's class tree, the enter phase's copy of its template's, is attributed: its bodies
// refer to the instance's own members, a for-each over it refers to the iterator methods it calls, and
// an error of the template's body is reported once, not again for every instance.
TEST(AttrTemplates, InstanceBodiesAreAttributedAndReportNothingTwice) {
    auto c = compileText(
        "包名 测试\n类 盒子<内容类型>\n\t变量 内容 : 内容类型?\n\t方法 取() : 内容类型\n\t\t返回 内容\n\t结束 方法\n"
        "\t方法 坏()\n\t\t调试输出(没有这个)\n\t结束 方法\n结束 类\n"
        "类 用户\n\t变量 甲 : 盒子<文本>\n\t变量 乙 : 盒子<整数>\n"
        "\t方法 走(名字们 : 列表<文本>)\n\t\t循环(名字们 -> 名字)\n\t\t结束 循环\n\t结束 方法\n结束 类\n");
    auto own = c.own();
    ASSERT_EQ(own.size(), 1u) << c.listing(own);
    EXPECT_EQ(own[0].range.start.line, 7u);
    auto symbols = SymbolTable::instance(c.context);
    auto names = NameTable::instance(c.context);
    // Yields null for a null class or an unknown name, and the first symbol when several share the
    // name.
    auto member = [&](const std::shared_ptr<ClassSymbol>& cls, const char* name) {
        auto found = cls ? cls->members->symbolsByName(names->intern(name)) : std::vector<SymbolPtr>{};
        return found.empty() ? nullptr : found[0];
    };
    for (const char* instance : {"测试.盒子<文本>", "测试.盒子<整数>"}) {
        SCOPED_TRACE(instance);
        auto cls = symbols->findClassByFullName(instance);
        ASSERT_NE(cls, nullptr);
        // Finding the instance in the symbol table shows no more than that it was entered; the
        // state shows that attribution reached it as well.
        EXPECT_EQ(cls->state, STATE_ATTRIBUTED);
        auto get = symbolAs<MethodSymbol>(member(cls, "取"));
        ASSERT_NE(get, nullptr);
        // 内容 is looked up in the instance, so a reference to the template's member of the same
        // name would not satisfy this.
        EXPECT_TRUE(get->references.contains(member(cls, "内容")));
    }
    // The source of 走 names none of these methods. The loop over 名字们 needs them to get an
    // iterator, to ask for a further element and to fetch it, and attribution enters them among
    // the references of 走 as if they had been called by name.
    auto list = symbols->findClassByFullName("岚枢.基本.列表<文本>");
    auto walk = symbolAs<MethodSymbol>(member(symbols->findClassByFullName("测试.用户"), "走"));
    ASSERT_NE(walk, nullptr);
    auto getIterator = member(list, "取遍历器");
    ASSERT_NE(getIterator, nullptr);
    EXPECT_TRUE(walk->references.contains(getIterator));
    // The iterator's class is taken from the type of 取遍历器, so the two lookups below are made in
    // the class that the loop really works with.
    auto iterator = classOf(getIterator->type);
    EXPECT_TRUE(walk->references.contains(member(iterator, "还有下一个")));
    EXPECT_TRUE(walk->references.contains(member(iterator, "下一个")));
}

// ---- the expression-typing fixture ------------------------------------------------------------------

class VariableCollector : public TreeWalker<int> {
public:
    // Files a declaration under its start line, then hands over to the base class to go on with
    // the walk. A later declaration on the same line replaces an earlier one, so a line of the
    // fixture has room for one checked variable.
    void visitVariable(const std::shared_ptr<VariableTree>& t, int p) override {
        byLine[t->start.line] = t;
        TreeWalker<int>::visitVariable(t, p);
    }
    std::map<uint32_t, std::shared_ptr<VariableTree>> byLine;
};

// The expectations sit in the fixture itself: on a line that holds 变量, the text after "//:" names
// the type of the initializer. The fixture must first compile without diagnostics; then the
// collector walks the tree to index the declarations by line, and a pass over the text looks up
// the declaration for each expectation.
TEST(AttrTyping, ExpressionTypesOfTheTypingFixture) {
    std::string text = readText(fs::path(VOXC_FIXTURES_DIR) / "attr" / "typing.vx");
    auto compiled = compileProject({{"file:///测试/类型.vx", text}});
    auto own = compiled.own();
    EXPECT_TRUE(own.empty()) << compiled.listing(own);
    ASSERT_EQ(compiled.units.size(), 1u);
    VariableCollector collector;
    collector.visitTree(compiled.units[0], 0);
    std::istringstream in(text);
    std::string line;
    int checked = 0;
    // Counts from 0 like the positions in the tree; the trace adds 1 to match an editor's
    // numbering.
    for (uint32_t number = 0; std::getline(in, line); ++number) {
        auto at = line.find("//:");
        if (at == std::string::npos || line.find("变量") == std::string::npos) continue;
        // The 3 steps over "//:". Leading spaces are dropped, and the rest up to the end of the
        // line has to equal the type's name, so nothing may follow it there.
        std::string expected = line.substr(at + 3);
        while (!expected.empty() && expected.front() == ' ') expected.erase(0, 1);
        SCOPED_TRACE("typing.vx:" + std::to_string(number + 1) + " " + line);
        auto it = collector.byLine.find(number);
        ASSERT_NE(it, collector.byLine.end());
        ASSERT_TRUE(it->second->init);
        ASSERT_TRUE(it->second->init->type);
        // The type compared is that of the initializer expression, not of the variable, whose
        // declared type may differ from it where a conversion applies.
        EXPECT_EQ(typeName(it->second->init->type), expected);
        ++checked;
    }
    // A fixture that lost its "//:" marks would otherwise pass with nothing compared.
    EXPECT_GT(checked, 40);
}

// ---- records left for lowering and symbols completed ---------------------------------------------

std::shared_ptr<ClassSymbol> classNamed(const Compiled& c, const std::string& fullName) {
    // Takes the qualified name with the package, as in "测试.画板", and looks it up in the symbol
    // table of c's own context. Symbols of two compilations must not be mixed, since each has a
    // context of its own.
    return SymbolTable::instance(c.context)->findClassByFullName(std::string_view(fullName));
}

// Passes a null class through as null, so the result of a failed classNamed can be handed straight
// on. When several members share a name, the first in the order of the scope is returned.
SymbolPtr memberNamed(const std::shared_ptr<ClassSymbol>& cls, const std::string& name) {
    if (!cls) return nullptr;
    for (auto& m : cls->members->symbols())
        if (m->nameText() == name) return m;
    return nullptr;
}

// The body of the first member, a method, of the unit's class definition number `definition`.
std::shared_ptr<BlockTree> firstMethodBody(const Compiled& c, size_t definition) {
    // Definitions are counted from 0 in source order, and at() throws when there is none. The
    // first member has to be a method with a body, so a test class that starts with a field does
    // not fit here.
    auto cls = treeAs<ClassTree>(c.units.at(0)->definitions.at(definition));
    return treeAs<MethodTree>(cls->members.at(0))->body;
}

// The expression statements of a method's body, in order.
std::vector<ExprPtr> statementsOf(const Compiled& c, const std::string& className, const std::string& method) {
    // Looks at the top level of the body alone: declarations are left out and nested blocks are
    // not entered, so an index into the result counts expression statements, not source
    // statements. An unknown class or method gives an empty list, and overloads of one name are
    // joined in source order.
    std::vector<ExprPtr> out;
    for (auto& d : c.units.at(0)->definitions) {
        auto cls = treeAs<ClassTree>(d);
        if (!cls || cls->name->name->getString() != className) continue;
        for (auto& m : cls->members) {
            auto mt = treeAs<MethodTree>(m);
            if (!mt || mt->name->name->getString() != method || !mt->body) continue;
            for (auto& st : mt->body->statements)
                if (auto es = treeAs<ExpressionStatementTree>(st)) out.push_back(es->expression);
        }
    }
    return out;
}

// Apart from the last, each call in 试 leaves out something. Attribution fills the gap from the
// object itself, from a field of the fitting type or from the default of the parameter, and the
// record of the invocation tells which, with one entry for each parameter.
TEST(AttrRecords, DefaultsAndAutomaticArgumentsOfInvocations) {
    auto c = compileText(R"(包名 测试
类 笔
结束 类
类 画板
	变量 主笔 : 笔
	方法 描(甲 : 画板, 乙 : 整数)
	结束 方法
	方法 画(甲 : 笔, 乙 : 整数)
	结束 方法
	方法 写(甲 : 整数, 乙 : 笔)
	结束 方法
	方法 加(甲 : 整数 = 1, 乙 : 整数 = 2)
	结束 方法
	方法 试()
		描(3)
		画(3)
		写(4)
		加()
		加(, 5)
		加(7)
		画(主笔, 1)
	结束 方法
结束 类
)");
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    auto calls = statementsOf(c, "画板", "试");
    ASSERT_EQ(calls.size(), 7u);
    auto cls = classNamed(c, "测试.画板");
    auto pen = memberNamed(cls, "主笔");
    auto records = [&](size_t i) {
        // The cast is unchecked, so each expression statement of 试 has to be a method call. A call
        // without a record gives an empty list.
        auto r = std::static_pointer_cast<MethodInvokeTree>(calls[i])->conversions;
        std::vector<std::pair<int, SymbolPtr>> out;
        if (r)
            for (auto& a : r->arguments) out.push_back({a.kind, a.symbol});
        return out;
    };
    using R = std::vector<std::pair<int, SymbolPtr>>;
    // 描(3) lacks its 画板, which the object supplies as its this variable; the 3 goes to the second
    // parameter and needs no conversion.
    EXPECT_EQ(records(0), (R{{ARGUMENT_FIRST_AUTO, cls->thisVariable}, {CONVERSION_NONE, nullptr}}));
    // 画(3) lacks a 笔. The object is none, but its field 主笔 is, so the record names that field.
    EXPECT_EQ(records(1), (R{{ARGUMENT_FIRST_AUTO, pen}, {CONVERSION_NONE, nullptr}}));
    // In 写 the 笔 is the last parameter, so the same field is recorded under the other kind and the
    // entries change places.
    EXPECT_EQ(records(2), (R{{CONVERSION_NONE, nullptr}, {ARGUMENT_LAST_AUTO, pen}}));
    EXPECT_EQ(records(3), (R{{ARGUMENT_DEFAULT, nullptr}, {ARGUMENT_DEFAULT, nullptr}}));
    // 加(, 5) leaves the first place empty and 加(7) the second. The entry for a default carries no
    // symbol.
    EXPECT_EQ(records(4), (R{{ARGUMENT_DEFAULT, nullptr}, {CONVERSION_NONE, nullptr}}));
    EXPECT_EQ(records(5), (R{{CONVERSION_NONE, nullptr}, {ARGUMENT_DEFAULT, nullptr}}));
    // With both arguments written out and of the declared types there is nothing to record.
    EXPECT_TRUE(records(6).empty());
}

TEST(AttrRecords, ConversionsWritersOperatorsAndReferences) {
    auto c = compileText(R"(包名 测试
类 动物
结束 类
类 狗 : 动物
结束 类
类 点
	@运算符重载
	方法 +(另一个 : 点) : 点
		返回 另一个
	结束 方法
结束 类
类 账本
	属性写 余额(新值 : 长整数)
	结束 属性
结束 类
类 样例
	变量 账 : 账本
	变量 甲点 : 点
	变量 数 : 长整数
	方法 试(甲 : 动物)
		变量 乙 : 狗 = 甲
		账.余额 = 5
		甲点 = 甲点 + 甲点
		数 = 1
	结束 方法
结束 类
)");
    auto own = c.own();
    // The initializer of 乙 narrows 动物 to 狗 without a cast. That is reported but does not stop
    // attribution, so the records of the later statements can still be examined.
    ASSERT_EQ(own.size(), 1u) << c.listing(own);
    EXPECT_EQ(own[0].key, "attr.implicit.type-cast.unsafe");
    auto cls = classNamed(c, "测试.样例");
    auto method = symbolAs<MethodSymbol>(memberNamed(cls, "试"));
    ASSERT_TRUE(method);
    auto stmts = statementsOf(c, "样例", "试");
    // The declaration of 乙 is no expression statement, so index 0 is the assignment to 账.余额, index
    // 1 the one with the addition and index 2 the one to 数.
    ASSERT_EQ(stmts.size(), 3u);
    auto writer = std::static_pointer_cast<AssignTree>(stmts[0])->record;
    ASSERT_TRUE(writer);
    // 账本 declares 余额 with a 属性写 and nothing else, so the member found by that name is the writer.
    EXPECT_EQ(writer->writer, memberNamed(classNamed(c, "测试.账本"), "余额"));
    auto plus = std::static_pointer_cast<BinaryTree>(std::static_pointer_cast<AssignTree>(stmts[1])->value);
    // The overloaded operator is a method whose name is the operator itself. Its return type
    // becomes the type of the whole expression.
    EXPECT_EQ(plus->operatorMethod, memberNamed(classNamed(c, "测试.点"), "+"));
    EXPECT_EQ(typeName(plus->type), "点");
    // A widening assignment needs no record.
    EXPECT_FALSE(std::static_pointer_cast<AssignTree>(stmts[2])->record);
    // The method's references hold what its body named.
    for (auto* n : {"账", "甲点", "数"}) EXPECT_TRUE(method->references.contains(memberNamed(cls, n))) << n;
    // The operator method belongs to 点 and is called through a sign, not by its name in a call,
    // yet it counts as a reference like the fields above.
    EXPECT_TRUE(method->references.contains(plus->operatorMethod));
}

TEST(AttrRecords, DowncastOfAnInitializerIsRecorded) {
    auto c = compileText(
        "包名 测试\n类 动物\n结束 类\n类 狗 : 动物\n结束 类\n类 样例\n\t方法 试(甲 : 动物)\n\t\t变量 乙 : 狗 = "
        "甲\n\t结束 方法\n结束 类\n");
    // Definitions 0 and 1 are 动物 and 狗, so 2 is 样例.
    auto cls = treeAs<ClassTree>(c.units.at(0)->definitions.at(2));
    auto method = treeAs<MethodTree>(cls->members.at(0));
    auto var = treeAs<VariableTree>(method->body->statements.at(0));
    auto conv = var->conversion;
    ASSERT_TRUE(conv);
    EXPECT_EQ(conv->kind, CONVERSION_DOWNCAST);
    // The record holds the type to cast to, which is that of the variable and not that of the
    // initializer.
    EXPECT_EQ(conv->type, classNamed(c, "测试.狗")->type);
}

// The three conversions that call or stand for something: the source's implicit-conversion method,
// the target's "=" method for a multi-expression, and a class standing for its required value type.
TEST(AttrRecords, MethodConstructAndWrapConversions) {
    auto c = compileText(R"(包名 测试
类 米
	@隐式操作("cast")
	方法 到小数() : 小数
		返回 1.0
	结束 方法
结束 类
@需求值类型(整数)
类 编号
结束 类
类 点
	@静态
	@运算符重载
	方法 =(甲 : 整数, 乙 : 整数) : 点
		返回 空
	结束 方法
结束 类
类 样例
	方法 试(长度 : 米)
		变量 甲 : 小数 = 长度
		变量 乙 : 编号 = 5
		变量 丙 : 点 = (1, 2)
		变量 丁 : 长整数 = 2
		甲 = 长度
	结束 方法
结束 类
)");
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    // Definition 3 is 样例, after 米, 编号 and 点. Statements 0 to 3 of its method are declarations, and
    // statement 4 is the assignment.
    auto body = firstMethodBody(c, 3);
    auto conversion = [&](size_t i) { return treeAs<VariableTree>(body->statements.at(i))->conversion; };
    auto meter = classNamed(c, "测试.米"), number = classNamed(c, "测试.编号"), point = classNamed(c, "测试.点");
    // Asserted before use, because a declaration that needs no conversion has a null record, as
    // statement 3 shows.
    ASSERT_TRUE(conversion(0) && conversion(1) && conversion(2));
    // What the symbol means depends on the kind. 到小数 belongs to the source type 米; 编号 is the
    // target class itself, which accepts the 5 because it requires 整数; "=" belongs to the target
    // class 点 and takes the two integers of (1, 2) as its arguments.
    EXPECT_EQ(conversion(0)->kind, CONVERSION_METHOD);
    EXPECT_EQ(conversion(0)->symbol, memberNamed(meter, "到小数"));
    EXPECT_EQ(conversion(1)->kind, CONVERSION_WRAP);
    EXPECT_EQ(conversion(1)->symbol, number);
    EXPECT_EQ(conversion(2)->kind, CONVERSION_CONSTRUCT);
    EXPECT_EQ(conversion(2)->symbol, memberNamed(point, "="));
    EXPECT_FALSE(conversion(3));  // widening needs none
    auto assign = treeAs<AssignTree>(treeAs<ExpressionStatementTree>(body->statements.at(4))->expression);
    auto record = assign->record;
    ASSERT_TRUE(record);
    // An assignment keeps its conversion inside its record, next to the writer. 甲 is a plain local
    // variable, so the record exists for the sake of the conversion and its writer stays null.
    EXPECT_EQ(record->conversion.kind, CONVERSION_METHOD);
    EXPECT_FALSE(record->writer);
}

TEST(AttrDeclarations, EventHandlersAreLinkedToTheirDeclarationAndSource) {
    auto c = compileText(R"(包名 测试
类 按钮
	定义事件 被单击(次数 : 整数)
结束 类
类 窗
	变量 钮 : 按钮
	事件 钮 : 被单击(次数 : 整数)
	结束 事件
	方法 试()
		变量 计数 = 0
		事件 钮 : 被单击(次数 : 整数)
			变量 甲 = 计数 + 次数
		结束 事件
	结束 方法
结束 类
)");
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    auto window = classNamed(c, "测试.窗");
    // The handler is a member of 窗 under a composed name: the source 钮, a dollar sign and the
    // event 被单击.
    auto handler = symbolAs<EventSymbol>(memberNamed(window, "钮$被单击"));
    ASSERT_TRUE(handler);
    // The two links lead to different classes: the declaration is the 定义事件 in 按钮, the class of the
    // field, while the source is the field 钮 in 窗.
    EXPECT_EQ(handler->eventDeclaration, memberNamed(classNamed(c, "测试.按钮"), "被单击"));
    EXPECT_EQ(handler->eventSource, memberNamed(window, "钮"));
    // The handler inside the method captures the method's local.
    auto cls = treeAs<ClassTree>(c.units.at(0)->definitions.at(1));
    // Members 0 and 1 are the field and the outer handler. Within the method, statement 0 declares
    // 计数 and statement 1 is the inner handler.
    auto method = treeAs<MethodTree>(cls->members.at(2));
    auto inner = symbolAs<EventSymbol>(treeAs<EventTree>(method->body->statements.at(1))->symbol);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->eventDeclaration, handler->eventDeclaration);
    // 次数 is the handler's own parameter and 甲 its own local, which leaves 计数 as the one variable
    // taken from the enclosing method.
    ASSERT_EQ(inner->capturedLocals.size(), 1u);
    EXPECT_EQ(inner->capturedLocals[0]->nameText(), "计数");
}

// No declaration of i precedes the first loop, so that loop declares it; j exists already, so the
// second loop reuses it. The step of -1 makes the first loop run from 10 down to 1, while the
// second gives no step and counts up.
TEST(AttrDeclarations, CountingLoopsDeclareTheirVariableAndCountDown) {
    auto c = compileText(R"(包名 测试
类 样例
	方法 试()
		变量 j = 0
		循环(i, 10, 1, -1)
		结束 循环
		循环(j, 1, 10)
		结束 循环
	结束 方法
结束 类
)");
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    auto body = firstMethodBody(c, 0);
    auto down = treeAs<ForLoopTree>(body->statements.at(1)), up = treeAs<ForLoopTree>(body->statements.at(2));
    // These answers come from the attributor, asked with the loop's tree node, so it has to be the
    // instance of the context that compiled these trees.
    auto attributor = Attributor::instance(c.context);
    EXPECT_TRUE(attributor->declaresOwnVariable(down.get()));
    EXPECT_TRUE(attributor->countsDown(down.get()));
    EXPECT_FALSE(attributor->declaresOwnVariable(up.get()));
    EXPECT_FALSE(attributor->countsDown(up.get()));
    EXPECT_EQ(typeName(down->variable->type), "整数");
}

TEST(AttrDeclarations, AssignedNamesBecomeMembersInOldSourceVersions) {
    const char* text = "包名 测试\n类 样例\n\t方法 试()\n\t\t新成员 = 1L\n\t结束 方法\n结束 类\n";
    // Under version 4.6 an assignment to an unknown name declares a member of the class. Its type
    // comes from the value, so 1L makes it 长整数, and it is marked as nullable.
    auto old = compileText(text, [](Options& o) { o.sourceVersion = SourceVersion::VERSION_4_6; });
    ASSERT_TRUE(old.own().empty()) << old.listing(old.own());
    auto member = symbolAs<VarSymbol>(memberNamed(classNamed(old, "测试.样例"), "新成员"));
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->hasFlag(FLAG_NULLABLE_MARK));
    EXPECT_EQ(typeName(member->type), "长整数");
    auto cls = treeAs<ClassTree>(old.units.at(0)->definitions.at(0));
    // The tree grows along with the scope: a variable declaration is appended after the method,
    // and its symbol is the very one found in the class. Code that walks the members therefore
    // meets a declaration that the source does not contain.
    ASSERT_EQ(cls->members.size(), 2u);
    EXPECT_EQ(treeAs<VariableTree>(cls->members.back())->symbol, member);
    // Under the default version the same text reports the unknown name instead.
    auto current = compileText(text);
    ASSERT_EQ(current.own().size(), 1u);
    EXPECT_EQ(current.own()[0].key, "attr.symbol.any.not-found");
}

TEST(AttrNames, SuperObjectNeedsASuperClassOrADefaultBase) {
    const char* text = "包名 测试\n类 样例\n\t方法 试()\n\t\t变量 甲 = 父对象\n\t结束 方法\n结束 类\n";
    // Puts together the library without 对象.vx by hand and passes false for withLibrary, since
    // compileProject would otherwise add the full library. The library files count as project
    // files here, but own() goes by the URI and still leaves their diagnostics out.
    std::vector<FileText> files;
    for (auto& f : stdlibFiles())
        if (f.uri.find("/对象.vx") == std::string::npos) files.push_back(f);
    files.push_back({"file:///测试/程序.vx", text});
    auto bare = compileProject(files, nullptr, false);
    auto own = bare.own();
    ASSERT_EQ(own.size(), 1u) << bare.listing(own);
    EXPECT_EQ(own[0].key, "attr.identifier.super.invalid");
    EXPECT_EQ(own[0].range.start.column, 15u);  // two tabs of four columns, then "变量 甲 = "
    // The default base class is declared by an annotation.
    auto withBase = compileText(text);
    // 样例 names no super class in either run; with the full library it has the default base class,
    // and 父对象 then has something to refer to.
    ASSERT_TRUE(withBase.own().empty()) << withBase.listing(withBase.own());
}

// Arguments of annotations no processor has taken are attributed with the declaration; they may
// name a method. Taken ones are left alone.
TEST(AttrNames, UnprocessedAnnotationArgumentsAreAttributed) {
    auto c = compileText(R"(包名 测试
@未登记("类上", 标记)
类 样例
	@未登记(刷新, 次数)
	@输出名("count")
	变量 次数 : 整数 = 0
	方法 刷新()
	结束 方法
	方法 标记()
	结束 方法
结束 类
)");
    auto own = c.own();
    ASSERT_EQ(own.size(), 1u) << c.listing(own);  // the unknown name, reported once
    EXPECT_EQ(own[0].key, "annotation.process.name.not-found");
    auto cls = classNamed(c, "测试.样例");
    auto tree = treeAs<ClassTree>(c.units.at(0)->definitions.at(0));
    auto onClass = tree->annotations.at(0)->arguments;
    // The literal gets its type like an ordinary expression, while the bare name beside it
    // resolves to the method 标记 itself, without a call.
    EXPECT_EQ(typeName(onClass.at(0)->type), "文本");
    EXPECT_EQ(treeAs<IdentifierTree>(onClass.at(1))->symbol, memberNamed(cls, "标记"));
    auto var = treeAs<VariableTree>(tree->members.at(0));
    auto unknown = var->annotations.at(0)->arguments;
    // The same holds for an annotation on a field, whose arguments are resolved as names of the
    // class: 刷新 is a method declared further down, and 次数 is the field that the annotation stands
    // on.
    EXPECT_EQ(treeAs<IdentifierTree>(unknown.at(0))->symbol, memberNamed(cls, "刷新"));
    EXPECT_EQ(treeAs<IdentifierTree>(unknown.at(1))->symbol, memberNamed(cls, "次数"));
    EXPECT_EQ(typeName(unknown.at(1)->type), "整数");
    EXPECT_EQ(var->annotations.at(1)->arguments.at(0)->type, nullptr);  // 输出名 ran in the enter phase
}

// The platform's hook sees every variable declaration, fields, parameters and locals, once its type
// is known, with the declaration's environment; one hook serves one attribution run.
struct SeenVariable {
    // The method is the name of the enclosing method, empty for a field.
    std::string name, type, method;
    // Whether the variable tree in the environment is the declaration handed to the hook.
    bool sameTree;
};
// Kept at namespace scope because the compiler creates and owns the attributor, so the test holds
// no pointer to it. The test resets both variables before it compiles.
std::vector<SeenVariable> seenVariables;
int attributorsMade = 0;

class RecordingAttributor : public PlatformAttributor {
public:
    using PlatformAttributor::PlatformAttributor;
    // Notes the name of the type at the moment of the call, so a hook that ran before the type was
    // inferred would show up in the comparison. The checks on methodTree cover fields, which stand
    // outside a method.
    void attributeVariable(const std::shared_ptr<VariableTree>& t, const EnvNode& env) override {
        auto sym = symbolAs<VarSymbol>(t->symbol);
        std::string method = env.methodTree && env.methodTree->name ? env.methodTree->name->name->getString() : "";
        seenVariables.push_back({sym->nameText(), typeName(sym->type), method, env.variableTree == t});
    }
};
class RecordingStrategy : public PlatformStrategy {
public:
    // The count lets the test tell one attributor for the whole run from one for each file or
    // class.
    std::unique_ptr<PlatformAttributor> createAttributor(const ContextPtr& context) override {
        ++attributorsMade;
        return std::make_unique<RecordingAttributor>(context);
    }
};

TEST(AttrPlatform, HookSeesEveryVariableDeclaration) {
    seenVariables.clear();
    attributorsMade = 0;
    auto c = compileProject({{"file:///测试/程序.vx", R"(包名 测试
类 样例
	变量 甲 = 1
	方法 试(乙 : 文本)
		变量 丙 = 乙 + "!"
	结束 方法
结束 类
)"}},
                            nullptr, true, [](const ContextPtr& context) {
                                // Registered through the prepare callback, which runs after the
                                // context is set up and before parsing, so the strategy is in
                                // place when attribution asks for it. The callback is a function
                                // pointer and cannot capture, which is another reason why the
                                // results are kept outside the test.
                                context->put<PlatformStrategy>(std::make_shared<RecordingStrategy>());
                            });
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    EXPECT_EQ(attributorsMade, 1);
    std::vector<std::string> own;
    // The declarations of the library reach the hook as well, so those of the project are picked
    // out by name. The expected list holds as long as the library has no variable called 甲, 乙 or
    // 丙.
    for (auto& v : seenVariables) {
        EXPECT_TRUE(v.sameTree) << v.name;
        if (v.name == "甲" || v.name == "乙" || v.name == "丙") own.push_back(v.name + ":" + v.type + ":" + v.method);
    }
    // Each entry joins name, type and method. The last part is empty for the field 甲, and the type
    // of 丙 is the one inferred from joining a text with "!".
    EXPECT_EQ(own, (std::vector<std::string>{"甲:整数:", "乙:文本:试", "丙:文本:试"}));
    EXPECT_GT(seenVariables.size(), own.size());  // the library's variables too
}

// Lowering and the IDE providers ask the resolver and the checker directly, after attribution.
TEST(AttrComponents, ResolverAndCheckerServeOutsideAttribution) {
    auto c = compileText("包名 测试\n类 甲\n\t方法 走()\n\t结束 方法\n结束 类\n类 乙 : 甲\n结束 类\n");
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    auto names = NameTable::instance(c.context);
    auto symbols = SymbolTable::instance(c.context);
    auto base = symbols->findClassByFullName(std::string_view("测试.甲"));
    auto sub = symbols->findClassByFullName(std::string_view("测试.乙"));
    ASSERT_TRUE(base && sub);

    auto resolver = Resolver::instance(c.context);
    // 乙 declares no 走 of its own, so the lookup has to go on to its super class 甲, whose symbol is
    // returned as it is, with 甲 as its owner.
    auto walk = resolver->findMember(sub, names->intern("走"), Resolver::Filter::METHOD);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->getOwner(), base) << "found up the chain";
    EXPECT_FALSE(resolver->findMember(sub, names->intern("走"), Resolver::Filter::VARIABLE)) << "the filter holds";
    // Neither 乙 nor 甲 declares toText, and findMember stops at the end of the declared chain.
    // findInClass also takes in the default base class, so the two are not interchangeable.
    EXPECT_FALSE(resolver->findMember(sub, names->toText, Resolver::Filter::METHOD));
    EXPECT_TRUE(resolver->findInClass(sub, names->toText, Resolver::Filter::METHOD)) << "the default base class";

    auto checker = Checker::instance(c.context);
    // The target type comes first and the source second: an integer may go into a double and a 乙
    // into a variable of type 甲, but not the other way round.
    EXPECT_TRUE(checker->isAssignable(symbols->doubleClass->type, symbols->intClass->type));
    EXPECT_FALSE(checker->isAssignable(symbols->intClass->type, symbols->doubleClass->type));
    EXPECT_TRUE(checker->isAssignable(base->type, sub->type));
    EXPECT_FALSE(checker->isAssignable(sub->type, base->type));
}

// What a bare name and a member access mean, by their use: the symbol found, or the key attribution reports.
TEST(AttrComponents, ResolverAnswersWhatANameMeansOrWhyNothing) {
    // 列表 is declared here although the library has a class of that name too, which makes the bare
    // name ambiguous. 公共 carries @全局类, which lets the code in 甲 use its members by their bare
    // names.
    auto c = compileText(R"(包名 测试
@全局类
类 公共
	变量 全局数 : 整数
	方法 全局走()
	结束 方法
结束 类
类 列表
结束 类
类 甲
	变量 数 : 整数
	属性读 读数() : 整数
		返回 1
	结束 属性
	属性写 写数(新值 : 整数)
	结束 属性
	方法 走()
	结束 方法
结束 类
类 乙
结束 类
)");
    ASSERT_TRUE(c.own().empty()) << c.listing(c.own());
    auto names = NameTable::instance(c.context);
    auto resolver = Resolver::instance(c.context);
    auto a = classNamed(c, "测试.甲"), b = classNamed(c, "测试.乙"), common = classNamed(c, "测试.公共");
    ASSERT_TRUE(a && b && common);
    // A local of the method, which hides the member of the same name.
    auto scope = std::make_shared<MutableScope>();
    auto local = std::make_shared<VarSymbol>();
    local->name = names->intern("数");
    scope->add(local);

    using Use = Resolver::Use;
    using Found = Resolver::Found;
    // A row expects either a symbol or a failure key, and the other one stays null.
    struct Case {
        const char* name;
        Use use;
        Found found;
        SymbolPtr symbol;     // when found
        const char* failure;  // when not
    };
    const char* anyNotFound = "attr.symbol.any.not-found";
    // The use decides the outcome. 读数 has a reader and no writer, so it serves as a VALUE but not
    // as an ASSIGN_TARGET. 走 is a method and hence no value, but it can be called, referred to as
    // a code member or named by an annotation argument.
    const Case bare[] = {
        {"数", Use::VALUE, Found::LOCAL, local, nullptr},
        {"读数", Use::VALUE, Found::MEMBER, memberNamed(a, "读数"), nullptr},
        {"读数", Use::ASSIGN_TARGET, Found::NOTHING, nullptr, anyNotFound},
        {"写数", Use::ASSIGN_TARGET, Found::MEMBER, memberNamed(a, "写数"), nullptr},
        {"走", Use::VALUE, Found::NOTHING, nullptr, anyNotFound},
        {"走", Use::CODE_MEMBER, Found::MEMBER, memberNamed(a, "走"), nullptr},
        {"走", Use::CALLEE, Found::MEMBER, memberNamed(a, "走"), nullptr},
        {"走", Use::ANNOTATION_ARGUMENT, Found::ANY_MEMBER, memberNamed(a, "走"), nullptr},
        {"全局走", Use::CALLEE, Found::MEMBER, memberNamed(common, "全局走"), nullptr},
        {"全局数", Use::VALUE, Found::MEMBER, memberNamed(common, "全局数"), nullptr},
        {"乙", Use::VALUE, Found::CLASS, b, nullptr},
        {"列表", Use::VALUE, Found::NOTHING, nullptr, "enter.class.name.ambiguous"},
        {"不存在", Use::CALLEE, Found::NOTHING, nullptr, "attr.symbol.method.not-found"},
        {"不存在", Use::VALUE, Found::NOTHING, nullptr, anyNotFound},
    };
    for (const auto& k : bare) {
        SCOPED_TRACE(std::string(k.name) + " as use " + std::to_string(int(k.use)));
        // The scope takes precedence over the members of a: in the first row 数 gives the local
        // although 甲 has a field of that name.
        auto r = resolver->resolveName(names->intern(k.name), k.use, a, scope);
        EXPECT_EQ(r.found, k.found);
        EXPECT_EQ(r.symbol, k.symbol);
        // EXPECT_STREQ treats two null pointers as equal, so a name that was found must also leave
        // the failure null.
        EXPECT_STREQ(r.failure, k.failure);
    }
    // As a VALUE the same name gives the class 乙 in the table above. Here the last argument takes
    // classes out of the search, and the general key for an unknown name comes back.
    auto classless = resolver->resolveName(names->intern("乙"), Use::ASSIGN_TARGET, a, scope, false);
    EXPECT_FALSE(classless) << "without classes a class name means nothing";
    EXPECT_STREQ(classless.failure, anyNotFound);

    // On a value of 甲, written inside 乙.
    const Case members[] = {
        {"走", Use::CALLEE, Found::MEMBER, memberNamed(a, "走"), nullptr},
        {"数", Use::VALUE, Found::MEMBER, memberNamed(a, "数"), nullptr},
        {"写数", Use::VALUE, Found::NOTHING, nullptr, "attr.symbol.var-getter.not-found"},
        {"写数", Use::ASSIGN_TARGET, Found::MEMBER, memberNamed(a, "写数"), nullptr},
        {"读数", Use::ASSIGN_TARGET, Found::NOTHING, nullptr, "attr.symbol.var-setter.not-found"},
        {"走", Use::CODE_MEMBER, Found::MEMBER, memberNamed(a, "走"), nullptr},
        {"不存在", Use::CODE_MEMBER, Found::NOTHING, nullptr, "attr.code-ref.unknown.member"},
        {"不存在", Use::CALLEE, Found::NOTHING, nullptr, "attr.symbol.method.not-found"},
    };
    for (const auto& k : members) {
        SCOPED_TRACE(std::string("甲.") + k.name + " as use " + std::to_string(int(k.use)));
        // The first argument is the class of the value, the last one the class in which the access
        // is written.
        auto r = resolver->resolveMember(a, names->intern(k.name), k.use, b);
        EXPECT_EQ(r.found, k.found);
        EXPECT_EQ(r.symbol, k.symbol);
        EXPECT_STREQ(r.failure, k.failure);
    }
}

// Broken input never stops attribution: every error program and fixture, cut off at a dozen places
// (mid-token, mid-statement, mid-class), still compiles to diagnostics.
TEST(AttrRobustness, TruncatedProgramsCompile) {
    std::vector<std::string> texts;
    for (auto& p : readErrorPrograms()) texts.push_back(p.text);
    for (auto& e : fs::directory_iterator(VOXC_FIXTURES_DIR))
        if (e.path().extension() == ".vx") texts.push_back(readText(e.path()));
    texts.push_back(readText(fs::path(VOXC_FIXTURES_DIR) / "attr" / "typing.vx"));
    size_t compiles = 0;
    for (auto& text : texts) {
        // The step is just over a thirteenth of the text, which gives twelve cuts at most: 1300
        // bytes make a step of 101 and cuts at 101, 202 and so on up to 1212. The added 1 keeps
        // the step above 0 for texts shorter than 13 bytes, where the loop would otherwise not
        // advance.
        for (size_t cut = text.size() / 13 + 1; cut < text.size(); cut += text.size() / 13 + 1) {
            size_t at = cut;
            // Bytes of the form 10xxxxxx continue a UTF-8 code point, so the cut moves forward to
            // the next lead byte. In a text that ends with a long character it may reach the end,
            // and the text is then compiled whole.
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                ++at;  // whole code points
            auto compiled = compileText(text.substr(0, at));
            ++compiles;
            // What matters is that the call returned. The diagnostics are not examined, since the
            // number that a cut program reports depends on where it was cut.
            ASSERT_TRUE(compiled.context);
        }
    }
    EXPECT_GT(compiles, 500u);
}

// ---- the fixture corpus -----------------------------------------------------------------------------

TEST(AttrCorpus, FixturesTypeCheckCleanAgainstTheLibrary) {
    std::vector<FileText> files;
    for (auto& e : fs::directory_iterator(VOXC_FIXTURES_DIR))
        if (e.path().extension() == ".vx")
            files.push_back({"file:///示例/" + e.path().filename().string(), readText(e.path())});
    // The directory is read in an unspecified order; sorting by URI has the files parsed and
    // entered in the same order on each run.
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.uri < b.uri; });
    ASSERT_GE(files.size(), 13u);
    // The library and every sample check clean, not a warning, in the debug build and in the release
    // build (the compile-time switches choose other declarations).
    for (OptionsSetter build : {OptionsSetter(nullptr), OptionsSetter([](Options& o) { o.debug = false; })}) {
        auto compiled = compileProject(files, build);
        // Looks at the full list of diagnostics and not at own(), so a warning in a library file
        // fails the test as well.
        EXPECT_TRUE(compiled.diagnostics->diagnostics.empty()) << compiled.listing(compiled.diagnostics->diagnostics);
    }
}

}  // namespace
}  // namespace voxc::attrtest
