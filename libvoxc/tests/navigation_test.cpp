// Definition, references and rename over a real two-file project and the standard library.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ide_project_support.h"

namespace voxc {
namespace {

const char* kCounter =
    "类 计数器\n"
    "\t变量 次数 : 整数 = 0\n"
    "\t定义事件 满了(上限 : 整数)\n"
    "\t方法 加一() : 整数\n"
    "\t\t次数 = 次数 + 1\n"
    "\t\t返回 次数\n"
    "\t结束 方法\n"
    "\t属性读 当前() : 整数\n"
    "\t\t返回 次数\n"
    "\t结束 属性\n"
    "\t属性写 当前(新值 : 整数)\n"
    "\t\t次数 = 新值\n"
    "\t结束 属性\n"
    "\t方法 自己() : 计数器\n"
    "\t\t返回 本对象\n"
    "\t结束 方法\n"
    "结束 类\n";

// Uses the counter in the ways the tests ask about: its class as a field type, in a creation and
// as a parameter type, a method call, a field after a dot, and 当前 both read and assigned.
const char* kProgram =
    "类 程序\n"
    "\t变量 计 : 计数器 = 创建 计数器()\n"
    "\t方法 跑(份 : 计数器) : 文本\n"
    "\t\t变量 本地 = 计.加一() + 份.次数\n"
    "\t\t本地 = 本地 + 计.当前\n"
    "\t\t计.当前 = 本地\n"
    "\t\t返回 \"完\" + 本地.到文本()\n"
    "\t结束 方法\n"
    "结束 类\n";

// A third file that handles the counter's event and writes its field, so a rename of the class or
// of the field has to reach beyond the program.
const char* kEventUser =
    "类 窗体 : 窗口\n"
    "\t变量 计 : 计数器 = 创建 计数器()\n"
    "\t事件 计 : 满了(上限 : 整数)\n"
    "\t\t计.次数 = 上限\n"
    "\t结束 事件\n"
    "结束 类\n";

Position positionIn(const std::string& text, size_t offset) {
    Position p;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') ++p.line, p.column = 0;
        else if ((uint8_t(text[i]) & 0xC0) != 0x80) ++p.column;
    }
    return p;
}

// The project: 工具.vx and 窗体.vx beside the program, all compiled once.
struct Navigation {
    // Must stay the first member: the three uris below are initialised from it, and members are
    // initialised in the order of their declaration.
    test::IDEProject project{kProgram, {{"工具.vx", kCounter}, {"窗体.vx", kEventUser}}};
    Uri counter = project.folder.uri("工具.vx"), form = project.folder.uri("窗体.vx"), program = project.uri;

    // Held as strings because textOf returns a reference; one built from the constants inside that
    // method would die on return. They keep the original texts even after a test has sent the
    // service an edit.
    const std::string counterText = kCounter, formText = kEventUser;

