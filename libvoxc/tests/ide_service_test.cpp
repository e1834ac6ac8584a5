// The IDE service over a real project: full compilation, per-file recompilation and lint.
#include <gtest/gtest.h>

#include <functional>

#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "diag/messages.h"
#include "ide_test_support.h"
#include "tree/tree_table.h"
#include "util/name_table.h"

namespace voxc {
namespace {

using test::TempProject;

// Runs the IDE service over small projects written to a temp folder: a full compileSources first,
// then edits, moves, deletions and requests on the same service. The symbol table, tree table and
// messages live in the service's context and outlast a request, so the tests check what a later
// compilation replaces, keeps or removes there. A change notice alters the workspace document, and
// the next per-file request compiles it; lintAll compiles nothing and reads what earlier
// compilations left. Order therefore matters: a lintAll straight after an edit would still show
// the old reports.
const char* kGood = "类 计数器\n\t变量 次数 : 整数 = 0\n\t方法 加一()\n\t\t次数 = 次数 + 1\n\t结束 方法\n结束 类\n";
// The variable has no name.
const char* kBroken = "类 坏\n\t变量 : 整数\n结束 类\n";

// Keeps the order of the reports, so comparing two results also compares their order, while
// messages and ranges are left out.
std::vector<std::string> keysOf(const LintResult& r) {
    std::vector<std::string> keys;
    for (const auto& d : r.diagnostics) keys.push_back(d.key);
    return keys;
}

TEST(IDEService, LintAllAfterCompileReportsOnlyTheBrokenFile) {
    TempProject project;
    auto service = test::ideService();
    // The library files come first in the list, so sources.size() is two more than the number of
    // library files.
    auto sources = test::withLibrary(project, {project.write("好.vx", kGood), project.write("坏.vx", kBroken)});
    EXPECT_TRUE(service->compileSources(sources)) << "parse errors are not fatal";

    LintResult all = test::lintAll(*service);
    ASSERT_FALSE(all.diagnostics.empty());
    for (const auto& d : all.diagnostics) {
        EXPECT_EQ(d.uri, project.uri("坏.vx"));
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // test for the prefix "parse.".
        EXPECT_EQ(d.key.rfind("parse.", 0), 0u) << d.key;
    }
    // The workspace holds a document for the library files too, not just for the two files written
    // here.
    EXPECT_EQ(service->workspace()->documents().size(), sources.size());
    EXPECT_TRUE(test::lintFile(*service, project.uri("好.vx")).diagnostics.empty());
}

TEST(IDEService, RecompilingNeverDoublesAFilesDiagnostics) {
    TempProject project;
    auto service = test::ideService();
    service->compileSources(test::withLibrary(project, {project.write("坏.vx", kBroken)}));
    Uri bad = project.uri("坏.vx");
    // The count from the full build is the yardstick: a recompilation that added its reports to
    // the old ones would give twice this number.
    size_t fromFullBuild = test::lintAll(*service).diagnostics.size();

    LintResult first = test::lintFile(*service, bad), second = test::lintFile(*service, bad);
    EXPECT_EQ(first.diagnostics.size(), fromFullBuild);
    // Comparing the JSON covers ranges and messages as well, so the second run must repeat the
    // first exactly and not merely match its count.
    EXPECT_EQ(first.toJson(), second.toJson());
    // Any recompilation of the file replaces what the file had, not only lintFile's.
    FileRecompiler(service->getContext(), service->workspace()).recompile(bad);
    // Asking through lintAll avoids another compilation, which could replace the reports and hide
    // a doubling left by the direct recompile.
    EXPECT_EQ(test::lintAll(*service).diagnostics.size(), fromFullBuild);
}

TEST(IDEService, EditsReachTheNextRecompilation) {
    TempProject project;
    auto service = test::ideService();
    auto sources = test::withLibrary(project, {project.write("坏.vx", kBroken)});
    service->compileSources(sources);
    Uri bad = project.uri("坏.vx");

    // Give the variable its name: "\t变量 " is five code points.
    service->didChangeSourceIncremental(bad, TextChange{Range{{1, 4, 0}, {1, 4, 0}}, "值 "});
    // Columns count code points from zero: tab 0, 变 1, 量 2, blank 3, colon 4. The edit starts and
    // ends at column 4, so it replaces nothing and inserts "值 " before the colon.
    EXPECT_EQ(service->workspace()->find(bad)->lines()[1], "\t变量 值 : 整数");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(test::lintFile(*service, bad).diagnostics.empty());
    std::string log = testing::internal::GetCapturedStdout();
    // The old class 坏 has to leave the symbol table before the new one is entered. The log line is
    // the evidence that this removal took place.
    EXPECT_NE(log.find("SymbolTable::removeClassBySource, remove class: 坏, path: "), std::string::npos) << log;
    EXPECT_TRUE(test::lintAll(*service).diagnostics.empty());

    auto unit = TreeTable::instance(service->getContext())->unitOf(bad);
    ASSERT_TRUE(unit);
    // The class is the file's first definition and the variable its first member. The .at calls
    // throw on an empty list instead of reading past its end.
    auto cls = treeAs<ClassTree>(unit->definitions.at(0));
    ASSERT_TRUE(cls);
    auto variable = treeAs<VariableTree>(cls->members.at(0));
    ASSERT_TRUE(variable && variable->name);
    EXPECT_EQ(variable->name->name->getString(), "值") << "the tree table holds the recompiled unit";
    // An unchanged number of units shows that the recompiled unit took the place of the old one
    // and was not added beside it.
    EXPECT_EQ(TreeTable::instance(service->getContext())->units().size(), sources.size());

    // This replaces the whole text at once, where the earlier edit changed a range. The reports
    // must come back with it.
    service->didChangeSource(bad, kBroken);
    auto fileKeys = keysOf(test::lintFile(*service, bad));
    EXPECT_FALSE(fileKeys.empty());
    // The other files have no reports, so the list for the project equals the list for this one
    // file.
    EXPECT_EQ(keysOf(test::lintAll(*service)), fileKeys);
}

TEST(IDEService, RequestsWithoutADocumentAnswerEmpty) {
    TempProject project;
    auto service = test::ideService();
    service->compileSources(test::withLibrary(project, {project.write("坏.vx", kBroken)}));
    Uri bad = project.uri("坏.vx"), moved = project.uri("新/坏.vx");
    // The rename moves the document with its text. The old URI then has none and answers empty,
    // while the new one still reports the nameless variable.
    service->didRenameSource(bad, moved);
    EXPECT_TRUE(test::lintFile(*service, bad).diagnostics.empty());
    EXPECT_FALSE(test::lintFile(*service, moved).diagnostics.empty());
    service->didDeleteSource(moved);
    EXPECT_TRUE(test::lintFile(*service, moved).diagnostics.empty());
    // This URI was never part of the project, so the empty answer also holds for files the service
    // has not seen.
    EXPECT_TRUE(test::lintFile(*service, Uri::fromString("file:///nowhere.vx")).diagnostics.empty());
}

// A file that is moved or deleted takes its classes along: nothing of it is left to clash with the file
// under its new name, or with a new file declaring the same class.
TEST(IDEService, MovedAndDeletedFilesLeaveNoClassesBehind) {
    TempProject project;
    auto service = test::ideService();
    const char* user = "类 用户\n\t方法 用(甲 : 计数器)\n\t\t甲.加一()\n\t结束 方法\n结束 类\n";
    service->compileSources(
        test::withLibrary(project, {project.write("计数器.vx", kGood), project.write("用户.vx", user)}));
    Uri counter = project.uri("计数器.vx"), moved = project.uri("新/计数器.vx"), users = project.uri("用户.vx");

    service->didRenameSource(counter, moved);
    // The moved file is compiled before its user, so 计数器 exists under the new path when 用户 is
    // checked. If the class from the old path were still entered, the two would clash here.
    EXPECT_EQ(keysOf(test::lintFile(*service, moved)), std::vector<std::string>{});
    EXPECT_EQ(keysOf(test::lintFile(*service, users)), std::vector<std::string>{}) << "the moved class is still found";
    // This looks at the stored reports of all files, including any left behind under the old URI.
    EXPECT_EQ(keysOf(test::lintAll(*service)), std::vector<std::string>{});

    service->didDeleteSource(moved);
    // 用户 names 计数器 as a parameter type, so its recompilation must fail to find the class. Finding
    // it would mean the deleted file's symbols are still there.
    EXPECT_FALSE(test::lintFile(*service, users).diagnostics.empty()) << "a use of a deleted class is an error";
    Uri again = project.uri("又一个计数器.vx");
    service->didCreateSource(again, kGood);
    // The new file declares the same class under another path. An empty list means that nothing of
    // the deleted file is in the way.
    EXPECT_EQ(keysOf(test::lintFile(*service, again)), std::vector<std::string>{});
    EXPECT_EQ(keysOf(test::lintFile(*service, users)), std::vector<std::string>{});
}

TEST(IDEService, FatalErrorMakesLaterRequestsEmpty) {
    TempProject project;
    auto service = test::ideService();
    // A tree source while tree sources are off is the parser's fatal error.
    auto parent = project.write("父.vx", kGood);
    // The child makes the parent a tree source, which the parser refuses with default options.
    // Compilation stops before the enter phase, so the library files are not needed.
    parent->addChildSource(project.write("子.vx", kGood));
    EXPECT_FALSE(service->compileSources({parent, project.write("坏.vx", kBroken)}));
    // The fatal flag sits in the context's messages, not in the failed call, and that is how it
    // reaches the later request.
    EXPECT_TRUE(Messages::instance(service->getContext())->hasFatalError());

    testing::internal::CaptureStderr();
    // The answer is empty although 坏.vx has a parse error: the request gives up because of the
    // fatal flag, so an empty list here does not mean a clean file.
    LintResult r = test::lintFile(*service, project.uri("坏.vx"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.diagnostics.empty());
    EXPECT_NE(err.find("hasFatalError() == true"), std::string::npos) << err;
}

TEST(IDEService, OwnDiagnosticHandlerBypassesLint) {
    TempProject project;
    auto service = test::ideService();
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    // The handler has to be set before compiling, since reports are handed over while the compiler
    // runs.
    service->setDiagnosticHandler(handler);
    service->compileSources({project.write("坏.vx", kBroken)});
    EXPECT_FALSE(handler->diagnostics.empty());
    // The recompilation's reports go to the custom handler too, so the list that lint reads from
    // stays empty.
    EXPECT_TRUE(test::lintFile(*service, project.uri("坏.vx")).diagnostics.empty());
    EXPECT_TRUE(test::lintAll(*service).diagnostics.empty());
}

// 点 uses 工具's methods with its own class (argument, assignment, return) and 工具 stores and hands
// back a 点: once 点.vx is recompiled, 工具's symbols and trees still hold the earlier 点 class.
const char* kPoint =
    "类 点\n\t变量 横 : 整数 = 0\n\t方法 挪(助手 : 工具) : 点\n\t\t变量 结果 : 点 = 助手.复制(本对象)\n"
    "\t\t结果 = 助手.复制(结果)\n\t\t返回 助手.复制(结果)\n\t结束 方法\n结束 类\n";
// The field is the first member because fieldTypeHeldByTool takes member 0. The second method
// passes the stored 点 to 复制 of another 工具 and stores the answer, so a recompilation checks the
// field's type as argument and as assignment target.
const char* kTool =
    "类 工具\n\t变量 存的 : 点\n\t方法 复制(原来 : 点) : 点\n\t\t存的 = 原来\n\t\t返回 原来\n\t结束 方法\n"
    "\t方法 再存(另一个 : 工具)\n\t\t存的 = 另一个.复制(存的)\n\t结束 方法\n结束 类\n";

// Compiles both files in the constructor, so 工具's trees hold the 点 class of the full build until
// 工具 itself is recompiled. The service is declared after the project and is therefore destroyed
// before the folder is removed.
struct TwoFiles {
    TempProject project;
    std::shared_ptr<IDEServiceImpl> service;
    Uri point, tool;
    explicit TwoFiles(bool ideMode) : service(test::ideService(ideMode)) {
        service->compileSources(
            test::withLibrary(project, {project.write("点.vx", kPoint), project.write("工具.vx", kTool)}));
        point = project.uri("点.vx");
        tool = project.uri("工具.vx");
    }
    // The type 工具's field was declared with, as 工具's trees hold it.
    TypePtr fieldTypeHeldByTool() const {
        // Nothing is checked for null on the way, so this may be called only while 工具 has a
        // compiled unit whose first definition is the class.
        auto unit = TreeTable::instance(service->getContext())->unitOf(tool);
        auto cls = treeAs<ClassTree>(unit->definitions.at(0));
        auto field = treeAs<VariableTree>(cls->members.at(0));
        return field->symbol->type;
    }
    TypePtr currentPointType() const {
        auto ctx = service->getContext();
        // Looks the class up by name on each call, so after a recompilation it gives the new type,
        // or null when no 点 is entered.
        auto& classes = SymbolTable::instance(ctx)->findClasses(NameTable::instance(ctx)->intern("点"));
        return classes.empty() ? nullptr : classes.front()->type;
    }
};

TEST(IDEService, RecompilingAFileKeepsItsTypesAssignableInOtherFiles) {
    TwoFiles files(true);
    ASSERT_TRUE(test::lintAll(*files.service).diagnostics.empty()) << test::lintAll(*files.service).toJson();
    TypePtr before = files.currentPointType();

    // One character: 横 starts at 1.
    files.service->didChangeSourceIncremental(files.point, TextChange{Range{{1, 13, 0}, {1, 14, 0}}, "1"});
    // Counting from zero, the tab is column 0, 横 is 4, the equals sign 11 and the digit 13. The
    // range from 13 to 14 thus replaces just the 0.
    ASSERT_EQ(files.service->workspace()->find(files.point)->lines()[1], "\t变量 横 : 整数 = 1");
    // 点 now meets 工具 symbols whose parameter and return types are the earlier 点, in an argument,
    // an assignment and a return.
    LintResult point = test::lintFile(*files.service, files.point);
    EXPECT_TRUE(point.diagnostics.empty()) << point.toJson();

    TypePtr fresh = files.currentPointType(), held = files.fieldTypeHeldByTool();
    ASSERT_TRUE(fresh && held);
    // Without two distinct type objects, the comparisons below would pass by identity and show
    // nothing about the IDE comparators.
    ASSERT_NE(fresh, before) << "the recompilation entered a new class object";
    EXPECT_EQ(held, before);
    auto base = SymbolTable::instance(files.service->getContext())->defaultBaseType();
    // The plain comparator tells the two generations of 点 apart and the IDE one treats them as the
    // same class. Both directions are checked because either generation may stand on the left.
    EXPECT_FALSE(TypeEqualityComparator().equals(fresh, held));
    EXPECT_TRUE(IDETypeEqualityComparator().equals(fresh, held));
    EXPECT_TRUE(IDETypeEqualityComparator().equals(held, fresh));
    EXPECT_FALSE(TypeComparator(base).isAssignable(held, fresh));
    EXPECT_TRUE(IDETypeComparator(base).isAssignable(held, fresh));
    EXPECT_TRUE(IDETypeComparator(base).isAssignable(fresh, held));
    auto symbols = SymbolTable::instance(files.service->getContext());
    EXPECT_TRUE(IDETypeComparatorCompat(base, symbols).isAssignable(held, fresh));
    // A different class stays different.
    EXPECT_FALSE(IDETypeEqualityComparator().equals(fresh, symbols->textClass->type));
    // This excludes a comparator that simply accepts everything: 点 and the text class must remain
    // incompatible.
    EXPECT_FALSE(IDETypeComparator(base).isAssignable(fresh, symbols->textClass->type));

    // 工具 recompiled against the new 点, and 点 once more against the new 工具.
    LintResult tool = test::lintFile(*files.service, files.tool);
    EXPECT_TRUE(tool.diagnostics.empty()) << tool.toJson();
    // 点 was last compiled against the old 工具. This second pass shows that the files still fit
    // together once both have been renewed.
    EXPECT_TRUE(test::lintFile(*files.service, files.point).diagnostics.empty());
    EXPECT_TRUE(test::lintAll(*files.service).diagnostics.empty());
}

// Once the library file of the number classes is recompiled, another file's numbers still hold the
// earlier 整数 and 小数: arithmetic on them must still count as numeric.
TEST(IDEService, RecompilingTheNumberClassesKeepsArithmeticOfOtherFilesValid) {
    TempProject project;
    auto service = test::ideService();
    service->compileSources(test::withLibrary(
        project, {project.write("存量.vx", "类 存量\n\t变量 数 : 整数 = 1\n\t变量 率 : 小数 = 0.5\n结束 类\n"),
                  project.write("账.vx",
                                "类 账\n\t方法 算(另 : 存量) : 小数\n\t\t变量 和 : 整数 = 另.数 + 1\n"
                                "\t\t如果 另.数 > 2 且 -另.数 < 0 则\n\t\t\t和 = 和 * 另.数\n\t\t结束 如果\n"
                                "\t\t返回 另.率 * 和\n\t结束 方法\n结束 类\n")}));
    ASSERT_TRUE(test::lintAll(*service).diagnostics.empty()) << test::lintAll(*service).toJson();
    auto symbols = SymbolTable::instance(service->getContext());
    // The type object is kept to prove later that it was replaced; the symbol table's intClass
    // changes with the library file.
    TypePtr before = symbols->intClass->type;
    EXPECT_TRUE(test::lintFile(*service, project.uri("基本库/数值.vx")).diagnostics.empty());
    ASSERT_NE(symbols->intClass->type, before) << "the recompilation entered new number classes";
    // 存量 is not recompiled, so 另.数 and 另.率 keep the earlier number types while the literals in 账
    // get the new ones. Addition, comparison, negation and multiplication all mix the two
    // generations.
    LintResult account = test::lintFile(*service, project.uri("账.vx"));
    EXPECT_TRUE(account.diagnostics.empty()) << account.toJson();
}

TEST(IDEService, WithoutIdeModeARecompiledClassNoLongerMatchesOtherFiles) {
    TwoFiles files(false);
    ASSERT_TRUE(test::lintAll(*files.service).diagnostics.empty());
    // The text of 点 is unchanged, so the reports come purely from its new class object no longer
    // matching the one 工具 holds.
    EXPECT_FALSE(test::lintFile(*files.service, files.point).diagnostics.empty())
        << "this is the fault the IDE comparators are there for";
}

// Whichever provider answers, a request compiles its file once; the requests over what earlier
// compilations left compile nothing. A file with a report never takes the one-member path, so each
// compilation drops the file's unit once.
TEST(IDEService, EachRequestCompilesItsFileOnce) {
    TempProject project;
    auto service = test::ideService();
    service->compileSources(test::withLibrary(
        project,
        {project.write("坏.vx", "类 坏\n\t变量 : 整数\n\t方法 加一(n : 整数)\n\t\t加一(1)\n\t结束 方法\n结束 类\n")}));
    const Uri uri = project.uri("坏.vx");
    CompletionParams at;
    at.uri = uri;
    at.position = {3, 3, 0};
    SignatureHelpParams call;
    call.uri = uri;
    call.position = {3, 5, 0};
    struct Request {
        const char* name;
        size_t compilations;
        std::function<void()> run;
    };
    // A request with a fresh record of its kind.
    auto ask = [](auto record, auto request) -> std::function<void()> { return [=]() mutable { request(record); }; };
    // The inner lambdas refer to service, uri, at and call by reference, so they have to run while
    // this test's locals exist. The result record is copied into the closure and written there.
    const Request requests[] = {
        {"lintFile", 1, ask(LintResult{}, [&](auto& r) { service->lintFile(uri, r); })},
        {"complete", 1, ask(CompletionResult{}, [&](auto& r) { service->complete(at, r); })},
        {"hover", 1, ask(MarkupContent{}, [&](auto& r) { service->hover(at, r); })},
        {"signatureHelp", 1, ask(SignatureHelpResult{}, [&](auto& r) { service->signatureHelp(call, r); })},
        {"highlight", 1, ask(HighlightResult{}, [&](auto& r) { service->highlight(uri, r); })},
        {"format", 1, ask(FormattingResult{}, [&](auto& r) { service->format(uri, r); })},
        {"sourceElements", 1, ask(SourceElementsResult{}, [&](auto& r) { service->sourceElements(uri, r); })},
        {"findDefinition", 1, ask(DefinitionResult{}, [&](auto& r) { service->findDefinition(at, r); })},
        {"findReferences", 1, ask(ReferenceResult{}, [&](auto& r) { service->findReferences(at, r); })},
        {"prepareRename", 1, ask(RenameSymbolInfo{}, [&](auto& r) { service->prepareRename(at, r); })},
        {"rename", 1, ask(RenameResult{}, [&](auto& r) { service->rename(at, "加二", r); })},
        {"smartEnter", 1, ask(SmartEnterResult{}, [&](auto& r) { service->smartEnter(at, r); })},
        {"generateEvent", 1, ask(CodeActionResult{}, [&](auto& r) { service->generateEvent(at, r); })},
        {"lintAll", 0, ask(LintResult{}, [&](auto& r) { service->lintAll(r); })},
        {"workspaceElements", 0, ask(WorkspaceElementsResult{}, [&](auto& r) { service->workspaceElements("坏", r); })},
    };
    // Only 坏.vx is ever compiled again here.
    const std::string dropped = "TreeTable::removeTreesBySource, remove unit: ";
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name);
        // Output is captured afresh for each request, so the count belongs to that request alone.
        testing::internal::CaptureStdout();
        request.run();
        std::string log = testing::internal::GetCapturedStdout();
        size_t count = 0;
        // Counts how often the removal line appears in the log; searching on from found + 1 keeps
        // the same match from being counted twice.
        for (size_t found = log.find(dropped); found != std::string::npos; found = log.find(dropped, found + 1))
            ++count;
        EXPECT_EQ(count, request.compilations) << log;
    }
}

// A request cancelled while its file compiled hands its provider nothing, and names itself once.
TEST(IDEService, ACancelledRequestCompilesForNoProvider) {
    TempProject project;
    auto service = test::ideService();
    service->compileSources(test::withLibrary(project, {project.write("好.vx", kGood)}));
    FileRecompiler recompiler(service->getContext(), service->workspace());
    Uri good = project.uri("好.vx");
    // The control run: with a token that is not cancelled, the same file and name do give a
    // result, so the null below is due to the cancellation.
    ASSERT_TRUE(recompiler.recompileFor(IDERequestToken{}, good, "请求"));
    testing::internal::CaptureStdout();
    auto file = recompiler.recompileFor(IDERequestToken{true}, good, "请求");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(file);
    // The log line begins with the name passed in by the caller, which tells whose request was
    // dropped.
    EXPECT_NE(log.find("请求, recompile: root is nullptr or request canceled"), std::string::npos) << log;
}

TEST(IDEService, CancelWithoutARequestDoesNothing) {
    auto service = test::ideService();
    service->cancel();
    // No sources were compiled, so the list is empty anyway; the call shows that the service still
    // answers after a cancel with nothing to stop.
    EXPECT_TRUE(test::lintAll(*service).diagnostics.empty());
}

}  // namespace
}  // namespace voxc
