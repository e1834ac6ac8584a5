// Recompiling only the edited member must answer what a whole compilation of the same text answers:
// seeded random edits, each checked against a fresh service that compiles the edited project whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ide_project_support.h"
#include "attr/attributor.h"
#include "code/scope.h"
#include "code/symbol_table.h"
#include "tree/tree_table.h"
#include "util/source_manager.h"

namespace voxc {
namespace {

const char* kSource = R"(包名 测试.增量

类 账户
	变量 名称 : 文本 = "账户"
	变量 余额 : 小数 = 0.0
	变量 次数 : 整数 = 0

	方法 存入(金额 : 小数) : 逻辑型
		如果 金额 <= 0.0 则
			返回 假
		结束 如果
		余额 = 余额 + 金额
		次数 = 次数 + 1
		返回 真
	结束 方法

	方法 累计(上限 : 整数) : 整数
		变量 和 = 0
		循环(i, 1, 上限)
			如果 i % 2 == 0 则
				和 = 和 + i * 2
			结束 如果
		结束 循环
		返回 和
	结束 方法

	属性读 总数() : 整数
		返回 次数 + 1
	结束 属性
结束 类

类 银行
	变量 主 : 账户 = 创建 账户()
	变量 上限 : 整数 = 10

	方法 开户(名 : 文本) : 账户
		变量 新 = 创建 账户()
		新.名称 = 名
		主 = 新
		返回 新
	结束 方法

	方法 合计() : 整数
		变量 和 = 0
		循环(i, 1, 上限)
			和 = 和 + 主.累计(i) + 主.总数
		结束 循环
		返回 和
	结束 方法
结束 类
)";

const char* kUser = R"(包名 测试.使用

类 使用者
	方法 用() : 整数
		变量 行 = 创建 测试.增量.银行()
		行.开户("甲")
		返回 行.合计()
	结束 方法
结束 类
)";

struct Edit {
    size_t offset, length;
    std::string text;
};

bool continuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// Offsets of character starts inside method bodies (between a header line and its "结束 方法"/"结束 属性").
std::vector<size_t> bodyOffsets(const std::string& text) {
    std::vector<size_t> out;
    bool inBody = false;
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        std::string_view l(text.data() + line, end - line);
        bool header = l.find("方法 ") == 1 || l.find("属性读 ") == 1;
        bool closing = l.find("结束 方法") == 1 || l.find("结束 属性") == 1;
        if (closing) inBody = false;
        if (inBody)
            for (size_t i = line; i <= end; ++i)
                if (i == end || !continuation(text[i])) out.push_back(i);
        if (header) inBody = true;
        line = end + 1;
    }
    return out;
}

size_t characterStart(const std::string& text, size_t offset) {
    while (offset > 0 && offset < text.size() && continuation(text[offset])) --offset;
    return offset;
}

// A seeded edit: most stay inside a body and keep the file valid (digits, new statement lines, blank
// lines, spaces); some break it (a stray character, a deleted piece, an edit outside any body).
Edit randomEdit(const std::string& text, std::mt19937& random) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<size_t> body = bodyOffsets(text);
    if (body.empty()) body.push_back(characterStart(text, pick(text.size())));
    switch (pick(9)) {
        case 0:
        case 1: {
            std::vector<size_t> digits;
            for (size_t i : body)
                if (i < text.size() && text[i] >= '0' && text[i] <= '9') digits.push_back(i);
            if (digits.empty()) break;
            return {digits[pick(digits.size())], 1, std::string(1, char('0' + pick(10)))};
        }
        case 2: {
            // A statement of its own on a new line, after a line break inside a body.
            std::vector<size_t> breaks;
            for (size_t i : body)
                if (i < text.size() && text[i] == '\n') breaks.push_back(i);
            if (breaks.empty()) break;
            return {breaks[pick(breaks.size())] + 1, 0,
                    "\t\t变量 临" + std::to_string(pick(100)) + " = " + std::to_string(pick(50)) + "\n"};
        }
        case 3: return {body[pick(body.size())], 0, pick(2) ? " " : "\n"};
        case 4: {
            static const char* pieces[] = {"+", "1", "和", ")", "结束 方法\n", "\"", "/*", "次数", "!"};
            return {body[pick(body.size())], 0, pieces[pick(std::size(pieces))]};
        }
        case 5: {
            size_t at = body[pick(body.size())];
            size_t end = characterStart(text, std::min(text.size(), at + 1 + pick(4)));
            return {at, end - at, ""};
        }
        case 6: {
            size_t at = characterStart(text, pick(text.size()));
            return {at, 0, pick(2) ? "1" : "\n"};
        }
        case 7: {
            // A digit anywhere: fields' initial values too.
            std::vector<size_t> digits;
            for (size_t i = 0; i < text.size(); ++i)
                if (text[i] >= '0' && text[i] <= '9') digits.push_back(i);
            if (digits.empty()) break;
            return {digits[pick(digits.size())], 1, std::string(1, char('0' + pick(10)))};
        }
        default: break;
    }
    // Undo-like: a digit typed and typed back keeps most texts valid.
    return {body[pick(body.size())], 0, ""};
}