    // The text each file was compiled from.
    const std::string& textOf(const Uri& uri) const {
        // A uri that is neither of the two helper files gets the program's text, even if it names
        // no file of the project.
        return uri == counter ? counterText : uri == form ? formText : project.text;
    }
    // The cursor `into` code points after the start of the `nth` occurrence of `marker` in that file.
    CursorParams at(const Uri& uri, const std::string& marker, size_t nth = 0, uint32_t into = 0) const {
        const std::string& text = textOf(uri);
        size_t offset = text.find(marker);
        // nth counts from 0, and each search resumes one byte after the start of the previous
        // match.
        for (size_t i = 0; i < nth && offset != std::string::npos; ++i) offset = text.find(marker, offset + 1);
        EXPECT_NE(offset, std::string::npos) << marker;
        CursorParams params;
        params.uri = uri;
        params.position = positionIn(text, offset);
        // Only the column moves, so the marker and the cursor must lie on the same line.
        params.position.column += into;
        return params;
    }
    // The range of the `nth` occurrence of `marker` in that file.
    Range rangeOf(const Uri& uri, const std::string& marker, size_t nth = 0) const {
        Position start = at(uri, marker, nth).position, end = start;
        // Adds one column per byte that starts a character: the 9 bytes of 计数器 widen the range by
        // 3. The line is left alone, so a marker must not contain a line break.
        for (size_t i = 0; i < marker.size(); ++i) end.column += (uint8_t(marker[i]) & 0xC0) != 0x80;
        return {start, end};
    }
    IDEServiceImpl& service() { return *project.service; }
};

std::string name(const Uri& uri) { return sourceNameOf(uri); }

// "file:line:column" of each location, sorted, for readable comparisons.
std::vector<std::string> places(const std::vector<Location>& locations) {
    std::vector<std::string> out;
    for (const auto& l : locations)
        out.push_back(name(l.uri) + ":" + std::to_string(l.range.start.line) + ":" +
                      std::to_string(l.range.start.column) + "-" + std::to_string(l.range.end.column));
    // The order is that of the strings, not of the numbers: 工具.vx:11 comes before 工具.vx:4. The
    // expected lists below are written in this order.
    std::sort(out.begin(), out.end());
    return out;
}

// The text with the edits applied (columns in code points; edits on one line do not overlap).
std::string applied(const std::string& text, std::vector<TextEdit> edits) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(text.substr(from, nl - from));
    // The piece after the last line break, empty when the text ends with one. Keeping it lets the
    // join at the end restore that final break.
    lines.push_back(text.substr(from));
    // Byte offset of a code point column: each step passes a lead byte and the continuation bytes
    // after it, so column 1 of a line starting with 次 is byte 3. A column beyond the line gives
    // the line's length.
    auto byteAt = [](const std::string& line, uint32_t column) {
        size_t i = 0;
        for (uint32_t c = 0; c < column && i < line.size(); ++c) do
                ++i;
            while (i < line.size() && (uint8_t(line[i]) & 0xC0) == 0x80);
        return i;
    };
    // Edits are applied from the last to the first, so a new name of another length cannot shift
    // the columns of edits still to come. In 次数 = 次数 + 1 the right-hand 次数 at column 7 is replaced
    // before the one at column 2.
    std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
        return std::pair(a.range.start.line, a.range.start.column) >
               std::pair(b.range.start.line, b.range.start.column);
    });
    for (const auto& e : edits) {
        EXPECT_EQ(e.range.start.line, e.range.end.line);
        std::string& line = lines.at(e.range.start.line);
        size_t a = byteAt(line, e.range.start.column), b = byteAt(line, e.range.end.column);
        line = line.substr(0, a) + e.newText + line.substr(b);
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

TEST(Navigation, TheProjectCompilesCleanly) {
    Navigation nav;
    LintResult all = test::lintAll(nav.service());
    // Reports are tolerated when they lie in the standard library's folder; one in any of the
    // three project files fails the test.
    for (const auto& d : all.diagnostics)
        EXPECT_NE(d.uri.toString().find("/基本库/"), std::string::npos) << all.toJson();
}

TEST(Navigation, ReferencesInEveryFileWithoutTheDeclaration) {
    Navigation nav;
    // A field: bare identifiers in its own file, members after a dot in the two others.
    ReferenceResult field;
    nav.service().findReferences(nav.at(nav.counter, "次数"), field);
    EXPECT_EQ(field.identifierRange, nav.rangeOf(nav.counter, "次数"));
    EXPECT_EQ(places(field.locations),
              (std::vector<std::string>{"工具.vx:11:2-4", "工具.vx:4:2-4", "工具.vx:4:7-9", "工具.vx:5:5-7",
                                        "工具.vx:8:5-7", "程序.vx:3:21-23", "窗体.vx:3:4-6"}));

    // A class, asked from a file that uses it: the declaration in 工具.vx is not a reference.
    ReferenceResult cls;
    nav.service().findReferences(nav.at(nav.program, "计数器", 1), cls);
    // The range answers for the occurrence under the cursor, the one in 创建 计数器(), and that same
    // occurrence is also listed among the locations as 程序.vx:1:17-20.
    EXPECT_EQ(cls.identifierRange, nav.rangeOf(nav.program, "计数器", 1));
    EXPECT_EQ(places(cls.locations),
              (std::vector<std::string>{"工具.vx:13:11-14", "程序.vx:1:17-20", "程序.vx:1:8-11", "程序.vx:2:10-13",
                                        "窗体.vx:1:17-20", "窗体.vx:1:8-11"}));

    // From a member after a dot: the range is the member's name.
    ReferenceResult method;
    // The cursor is one character into 加一, yet the range must start at the beginning of the name.
    nav.service().findReferences(nav.at(nav.program, "加一", 0, 1), method);
    EXPECT_EQ(method.identifierRange, nav.rangeOf(nav.program, "加一"));
    EXPECT_EQ(places(method.locations), (std::vector<std::string>{"程序.vx:3:12-14"}));

    // Nothing named at the cursor: no range, no locations.
    for (const auto& marker : {"返回", "\"完\"", "+ 1"}) {
        ReferenceResult none;
        // "+ 1" occurs only in the counter's text, the other two markers in the program's. The
        // comparison goes through std::string because the markers are char pointers, which would
        // otherwise be compared by address.
        nav.service().findReferences(nav.at(marker == std::string("+ 1") ? nav.counter : nav.program, marker), none);
        EXPECT_TRUE(none.locations.empty()) << marker << none.toJson();
    }
}

TEST(Navigation, ReferencesSurviveTheRecompilationOfEitherFile) {
    Navigation nav;
    // Recompile 工具.vx after an edit, so 程序.vx's trees hold the earlier symbols of 计数器.
    nav.service().didChangeSourceIncremental(nav.counter, TextChange{Range{{1, 14, 0}, {1, 15, 0}}, "5"});
    ASSERT_TRUE(test::lintFile(nav.service(), nav.counter).diagnostics.empty());
    ReferenceResult field;
    nav.service().findReferences(nav.at(nav.counter, "次数"), field);
    EXPECT_EQ(field.locations.size(), 7u) << field.toJson();

    // And asked from 程序.vx, recompiled now, against the 工具.vx of the last recompilation.
    ReferenceResult fromUse;
    // The first 次数 in the program is the use in 份.次数, so this request starts from a use in one
    // file and must find the same places as the one that started from the declaration in the
    // other.
    nav.service().findReferences(nav.at(nav.program, "次数"), fromUse);
    EXPECT_EQ(places(fromUse.locations), places(field.locations));
}

TEST(Navigation, DefinitionAcrossFilesAndIntoTheLibrary) {
    Navigation nav;
    DefinitionResult method;
    nav.service().findDefinition(nav.at(nav.program, "加一"), method);
    EXPECT_EQ(method.identifierRange, nav.rangeOf(nav.program, "加一"));
    EXPECT_EQ(method.location.uri, nav.counter);
    EXPECT_EQ(method.location.range.start.line, 3u);
    EXPECT_EQ(method.location.range.end.line, 6u);

    DefinitionResult local;
    nav.service().findDefinition(nav.at(nav.program, "本地", 2), local);
    EXPECT_EQ(local.location.uri, nav.program);
    EXPECT_EQ(local.location.range.start.line, 3u);

    DefinitionResult library;
    nav.service().findDefinition(nav.at(nav.program, "到文本"), library);
    EXPECT_NE(library.location.uri.toString().find("/基本库/"), std::string::npos) << library.toJson();
    auto text = test::readText(library.location.uri.getLocalPath());
    std::vector<std::string> lines;
    // Splits by hand with from <= size, so the text after the last line break is kept as a line
    // too. Once nl is the size, from becomes size + 1 and the loop ends.
    for (size_t from = 0, nl; from <= text.size(); from = nl + 1) {
        nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(from, nl - from));
    }
    // Stops the test before a line number beyond the file is used as an index below.
    ASSERT_LT(library.location.range.start.line, lines.size());
    EXPECT_NE(lines[library.location.range.start.line].find("到文本"), std::string::npos);

    // A keyword, a literal and blank space name nothing.
    for (const auto& marker : {"返回", "\"完\"", "创建", "\t\t本地"}) {
        DefinitionResult none;
        // The cursor is on the first character of the marker, so "\t\t本地" asks about a tab and not
        // about the name after it.
        nav.service().findDefinition(nav.at(nav.program, marker), none);
        EXPECT_EQ(none.location.uri.toString(), "") << marker;
        EXPECT_EQ(none.location.range, Range{}) << marker;
    }
}

