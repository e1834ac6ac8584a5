/*
 * Tests the path a diagnostic takes from a catalogue key to a printed line: the key is looked up,
 * its text filled with arguments, and the result counted, filtered and capped before a handler
 * gets it. The catalogue tests compare the loaded texts with a listing on disk and with the keys
 * found in the sources. The message tests share a small fixture that wires options, context and a
 * recording handler, so they can compare what was counted with what was delivered. The last test
 * covers how a diagnostic is worded and which stream it goes to.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "compiler/context_setup.h"
#include "diag/catalogue.h"
#include "diag/messages.h"
#include "util/context.h"
#include "util/options.h"
#include "test_paths.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// Reads bytes unchanged, without line-end translation. A file that can't be opened yields an empty
// string, so a lost listing shows up below as each catalogue key being new.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The catalogue's texts are the system's own: each change shows as the key whose text changed against
// the listing in golden/messages.txt ("key<TAB>text", one a line). VOXC_UPDATE_GOLDENS=1 rewrites it.
TEST(Catalogue, EveryTextIsTheListedOne) {
    std::string_view res = catalogueResource();
    EXPECT_EQ(res.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(res.back(), '\n');
    const Catalogue& cat = Catalogue::instance();
    // Keeps an entry on one line of the listing: a line feed becomes a backslash and an n.
    // Stepping by 2 resumes behind the inserted pair: in "a⏎b" the feed is at 1, the search goes
    // on at 3, the "b".
    auto escaped = [](std::string text) {
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
        return text;
    };
    std::string listing;
    for (const auto& key : cat.keys()) listing += key + "\t" + escaped(*cat.find(key)) + "\n";
    const fs::path golden = fs::path(VOXC_FIXTURES_DIR) / "golden" / "messages.txt";
    // The rewrite comes before the read below, so an updating run compares against what it just
    // wrote. The stream is a temporary, closed and flushed at the end of this statement.
    if (std::getenv("VOXC_UPDATE_GOLDENS")) std::ofstream(golden, std::ios::binary) << listing;

    std::map<std::string, std::string> listed;
    std::istringstream in(readText(golden));
    for (std::string line; std::getline(in, line);) {
        // Only the first tab separates key from text, so a text may hold tabs itself. Lines
        // without a tab are skipped.
        size_t tab = line.find('\t');
        if (tab != std::string::npos) listed[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // Two passes are needed: this one finds changed and vanished keys, the next one finds added
    // keys. The failures are non-fatal, so one run shows them all.
    for (const auto& [key, text] : listed) {
        const std::string* now = cat.find(key);
        if (!now) ADD_FAILURE() << key << ": gone from the catalogue (was \"" << text << "\")";
        else EXPECT_EQ(escaped(*now), text) << key << ": its text changed";
    }
    for (const auto& key : cat.keys())
        if (!listed.count(key)) ADD_FAILURE() << key << ": new in the catalogue, not listed";
    EXPECT_EQ(*cat.find("parse.annotation.expected.name"), "\"@\"后需要指定属性名称");
    EXPECT_EQ(cat.find("diagnostic.info"), nullptr);
}

// The keys the language leaves without text (a warning the catalogue has no words for).
const std::set<std::string> kKeysWithoutText = {"parse.annotation.require-setter.compat"};

// Every key the compiler's sources hold (a string literal of a diagnostic area, "enter.…") has a text;
// one on the list above has none.
TEST(Catalogue, EveryReportedKeyHasAText) {
    // The pattern runs from quote to quote, so a key inside a longer literal isn't matched. Group
    // 1 is the key without its quotes.
    const std::regex literal(
        R"re("((?:annotation|attr|diagnostic|enter|lower|merge|optimize|output|parse)\.[A-Za-z0-9._-]+)")re");
    // The path is made canonical because the walk skips paths containing "/tests/". With the ".."
    // steps left in, a fixtures folder below such a directory would exclude all files and leave
    // nothing to check.
    const fs::path root = fs::canonical(fs::path(VOXC_FIXTURES_DIR) / ".." / "..");
    std::map<std::string, std::string> found;  // key → a file that holds it
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || path.string().find("/tests/") != std::string::npos) continue;
        const std::string ext = path.extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".re") continue;
        const std::string text = readText(path);
        // emplace keeps the first file met for a key, and that is the one named in a failure.
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            found.emplace((*it)[1], path.filename().string());
    }
    // Guards against an empty pass: if the walk or the pattern found next to nothing, the loop
    // below would succeed without checking anything.
    ASSERT_GT(found.size(), 200u);
    const Catalogue& cat = Catalogue::instance();
    for (const auto& [key, file] : found) {
        if (kKeysWithoutText.count(key)) continue;
        const std::string* text = cat.find(key);
        if (!text) ADD_FAILURE() << key << " (" << file << ") is not in messages.properties";
        else if (text->empty()) ADD_FAILURE() << key << " (" << file << ") has an empty text";
    }
    // Keeps the exception list current: an entry whose key is no longer in the sources fails here.
    for (const auto& key : kKeysWithoutText) EXPECT_TRUE(found.count(key)) << key << " is no longer reported";
}

TEST(Catalogue, LoadRules) {
    Catalogue cat = Catalogue::parse(
        "\xEF\xBB\xBF"
        "a=1\r\n"
        "  # comment\n"
        "! also a comment\n"
        "b : two words \n"
        "c=x=y\n"
        "a=second\n"
        "d=tab\\there\\n\\u4e00\\q\\\n"
        "  continued\n"
        "e\n"
        "e2=v\n"
        "e2\n"
        "=no key\n");
    EXPECT_EQ(*cat.find("a"), "1");
    EXPECT_EQ(*cat.find("b"), "two words");
    EXPECT_EQ(*cat.find("c"), "x=y");
    EXPECT_EQ(*cat.find("d"), "tab\there\n\\u4e00q\ncontinued");
    EXPECT_EQ(*cat.find("e"), "");
    EXPECT_EQ(*cat.find("e2"), "") << "a line without separator empties the key";
    // The six are a, b, c, d, e and e2; comments and the line with an empty key add nothing.
    EXPECT_EQ(cat.size(), 6u);
}

// A placeholder without an argument is left as text, as are forms the formatter doesn't know, such
// as %x and %5d, and a lone % at the end. The conversion follows the placeholder: -1 under %u
// wraps to 4294967295, and %s accepts the number 42.
TEST(Catalogue, FormatterNeverReadsPastItsArguments) {
    struct Case {
        std::string format;
        std::vector<FormatArg> args;
        std::string expected;
    } cases[] = {
        {"%s:错误(%u,%u): %s", {"/p/a.vx", 1u, 5u, "消息"}, "/p/a.vx:错误(1,5): 消息"},
        {"%s and %s", {"one"}, "one and %s"},
        {"%d%%", {}, "%d%"},
        {"%d / %u", {-3, -1}, "-3 / 4294967295"},
        {"%s", {42}, "42"},
        {"%x %5d end%", {7}, "%x %5d end%"},
        {"名称 \"%s\"", {"甲"}, "名称 \"甲\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatMessage(c.format, c.args.data(), c.args.size()), c.expected);
    }
    EXPECT_EQ(Catalogue::instance().format("no.such.key", {"x"}), "");
    EXPECT_EQ(Catalogue::instance().format("parse.unexpected", {"结束"}), "此处不应该出现 '结束'");
    EXPECT_EQ(Catalogue::instance().format("parse.unexpected"), "此处不应该出现 '%s'");
}

// A complete message setup for one test, with a handler that records what gets through. The level
// must be in the options before Messages is obtained from the context, so the constructor sets it
// first.
struct Sink {
    std::shared_ptr<Options> options = std::make_shared<Options>();
    ContextPtr context;
    std::shared_ptr<Messages> messages;
    std::shared_ptr<MockingDiagnosticHandler> seen = std::make_shared<MockingDiagnosticHandler>();
    explicit Sink(LogLevel level) {
        options->logLevel = level;
        context = Context::create(options);
        setUpContext(context);
        messages = Messages::instance(context);
        messages->setHandler(seen);
    }
};

TEST(Messages, CountsByLevelAndFiltersByMinimum) {
    Sink s(LogLevel::WARNING);
    s.messages->info("i");
    s.messages->warning("w");
    s.messages->error("e");
    // With WARNING as the minimum, this and the info above reach neither the handler nor the two
    // counters.
    s.messages->report(Diagnostic{{}, {}, "", "d", int32_t(LogLevel::DEBUG)});
    EXPECT_EQ(s.messages->warningCount(), 1);
    EXPECT_EQ(s.messages->errorCount(), 1);
    EXPECT_FALSE(s.messages->hasFatalError());
    s.messages->fatal("f");
    // A fatal message counts as an error too, besides setting its own flag: one error plus one
    // fatal gives 2. The handler has then seen w, e and f.
    EXPECT_EQ(s.messages->errorCount(), 2);
    EXPECT_TRUE(s.messages->hasFatalError());
    ASSERT_EQ(s.seen->diagnostics.size(), 3u);
    EXPECT_EQ(s.seen->diagnostics[0].message, "w");
    EXPECT_EQ(s.seen->diagnostics[2].level, kLevelFatal);

    // Counting does not depend on the minimum level.
    Sink high(LogLevel::ERROR);
    high.messages->warning("w");
    EXPECT_EQ(high.messages->warningCount(), 1);
    EXPECT_TRUE(high.seen->diagnostics.empty());

    // The minimum level was read when the component was made.
    s.options->logLevel = LogLevel::DEBUG;
    s.messages->info("still filtered");
    EXPECT_EQ(s.seen->diagnostics.size(), 3u);
}

TEST(Messages, WithoutHandlerNothingIsCountedAndCompilationsStartFresh) {
    Sink s(LogLevel::DEBUG);
    // With no handler set, a message is dropped before it is counted, unlike one held back by the
    // level, which still counts.
    s.messages->setHandler(nullptr);
    s.messages->error("dropped");
    EXPECT_EQ(s.messages->errorCount(), 0);
    s.messages->setHandler(s.seen);
    s.messages->fatal("x");
    s.messages->warning("y");
    s.messages->beginCompilation();
    EXPECT_EQ(s.messages->errorCount(), 0);
    EXPECT_EQ(s.messages->warningCount(), 0);
    EXPECT_FALSE(s.messages->hasFatalError());
}

TEST(Messages, AFileReportsAtMostTheCapThenOnceThatThereIsMore) {
    Sink s(LogLevel::DEBUG);
    const Uri junk = Uri::fromString("file:///p/junk.vx"), other = Uri::fromString("file:///p/other.vx");
    // Each report gets its own start column, i, so the place of a delivered diagnostic tells which
    // report it came from.
    auto report = [&](const Uri& uri, int n, LogLevel level) {
        for (int i = 0; i < n; ++i)
            reportAt(*s.messages, uri,
                     Range{{0, static_cast<uint32_t>(i), static_cast<uint32_t>(i)},
                           {0, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 1)}},
                     int32_t(level), "parse.unexpected", {"`"});
    };
    auto of = [&](const Uri& uri) {
        std::vector<Diagnostic> out;
        for (const auto& d : s.seen->diagnostics)
            if (d.uri == uri) out.push_back(d);
        return out;
    };
    // Of the 4000 errors, 1000 are delivered, followed by one notice. The notice isn't counted
    // itself: the 4001 below is 4000 plus the error without a file.
    report(junk, 4000, LogLevel::ERROR);
    report(other, 3, LogLevel::WARNING);
    s.messages->error("a message of no file is never capped");
    const auto junkReports = of(junk);
    ASSERT_EQ(junkReports.size(), 1001u);
    EXPECT_EQ(junkReports[999].key, "parse.unexpected");
    EXPECT_EQ(junkReports[1000].key, "diagnostic.too-many");
    EXPECT_EQ(junkReports[1000].message, "此文件的问题已报告 1000 个，其余的不再报告");
    EXPECT_EQ(junkReports[1000].level, int32_t(LogLevel::ERROR));
    EXPECT_EQ(junkReports[1000].range.start.column, 1000u);  // where the first one left out stood
    EXPECT_EQ(of(other).size(), 3u);
    EXPECT_EQ(s.messages->errorCount(), 4001) << "what is left out still counts";
    EXPECT_EQ(s.messages->warningCount(), 3);

    // A file compiled again on its own reports afresh; a new compilation starts every file afresh.
    s.seen->diagnostics.clear();
    // Clearing the recorded list doesn't reopen the file, because the tally is kept in Messages,
    // not in the handler.
    report(junk, 2, LogLevel::ERROR);
    EXPECT_EQ(of(junk).size(), 0u);
    s.messages->beginFile(junk);
    report(junk, 2, LogLevel::ERROR);
    EXPECT_EQ(of(junk).size(), 2u);
    report(other, 1200, LogLevel::ERROR);
    // beginFile(junk) left this file's tally alone, so 3 of its 1000 places are used: 997 errors
    // pass, then the notice, which makes 998.
    EXPECT_EQ(of(other).size(), 1000u - 3u + 1u) << "its three warnings count towards the cap";
    s.messages->beginCompilation();
    report(other, 5, LogLevel::ERROR);
    EXPECT_EQ(of(other).size(), 1000u - 3u + 1u + 5u);
}

TEST(Messages, ReportAtFormatsFromTheCatalogue) {
    Sink s(LogLevel::DEBUG);
    Range r{{2, 3, 30}, {2, 5, 31}};
    reportAt(*s.messages, Uri::fromString("file:///p/a.vx"), r, int32_t(LogLevel::ERROR), "parse.unexpected", {"，"});
    reportAt(*s.messages, Uri{}, r, int32_t(LogLevel::ERROR), "not.a.key");
    ASSERT_EQ(s.seen->diagnostics.size(), 2u);
    EXPECT_EQ(s.seen->diagnostics[0].message, "此处不应该出现 '，'");
    EXPECT_EQ(s.seen->diagnostics[0].key, "parse.unexpected");
    EXPECT_EQ(s.seen->diagnostics[1].message, "") << "an unknown key is still reported";
    EXPECT_EQ(s.messages->errorCount(), 2);
    Diagnostic other = s.seen->diagnostics[0];
    other.message = "different";
    other.range.start.index = 99;
    // Equality of diagnostics looks at neither the message text nor the start index; both differ
    // here and the two still compare equal.
    EXPECT_EQ(other, s.seen->diagnostics[0]);
}

TEST(StdOutDiagnosticHandler, LinesPerLevelAndPlace) {
    Uri placed = Uri::fromString("file:///p/a.vx");
    Range r{{0, 4, 4}, {0, 6, 6}};
    struct Case {
        Uri uri;
        int32_t level;
        std::string line;
    } cases[] = {
        {placed, 3, "[ERROR] /p/a.vx:错误(1,5): m"},
        {placed, kLevelFatal, "[ERROR] /p/a.vx:错误(1,5): m"},
        {{}, 3, "[ERROR] 错误：m"},
        {placed, 2, "[WARNING] /p/a.vx:警告(1,5): m"},
        {Uri::fromString("a.vx"), 2, "[WARNING] 警告：m"},
        {placed, 1, "[INFO] /p/a.vx:信息(1,5): m"},
        {{}, 0, "[INFO] m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(StdOutDiagnosticHandler::line(Diagnostic{c.uri, r, "k", "m", c.level}), c.line);
    }
    // Errors go to stderr and information to stdout. Both captures must start before the handler
    // reports, or its output would escape the comparison.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    StdOutDiagnosticHandler h;
    h.report(Diagnostic{placed, r, "k", "m", 3});
    h.report(Diagnostic{{}, r, "k", "n", 1});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO] n\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] /p/a.vx:错误(1,5): m\n");
}

}  // namespace
}  // namespace voxc