// Each project lives in a folder of its own.
std::string withoutFolder(const std::string& answer) {
    static const std::regex folder("voxc-ide-[0-9]+-[0-9]+");
    return std::regex_replace(answer, folder, "项目");
}

std::string diagnosticsWithIndexes(const LintResult& lint) {
    std::string out = lint.toJson();
    for (const auto& d : lint.diagnostics)
        out += " " + std::to_string(d.range.start.index) + "-" + std::to_string(d.range.end.index);
    return withoutFolder(out);
}

// Where two answers part, with some context of each.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t from = at > 80 ? at - 80 : 0;
    return std::to_string(at) + ":\n  " + a.substr(from, 200) + "\n  " + b.substr(from, 200);
}

std::string rangeText(const Range& r) {
    auto at = [](const Position& p) {
        return std::to_string(p.line) + ":" + std::to_string(p.column) + "/" + std::to_string(p.index);
    };
    return at(r.start) + "-" + at(r.end);
}

// The classes the file declares, with their members: names and where they are declared.
std::string symbolsOf(test::IDEProject& project) {
    auto context = project.service->getContext();
    auto sources = SourceManager::instance(context);
    std::vector<std::string> lines;
    for (const auto& cls : SymbolTable::instance(context)->allClasses()) {
        if (!(sources->uriOf(cls->origin.source) == project.uri)) continue;
        std::string line = cls->nameText() + " " + rangeText(cls->origin.range);
        if (cls->members)
            for (const auto& m : cls->members->symbols())
                line += "; " + m->nameText() + " " + rangeText(m->origin.range);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// What the edited file answers: its diagnostics, its highlights and its outline, and what hover and
// go-to-definition say at the given offsets.
std::string answers(test::IDEProject& project, const std::string& text, const std::vector<size_t>& offsets) {
    std::string out = diagnosticsWithIndexes(test::lintFile(*project.service, project.uri));
    out += "\n" + symbolsOf(project);
    HighlightResult highlight;
    project.service->highlight(project.uri, highlight);
    out += "\n" + highlight.toJson();
    SourceElementsResult elements;
    project.service->sourceElements(project.uri, elements);
    out += "\n" + elements.toJson();
    project.text = text;
    for (size_t offset : offsets) {
        CursorParams at;
        at.uri = project.uri;
        at.position = project.positionOf(offset);
        MarkupContent hover;
        project.service->hover(at, hover);
        DefinitionResult definition;
        project.service->findDefinition(at, definition);
        out += "\n@" + std::to_string(offset) + " " + hover.toJson() + " " + definition.toJson();
    }
    return withoutFolder(out);
}

TEST(MemberRecompile, SeededEditsAnswerWhatAWholeCompilationAnswers) {
    const std::vector<std::pair<std::string, std::string>> others{{"使用.vx", kUser}};
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        test::IDEProject session(kSource, others);
        std::string text = kSource;
        test::lintFile(*session.service, session.uri);
        int reused = 0;
        // A text left with reports is mended by the next edit, as typing mends it, so that most
        // rounds start from a text without reports.
        std::optional<Edit> undo;
        for (int round = 0; round < 60; ++round) {
            Edit edit = undo ? *undo : randomEdit(text, random);
            undo = Edit{edit.offset, edit.text.size(), text.substr(edit.offset, edit.length)};
            session.text = text;
            TextChange change;
            change.range = {session.positionOf(edit.offset), session.positionOf(edit.offset + edit.length)};
            change.newText = edit.text;
            text.replace(edit.offset, edit.length, edit.text);
            auto before = TreeTable::instance(session.service->getContext())->unitOf(session.uri);
            if (round % 3 == 0) session.service->didChangeSource(session.uri, text);
            else session.service->didChangeSourceIncremental(session.uri, change);

            std::vector<size_t> offsets;
            for (int k = 0; k < 4; ++k)
                offsets.push_back(
                    characterStart(text, std::uniform_int_distribution<size_t>(0, text.size() - 1)(random)));
            std::string incremental = answers(session, text, offsets);
            reused += TreeTable::instance(session.service->getContext())->unitOf(session.uri) == before;

            test::IDEProject fresh(text, others);
            std::string whole = answers(fresh, text, offsets);
            if (test::lintFile(*fresh.service, fresh.uri).diagnostics.empty()) undo.reset();
            ASSERT_EQ(incremental, whole)
                << "round " << round << ", edit at " << edit.offset << " of " << edit.length << " by \"" << edit.text
                << "\", first difference at " << firstDifference(incremental, whole) << ", text:\n"
                << text;
        }
        // The comparison means something only when the member path was taken often.
        EXPECT_GE(reused, 20);
    }
}

// Edits the member path must leave to the whole file: the reports and the moved trees both change.
TEST(MemberRecompile, EditsOutsideOneBodyOrWithReportsRecompileTheWholeFile) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"a header", "存入(金额 : 小数)", "存入(款 : 小数)"},
        {"a new field", "\t变量 次数 : 整数 = 0\n", "\t变量 次数 : 整数 = 0\n\t变量 新增 : 整数 = 1\n"},
        {"a field's type", "余额 : 小数 = 0.0", "余额 : 整数 = 0"},
        {"a body closed early", "\t\t次数 = 次数 + 1\n", "\t\t次数 = 次数 + 1\n\t结束 方法\n"},
        {"an error in a body", "次数 + 1\n", "次数 + 真\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::IDEProject session(kSource);
        test::lintFile(*session.service, session.uri);
        std::string text = kSource;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        auto before = TreeTable::instance(session.service->getContext())->unitOf(session.uri);
        session.service->didChangeSource(session.uri, text);
        std::string incremental = diagnosticsWithIndexes(test::lintFile(*session.service, session.uri));
        EXPECT_NE(TreeTable::instance(session.service->getContext())->unitOf(session.uri), before);
        test::IDEProject fresh(text);
        EXPECT_EQ(incremental, diagnosticsWithIndexes(test::lintFile(*fresh.service, fresh.uri)));
    }
}