TEST(Navigation, PrepareRenameNamesTheKind) {
    Navigation nav;
    struct Case {
        Uri uri;
        std::string marker;
        size_t nth;
        std::string name;
        ElementKind kind;
    };
    // nth decides what is asked: 当前 appears first in the reading property and then in the writing
    // one, and the two must give different kinds under one name. The second 份 is a use of the
    // parameter, not its declaration.
    const std::vector<Case> cases = {
        {nav.counter, "计数器", 0, "计数器", ElementKind::CLASS},
        {nav.program, "计数器", 1, "计数器", ElementKind::CLASS},
        {nav.counter, "次数", 0, "次数", ElementKind::VARIABLE},
        {nav.program, "份", 1, "份", ElementKind::VARIABLE},
        {nav.counter, "加一", 0, "加一", ElementKind::COMMON_METHOD},
        {nav.program, "加一", 0, "加一", ElementKind::COMMON_METHOD},
        {nav.counter, "当前", 0, "当前", ElementKind::GETTER},
        {nav.counter, "当前", 1, "当前", ElementKind::SETTER},
        {nav.counter, "满了", 0, "满了", ElementKind::EVENT_DECLARE},
    };
    for (const auto& c : cases) {
        RenameSymbolInfo info;
        nav.service().prepareRename(nav.at(c.uri, c.marker, c.nth), info);
        EXPECT_EQ(info.name, c.name) << name(c.uri) << " " << c.marker << " " << c.nth;
        EXPECT_EQ(info.kind, c.kind) << name(c.uri) << " " << c.marker << " " << c.nth;
        EXPECT_EQ(info.range, nav.rangeOf(c.uri, c.marker, c.nth)) << c.marker;
    }

    // An event handler: its range runs from its target to its name.
    RenameSymbolInfo handler;
    nav.service().prepareRename(nav.at(nav.form, "满了"), handler);
    EXPECT_EQ(handler.kind, ElementKind::EVENT_DECLARE) << handler.toJson();
    // The second "计 :" is the one in the event line; the first belongs to the field. The expected
    // range there runs from column 4, where 计 starts, to column 10, just after 满了.
    EXPECT_EQ(handler.range, (Range{nav.at(nav.form, "计 :", 1).position, nav.rangeOf(nav.form, "满了").end}));

    RenameSymbolInfo keyword;
    nav.service().prepareRename(nav.at(nav.program, "返回"), keyword);
    // A keyword must leave the answer as it was constructed, so it is compared with a fresh one.
    EXPECT_EQ(keyword.toJson(), RenameSymbolInfo{}.toJson());
}

