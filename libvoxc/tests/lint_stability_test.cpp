// A file's findings are those of its text: one report per fault and range, the same after the project's
// compilation, after an edit of another file, after a second lint and after the file is compiled again
// whole; the batch compiler reports each of them once too.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compiler/source_compiler.h"
#include "ide_project_support.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// A diagnostic reduced to what must stay stable, its key and its range. The message text is left
// out of the comparison.
struct Finding {
    std::string key;
    Range range;
    bool operator==(const Finding& o) const { return key == o.key && range == o.range; }
};

// GoogleTest finds this function through the argument's namespace and uses it to print findings
// when a comparison fails.
void PrintTo(const Finding& f, std::ostream* out) {
    *out << f.key << " " << f.range.start.line << ":" << f.range.start.column << "-" << f.range.end.line << ":"
         << f.range.end.column;
}

struct StableProgram {
    std::string title;
    TargetPlatform platform = TargetPlatform::UNDEFINED;
    std::string text;  // without the marks
    std::vector<Finding> findings;
};

// The program's text without its «» marks, and the marked ranges in code points.
void takeMarks(const std::string& marked, StableProgram& p, const std::vector<std::string>& keys) {
    // The position in the text without marks. A mark does not advance it, so ranges fit the text
    // that is really compiled.
    Position at{};
    // Open marks form a stack, so ranges can nest, and keys are handed out in the order the marks
    // close. In «a «b» c» the first key gets b at columns 2 to 3 and the second gets the whole at
    // 0 to 5.
    std::vector<Position> starts;
    size_t next = 0;
    for (size_t i = 0; i < marked.size();) {
        if (marked.compare(i, 2, "«") == 0) {
            starts.push_back(at);
            i += 2;
            continue;
        }
        if (marked.compare(i, 2, "»") == 0) {
            EXPECT_FALSE(starts.empty()) << p.title;
            EXPECT_LT(next, keys.size()) << p.title << ": a mark without its key";
            if (!starts.empty() && next < keys.size()) p.findings.push_back({keys[next++], {starts.back(), at}});
            if (!starts.empty()) starts.pop_back();
            i += 2;
            continue;
        }
        unsigned char c = uint8_t(marked[i]);
        // The lead byte gives the length of the UTF-8 sequence, so a character is copied whole and
        // moves the column by one.
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        p.text.append(marked, i, length);
        if (c == '\n') at.line++, at.column = 0;
        else ++at.column;
        i += length;
    }
    EXPECT_EQ(next, keys.size()) << p.title << ": a key without its mark";
    std::sort(p.findings.begin(), p.findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.range.start.line, a.range.start.column) < std::tie(b.range.start.line, b.range.start.column);
    });
}

std::vector<StableProgram> readStablePrograms() {
    std::istringstream in(test::readText(fs::path(VOXC_FIXTURES_DIR) / "lint" / "stable.vxt"));
    std::vector<StableProgram> out;
    std::vector<std::string> keys;
    std::string line, body;
    // Completes the program read so far. It runs at each header and once more after the loop,
    // since no header follows the last program; at the first header there is none to complete.
    auto flush = [&] {
        if (!out.empty()) takeMarks(body, out.back(), keys);
        keys.clear();
        body.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("#### ", 0) == 0) {
            flush();
            out.push_back({line.substr(5)});
        } else if (out.empty()) {
            continue;
        } else if (line.rfind("#! expect: ", 0) == 0) {
            // Directive lines are kept out of the body, so they do not shift the line numbers of
            // the expected findings.
            keys.push_back(line.substr(11));
        } else if (line.rfind("#! platform: ", 0) == 0) {
            const std::string name = line.substr(13);
            out.back().platform = name == "HTML" ? TargetPlatform::HTML : TargetPlatform::UNDEFINED;
        } else {
            body += line + "\n";
        }
    }
    flush();
    return out;
}

// Keeps one file's findings, sorted by start so that the order of reporting does not matter.
// Duplicates stay in: a fault reported twice makes the list longer and fails the comparison.
std::vector<Finding> findingsOf(const std::vector<Diagnostic>& diagnostics, const Uri& uri) {
    std::vector<Finding> out;
    for (const auto& d : diagnostics) {
        if (!(d.uri == uri)) continue;
        EXPECT_FALSE(d.message.empty()) << d.key << " has no text";
        out.push_back({d.key, d.range});
    }
    std::sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.range.start.line, a.range.start.column) < std::tie(b.range.start.line, b.range.start.column);
    });
    return out;
}