// A file whose other members use what another file changed must be compiled whole again, even when
// its own edit stays inside one body.
TEST(MemberRecompile, AnotherFilesChangeRecompilesTheWholeFile) {
    const char* user =
        "包名 测试.使用\n\n类 使用者\n\t方法 用() : 整数\n\t\t返回 1\n\t结束 方法\n\n"
        "\t方法 算() : 整数\n\t\t返回 创建 测试.增量.银行().合计()\n\t结束 方法\n结束 类\n";
    test::IDEProject project(kSource, {{"使用.vx", user}});
    Uri users = project.folder.uri("使用.vx");
    EXPECT_TRUE(test::lintFile(*project.service, users).diagnostics.empty());

    std::string renamed = kSource;
    renamed.replace(renamed.find("方法 合计"), std::string("方法 合计").size(), "方法 总计");
    project.service->didChangeSource(project.uri, renamed);
    EXPECT_TRUE(test::lintFile(*project.service, project.uri).diagnostics.empty());

    std::string edited = user;
    edited.replace(edited.find("返回 1"), std::string("返回 1").size(), "返回 2");
    project.service->didChangeSource(users, edited);
    EXPECT_FALSE(test::lintFile(*project.service, users).diagnostics.empty()) << "合计 is gone";
}

}  // namespace
}  // namespace voxc

namespace voxc {
namespace {

// The counting loop of 累计 declares its own variable. Its body read again brings a new loop tree: the
// old one's mark goes with it, so a tree made later at the old address never inherits it.
TEST(MemberRecompile, ALoopReadAgainLeavesNoMarkBehind) {
    test::IDEProject project(kSource);
    auto context = project.service->getContext();
    auto loopOf = [&]() -> std::shared_ptr<ForLoopTree> {
        auto unit = TreeTable::instance(context)->unitOf(project.uri);
        for (const auto& d : unit->definitions)
            if (auto cls = treeAs<ClassTree>(d))
                for (const auto& m : cls->members)
                    if (auto method = treeAs<MethodTree>(m); method && method->name->name->getString() == "累计")
                        return treeAs<ForLoopTree>(method->body->statements.at(1));
        return nullptr;
    };
    auto attributor = Attributor::instance(context);
    const ForLoopTree* before = loopOf().get();
    ASSERT_TRUE(before && attributor->declaresOwnVariable(before));

    std::string text = kSource;
    text.replace(text.find("和 + i * 2"), std::string("和 + i * 2").size(), "和 + i * 3");
    project.service->didChangeSource(project.uri, text);
    ASSERT_TRUE(test::lintFile(*project.service, project.uri).diagnostics.empty());
    auto after = loopOf();
    ASSERT_NE(after.get(), before) << "the body was read again";
    EXPECT_TRUE(attributor->declaresOwnVariable(after.get()));
    EXPECT_FALSE(attributor->declaresOwnVariable(before)) << "the old loop's mark is gone with it";
}

}  // namespace
}  // namespace voxc