TEST(Navigation, RenameEditsEveryFileAndTheProjectStillCompiles) {
    struct Case {
        const char* what;
        bool fromProgram;
        std::string marker;
        size_t nth;
        std::string newName;
        size_t files;
    };
    // The last number is how many files must receive edits: the class and the field are used in
    // all three, 加一 is declared in one and called in another, and the local stays in its own file.
    // The cursor starts on a use in all four cases.
    for (const Case& c : {Case{"class", true, "计数器", 2, "累加器", 3}, Case{"field", false, "次数", 2, "总数", 3},
                          Case{"method", true, "加一", 0, "增加", 2}, Case{"local", true, "本地", 1, "结果", 1}}) {
        // A project of its own for each case, since the loop below replaces the sources with the
        // renamed ones.
        Navigation nav;
        Uri at = c.fromProgram ? nav.program : nav.counter;
        RenameResult result;
        nav.service().rename(nav.at(at, c.marker, c.nth), c.newName, result);
        const auto& edits = result.projectEdit.fileEdits;
        EXPECT_EQ(edits.size(), c.files) << c.what << result.toJson();
        for (const Uri& uri : {nav.counter, nav.program, nav.form}) {
            auto it = edits.find(uri);
            std::string renamed = it == edits.end() ? nav.textOf(uri) : applied(nav.textOf(uri), it->second);
            if (it != edits.end()) {
                // Searches the whole edited text for the old name, so a declaration or use that
                // was missed shows up here even if the file would still compile.
                EXPECT_EQ(renamed.find(c.marker), std::string::npos) << c.what << "\n" << renamed;
                for (const auto& e : it->second) EXPECT_EQ(e.newText, c.newName);
            }
            nav.service().didChangeSource(uri, renamed);
        }
        // Checking waits until all three texts have been handed over: with only some replaced, a
        // file could still use a name that another no longer declares.
        for (const Uri& uri : {nav.counter, nav.program, nav.form}) {
            LintResult lint = test::lintFile(nav.service(), uri);
            EXPECT_TRUE(lint.diagnostics.empty()) << c.what << " " << name(uri) << lint.toJson();
        }
    }
}