// The batch compiler counts a tab as four columns.
std::vector<Finding> withWideTabs(std::vector<Finding> findings, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Adds three columns for each tab before the position: behind two leading tabs, column 2
    // becomes 8. Continuation bytes are skipped because columns count code points. A position past
    // the last line stays unchanged.
    auto widen = [&](Position& p) {
        if (p.line >= lines.size()) return;
        uint32_t column = 0, tabs = 0;
        for (size_t i = 0; i < lines[p.line].size() && column < p.column; ++i) {
            unsigned char c = uint8_t(lines[p.line][i]);
            if ((c & 0xC0) == 0x80) continue;
            if (c == '\t') ++tabs;
            ++column;
        }
        p.column += 3 * tabs;
    };
    for (auto& f : findings) widen(f.range.start), widen(f.range.end);
    return findings;
}

std::vector<Finding> shifted(std::vector<Finding> findings, uint32_t lines) {
    for (auto& f : findings) f.range.start.line += lines, f.range.end.line += lines;
    return findings;
}

// A second file that must lint without findings. Its first 1 is the returned number, which the
// test replaces to edit the file without changing the method's signature.
const char* kOther = "类 其他\n\t方法 算() : 整数\n\t\t返回 1\n\t结束 方法\n结束 类\n";

// The order of the steps matters, as one service lives through them all: each check would also
// show findings that an earlier compilation or lint left behind or doubled.
TEST(LintStability, FindingsFollowTheTextThroughEveryRecompilation) {
    auto programs = readStablePrograms();
    ASSERT_GE(programs.size(), 10u);
    for (const auto& p : programs) {
        SCOPED_TRACE(p.title);
        test::IDEProject project(test::ideService(true, p.platform), test::standardLibraryFolder(), p.text,
                                 {{"其他.vx", kOther}});
        auto& service = *project.service;
        const Uri other = project.folder.uri("其他.vx");
        auto all = [&] { return findingsOf(test::lintAll(service).diagnostics, project.uri); };

        EXPECT_EQ(all(), p.findings) << "after the project's compilation";

        service.didChangeSource(other, std::string(kOther).replace(std::string(kOther).find("1"), 1, "2"));
        EXPECT_TRUE(test::lintFile(service, other).diagnostics.empty());
        EXPECT_EQ(all(), p.findings) << "after another file's edit";

        // The second round shows whether linting adds to the results of the first instead of
        // replacing them.
        for (int round = 0; round < 2; ++round) {
            auto linted = findingsOf(test::lintFile(service, project.uri).diagnostics, project.uri);
            EXPECT_EQ(linted, p.findings) << "lint " << round + 1 << "";
        }

        // The new first line moves the whole text down by one, so a finding kept from the old text
        // would show up at its old line.
        service.didChangeSource(project.uri, "// 改过\n" + p.text);
        auto recompiled = findingsOf(test::lintFile(service, project.uri).diagnostics, project.uri);
        EXPECT_EQ(recompiled, shifted(p.findings, 1)) << "after the whole file's recompilation";
        EXPECT_EQ(all(), shifted(p.findings, 1)) << "every finding once";
    }
}

TEST(LintStability, TheBatchCompilerReportsEachFindingOnce) {
    for (const auto& p : readStablePrograms()) {
        SCOPED_TRACE(p.title);
        test::TempProject folder;
        auto options = std::make_shared<Options>();
        options->platform = p.platform;
        // Output goes into the temporary project folder, which is new for each program.
        options->outputDir = (folder.root() / "输出").string();
        auto context = Context::create(options);
        auto collected = std::make_shared<MockingDiagnosticHandler>();
        SourceCompiler compiler(context);
        compiler.setDiagnosticHandler(collected);
        auto sources = test::withLibrary(folder, {folder.write("程序.vx", p.text)});
        // Captures what the compiler prints and drops it, so it does not clutter the test log;
        // findings arrive through the handler instead.
        testing::internal::CaptureStdout();
        compiler.compileSources(sources);
        testing::internal::GetCapturedStdout();
        auto found = findingsOf(collected->diagnostics, folder.uri("程序.vx"));
        // The expected columns count a tab as one, so they are widened before they are compared
        // with the batch compiler's.
        EXPECT_EQ(found, withWideTabs(p.findings, p.text));
    }
}

}  // namespace
}  // namespace voxc