TEST(Navigation, RenameOfAMemberDeclaredByItsFirstAssignmentEditsEachPlaceOnce) {
    // Sources of version 4.6 declare an unknown name assigned to in a class as a member of it.
    auto options = std::make_shared<Options>();
    options->ideMode = true;
    options->sourceVersion = SourceVersion::VERSION_4_6;
    IDEServiceImpl service(Context::create(options));
    test::TempProject folder;
    const std::string text =
        "类 旧式\n\t方法 记下()\n\t\t备注 = 1\n\t结束 方法\n\t方法 读出() : 整数\n\t\t返回 备注\n\t结束 方法\n结束 "
        "类\n";
    service.compileSources(test::withLibrary(folder, {folder.write("旧式.vx", text)}));
    Uri uri = folder.uri("旧式.vx");
    ASSERT_TRUE(test::lintFile(service, uri).diagnostics.empty());

    CursorParams params;
    params.uri = uri;
    // rfind picks the last 备注, the one read in the second method, so the rename starts from a use
    // and has to find the assignment in the first method.
    params.position = positionIn(text, text.rfind("备注"));
    RenameResult result;
    service.rename(params, "说明", result);
    ASSERT_EQ(result.projectEdit.fileEdits.size(), 1u) << result.toJson();
    const auto& edits = result.projectEdit.fileEdits.at(uri);
    // Two edits, one for the assignment and one for the read. The assignment is both the
    // declaration and a use of the member; were it listed twice, there would be three.
    EXPECT_EQ(edits.size(), 2u) << result.toJson();
    std::string renamed = applied(text, edits);
    EXPECT_EQ(renamed,
              "类 旧式\n\t方法 记下()\n\t\t说明 = 1\n\t结束 方法\n\t方法 读出() : 整数\n\t\t返回 说明\n\t结束 "
              "方法\n结束 类\n");
}

TEST(Navigation, RenameOfWhatHasNoDeclarationTreeIsEmpty) {
    Navigation nav;
    // The first 0 in the counter's text is the initial value of 次数, so the markers cover a
    // keyword, the object itself and a literal.
    for (const auto& marker : {"返回", "本对象", "0"}) {
        RenameResult result;
        nav.service().rename(nav.at(nav.counter, marker), "新名", result);
        EXPECT_TRUE(result.projectEdit.fileEdits.empty()) << marker << result.toJson();
    }
}

TEST(Navigation, RequestsWithoutADocumentAnswerEmptyAndLogTheirName) {
    Navigation nav;
    CursorParams params = nav.at(nav.program, "加一");
    // The position stays valid for the program; only the uri is unknown, so the empty answers come
    // from the missing document.
    params.uri = Uri::fromString("file:///nowhere.vx");
    // Capturing starts before the first request and ends with GetCapturedStdout, so the log holds
    // the output of all four requests.
    testing::internal::CaptureStdout();
    DefinitionResult definition;
    ReferenceResult references;
    RenameSymbolInfo info;
    RenameResult renamed;
    nav.service().findDefinition(params, definition);
    nav.service().findReferences(params, references);
    nav.service().prepareRename(params, info);
    nav.service().rename(params, "新名", renamed);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(definition.toJson(), DefinitionResult{}.toJson());
    EXPECT_EQ(references.toJson(), ReferenceResult{}.toJson());
    EXPECT_EQ(info.toJson(), RenameSymbolInfo{}.toJson());
    EXPECT_TRUE(renamed.projectEdit.fileEdits.empty());
    // The request made through prepareRename is logged under findRenameAt, not under its own name.
    for (const char* line : {"IDEDefinitionProvider::findDefinition", "IDEReferenceProvider::findReferences",
                             "IDERenameProvider::findRenameAt", "IDERenameProvider::rename"})
        EXPECT_NE(log.find(std::string(line) + ", recompile: root is nullptr or request canceled"), std::string::npos)
            << line;
}

}  // namespace
}  // namespace voxc

namespace voxc {
namespace {

// A file recompiled whole after lines were added above everything: what the new text declares answers
// at its new place, also through the template instances the old compilation made of its classes.
TEST(Navigation, AWholeRecompilationLeavesNoSymbolOfTheOldText) {
    const std::string accounts =
        "包名 示例.银行\n"
        "类 账户\n"
        "\t变量 名 : 文本\n"
        "\t// 开一个户\n"
        "\t@静态\n"
        "\t方法 开户() : 账户\n"
        "\t\t返回 创建 账户()\n"
        "\t结束 方法\n"
        "结束 类\n"
        "类 账本\n"
        "\t变量 表 : 列表<账户>\n"
        "\t方法 名字() : 文本\n"
        "\t\t表.取(0).开户()\n"
        "\t\t示例.银行.账户.开户()\n"
        "\t\t返回 表.取(0).名\n"
        "\t结束 方法\n"
        "结束 类\n";
    test::IDEProject project(accounts);
    const std::string moved = "// 两行\n// 说明\n" + accounts;
    project.service->didChangeSource(project.uri, moved);
    // The change above went to the service, so the project's own text is updated by hand before
    // cursors are taken from it.
    project.text = moved;
    ASSERT_TRUE(test::lintFile(*project.service, project.uri).diagnostics.empty());
    const struct {
        const char* marker;
        uint32_t into;  // code points from the marker's start to the cursor
        Range declaration;
    } cases[] = {
        {"列表<账户>", 3, {{3, 0, 0}, {11, 0, 0}}},
        {".名\n", 1, {{4, 1, 0}, {4, 10, 0}}},
        {"开户()\n\t\t示例", 0, {{7, 1, 0}, {9, 6, 0}}},
        // The package lies over its unit, which has grown by the two lines.
        {"银行.账户.开户", 0, {{0, 0, 0}, {18, 4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        CursorParams at = project.at(c.marker);
        at.position.column += c.into;
        DefinitionResult found;
        project.service->findDefinition(at, found);
        EXPECT_EQ(found.location.uri, project.uri) << found.toJson();
        EXPECT_EQ(found.location.range.start.line, c.declaration.start.line) << found.toJson();
        EXPECT_EQ(found.location.range.end.line, c.declaration.end.line) << found.toJson();
    }
    // The hover of the method reached through the instance finds its declaration, and so its comment.
    MarkupContent hover;
    project.service->hover(project.at("开户()\n\t\t示例"), hover);
    EXPECT_NE(hover.text.find("`备注`: 开一个户"), std::string::npos) << hover.text;
}

TEST(Hover, AMethodShowsTheCommentBeforeIt) {
    const std::string text =
        "类 甲\n"
        "\t变量 乙 : 整数\n"
        "\t// 加上一\n"
        "\t方法 加一(数 : 整数) : 整数\n"
        "\t\t返回 数 + 1\n"
        "\t结束 方法\n"
        "\t/* 两次 */\n"
        "\t@虚拟方法\n"
        "\t方法 两次()\n"
        "\t\t加一(乙)\n"
        "\t结束 方法\n"
        "结束 类\n";
    test::IDEProject project(text);
    // An offset of 3 steps over 方法 and the space to the name. The second case asks at a call and
    // must still show the comment of the declaration, and in the third an annotation stands
    // between comment and method. The comment signs are dropped but the spaces inside them stay,
    // hence the blanks in the expected texts.
    for (const auto& [marker, into, comment] : std::vector<std::tuple<std::string, uint32_t, std::string>>{
             {"方法 加一", 3, " 加上一"}, {"加一(乙)", 0, " 加上一"}, {"方法 两次", 3, " 两次 "}}) {
        SCOPED_TRACE(marker);
        CursorParams at = project.at(marker);
        at.position.column += into;
        MarkupContent result;
        project.service->hover(at, result);
        EXPECT_NE(result.text.find("`备注`:" + comment), std::string::npos) << result.text;
    }
}

}  // namespace
}  // namespace voxc
