/*
 * Checks the index from the folder name through building, scoring, searching and caching to strict
 * reading of index.json. Most tests use a fixture with a temporary project and a data folder of
 * its own, and either build an index from small files or store hand-written JSON at the path where
 * the commands look for it. The results are then compared with the stored file, with a fresh read
 * of it, or with exact JSON and error texts. Those texts and the score digits are part of what
 * callers see, so changing one means changing it here too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "code_index/code_index.h"
#include "lib/json_reader.h"
#include "lib/json_writer.h"
#include "platform/files.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace vx::code_index;
using vx::test::slurp;
using vx::test::TempDir;
using vx::test::write_file;
namespace fs = std::filesystem;

// Each test has its own per-user data folder.
class CodeIndexTest : public testing::Test {
protected:
    // Asks the code under test for the folder, so the tests read and overwrite the very file the
    // commands use.
    std::string index_file(const std::string& project) const { return index_dir_for_project(project) + "/index.json"; }
    void store_index(const std::string& project, const std::string& text) const {
        write_file(index_file(project), text);
    }
    // Reads the file directly, past the shared cache. A failed parse is reported and gives an
    // empty index, so the test goes on without throwing.
    CodeIndex stored_index(const std::string& project) const {
        auto r = vx::read_json_strict<CodeIndex>(slurp(index_file(project)));
        EXPECT_TRUE(std::holds_alternative<CodeIndex>(r));
        return std::holds_alternative<CodeIndex>(r) ? std::get<CodeIndex>(r) : CodeIndex{};
    }
    static std::vector<std::string> summary_paths(const CodeIndex& index) {
        std::vector<std::string> out;
        for (const auto& [path, summary] : index.file_summaries) out.push_back(path);
        return out;
    }

    // Set up before each test body runs, so indexes of different tests do not meet in one data
    // folder.
    vx::test::TempDataHome data_;
    TempDir project_;
};

// Pins the folder names. If the hash or its input changed, existing indexes would no longer be
// found under their projects.
TEST(IndexFolder, IsTheHashOfThePathExactlyAsGiven) {
    EXPECT_EQ(index_folder_name("D:/work/demo"), "d3e234b0dc833ece");
    EXPECT_EQ(index_folder_name(""), "30406ea523c53def");
    // Slash direction and a trailing slash are not normalised: each spelling of a path has an
    // index of its own.
    EXPECT_NE(index_folder_name("D:\\work\\demo"), index_folder_name("D:/work/demo"));
    EXPECT_NE(index_folder_name("D:/work/demo/"), index_folder_name("D:/work/demo"));
    ::setenv("XDG_DATA_HOME", "/data/测试", 1);
    EXPECT_EQ(index_dir_for_project("D:/work/demo"), "/data/测试/VexOrinIDE/code_index/d3e234b0dc833ece");
}

// Each file written here stands for one rule of the walk: which extensions count, which folders
// are left out, how deep it goes, and what is counted when a file is empty or unreadable.
TEST_F(CodeIndexTest, BuildCollectsIndexedFilesWithTheirSummaries) {
    const std::string p = project_.path();
    // This extension is not indexed, so the file is missing from the expected paths.
    write_file(p + "/main.vx", "函数 甲()\n");
    write_file(p + "/lib.voxc", "函数 相加(甲, 乙) ｛\n  返回 甲 + 乙\n｝\n类 动物 {\n}\n");
    write_file(p + "/src/MAIN.RS", "fn main() {\n}\n");
    // Folder names are compared with their case: "Build" is walked, while "build" below is not.
    write_file(p + "/Build/gen.py", "def gen():\n    pass\n");
    write_file(p + "/build/skip.py", "def skip():\n    pass\n");
    // Left out for its folder, whose name begins with "."; a file name with a leading dot is no
    // obstacle, as .eslintrc.json shows.
    write_file(p + "/.github/ci.yml", "on: push\n");
    write_file(p + "/a/b/dist/x.ts", "function x() {}\n");
    // The only dot is the first character, so this name has no extension and is not indexed.
    write_file(p + "/.json", "{}");
    write_file(p + "/.eslintrc.json", "{}");
    write_file(p + "/README", "readme");
    write_file(p + "/empty.py", "");
    write_file(p + "/bad.ts", "\xFF\xFE");
    std::string deep = p;
    // Nests nine folders with a file in each. The ninth lies below kDeepestWalkedFolder, so at9.md
    // must not appear.
    for (int depth = 1; depth <= 9; ++depth) {
        deep += "/d" + std::to_string(depth);
        write_file(deep + "/at" + std::to_string(depth) + ".md", "# depth\n");
    }

    auto meta = build_code_index(p);
    ASSERT_TRUE(meta.ok()) << meta.error();
    const CodeIndex index = stored_index(p);
    EXPECT_EQ(index.meta, meta.value());
    EXPECT_EQ(meta->project_path, p);
    std::vector<std::string> expected_paths = {".eslintrc.json", "Build/gen.py", "empty.py", "lib.voxc", "src/MAIN.RS"};
    std::string rel;
    for (int depth = 1; depth <= 8; ++depth) {
        rel += (depth > 1 ? "/d" : "d") + std::to_string(depth);
        expected_paths.push_back(rel + "/at" + std::to_string(depth) + ".md");
    }
    // The summaries are a map ordered by bytes, so the list has to be sorted the same way before
    // comparing.
    std::sort(expected_paths.begin(), expected_paths.end());
    EXPECT_EQ(summary_paths(index), expected_paths);
    // 5 named files, 8 nested ones and bad.ts make 14.
    EXPECT_EQ(meta->file_count, expected_paths.size() + 1);  // bad.ts is counted but unreadable
    EXPECT_EQ(meta->snippet_count, index.snippets.size());
    // In turn .eslintrc.json, gen.py, empty.py, lib.voxc, MAIN.RS and the eight at*.md files,
    // which makes 18 lines.
    EXPECT_EQ(meta->total_lines, 1u + 2u + 0u + 5u + 2u + 8u);
    EXPECT_EQ(index.file_summaries.at("lib.voxc").symbols, (std::vector<std::string>{"function: 相加", "class: 动物"}));
    EXPECT_EQ(index.file_summaries.at("empty.py"), (FileSummary{"empty.py", 0, {}}));
    EXPECT_EQ(index.file_summaries.at("src/MAIN.RS").symbols, std::vector<std::string>{"function: main"});

    // The file is compact JSON with nothing after it.
    const std::string text = slurp(index_file(p));
    // Writing the parsed index again must give the same bytes, which also shows that the keys are
    // in the writer's order and that nothing was lost in reading.
    EXPECT_EQ(text, vx::write_json_compact(index));
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// A project folder that does not exist is no error: the build succeeds with zero totals, and the
// index exists afterwards.
TEST_F(CodeIndexTest, BuildOfAMissingProjectWritesAnEmptyIndex) {
    const std::string p = project_.path() + "/无";
    auto meta = build_code_index(p);
    ASSERT_TRUE(meta.ok()) << meta.error();
    EXPECT_EQ(meta->file_count, 0u);
    EXPECT_EQ(meta->snippet_count, 0u);
    EXPECT_EQ(meta->total_lines, 0u);
    EXPECT_TRUE(get_index_status(p).exists);
}

TEST_F(CodeIndexTest, TheWalkStaysInsideTheProjectAndEnds) {
    TempDir outside;
    write_file(outside / "secret.py", "def secret():\n    pass\n");
    const std::string p = project_.path();
    write_file(p + "/src/app.py", "def app():\n    pass\n");
    // Three links: one leaves the project, one leads from src back to the project folder, and one
    // is a second way into src. Following the second would list the same files again under ever
    // longer paths.
    fs::create_directory_symlink(outside.path(), p + "/外部");
    fs::create_directory_symlink("..", p + "/src/up");
    fs::create_directory_symlink(p + "/src", p + "/alias");
    auto meta = build_code_index(p);
    ASSERT_TRUE(meta.ok()) << meta.error();
    // The link to a folder inside the project is walked; the one out of it and the one back up are not.
    EXPECT_EQ(summary_paths(stored_index(p)), (std::vector<std::string>{"alias/app.py", "src/app.py"}));
}

// A leftover temporary file is removed only when it is old enough. Both names carry the id of a
// process that has ended, so the age alone separates the two.
TEST_F(CodeIndexTest, BuildClearsWhatKilledSavesLeftInTheProject) {
    const std::string p = project_.path();
    const pid_t ended = vx::test::ended_process_id();
    const std::string stale = p + "/src/.a.ts.vexorin-tmp-" + std::to_string(ended) + "-0123456789ab";
    const std::string fresh = p + "/.b.ts.vexorin-tmp-" + std::to_string(ended) + "-0123456789ab";
    write_file(stale, "function half() {\n");
    write_file(fresh, "function half() {\n");
    write_file(p + "/src/a.ts", "function a() {}\n");
    // Access and modification time, both set back an hour, which puts the stale file before the
    // start of this process.
    const timespec hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), hour_ago, 0), 0);

    auto meta = build_code_index(p);
    ASSERT_TRUE(meta.ok()) << meta.error();
    // The fresh leftover is still in the project, yet only a.ts is counted.
    EXPECT_EQ(meta->file_count, 1u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));  // younger than this process: its writer may be at work
}

// A build that fails while writing must leave the earlier file untouched, byte for byte.
TEST_F(CodeIndexTest, AFailedWriteKeepsThePreviousIndex) {
    const std::string p = project_.path();
    write_file(p + "/a.py", "def a():\n    pass\n");
    ASSERT_TRUE(build_code_index(p).ok());
    const std::string before = slurp(index_file(p));
    // The long line belongs to the body of b(), so it ends up in the snippet's content and makes
    // the new index about 4000 bytes larger, far over the limit set next.
    write_file(p + "/b.py", "def b():\n    " + std::string(4000, 'x') + "\n");
    // The limit lies 10 bytes above the old index, so the old size would still fit and the larger
    // index does not.
    const std::string got = vx::test::with_file_size_limit(before.size() + 10, [&] {
        auto r = build_code_index(p);
        return r.ok() ? std::string("ok") : r.error();
    });
    EXPECT_EQ(got, "写入索引失败: File too large (os error 27)");
    EXPECT_EQ(slurp(index_file(p)), before);

    fs::remove_all(data_.path() + "/data");
    // A plain file takes the place of the code_index folder, so the index folder below it cannot
    // be created; this fails before anything is written.
    write_file(data_.path() + "/data/VexOrinIDE/code_index", "a file where the folder should be");
    EXPECT_EQ(build_code_index(p).error(), "创建索引目录失败: Not a directory (os error 20)");
}

// The default path must not contain the searched words, or a path hit would add to the expected
// score.
CodeSnippet snippet(std::string kind, std::string name, std::string content, std::string path = "src/x.ts") {
    return CodeSnippet{std::move(path), std::move(kind), std::move(name), std::move(content), 1, 1};
}

// Goes through the JSON writer, so the cases compare the digits a caller receives and not a
// rounded value.
std::string score_text(double score) {
    std::string out;
    vx::append_json_float(out, score);
    return out;
}

// The expected values fit these rates: 10 for an exact name, 5 for a name containing the term, 2
// for the path, and 1 plus 0.5 for each content hit up to five. The sum is multiplied by 1.2 for
// functions and methods, 1.1 for classes, 0.8 for files and 1 otherwise. The first case is 10 + 2
// = 12, times 1.2, which prints as 14.399999999999999. The class case is 10 + 1.5 = 11.5, times
// 1.1, which is 12.65.
TEST(Scoring, NamePathContentAndKindFactor) {
    struct Case {
        const char* name;
        CodeSnippet snippet;
        std::string query;
        std::string score;
    };
    const Case cases[] = {
        {"exact name, content twice", snippet("method", "getName", "getName(); return GETNAME;"), "GetName",
         "14.399999999999999"},
        {"name contains the term", snippet("function", "parseLine", "x"), "parse", "6.0"},
        {"a repeated term counts twice", snippet("function", "parseLine", "x"), "Parse parse", "12.0"},
        {"content seven times counts as five", snippet("variable", "v", "aa aa aa aa aa aa aa"), "aa", "3.5"},
        {"non-overlapping occurrences", snippet("variable", "v", "aaaa"), "aa", "2.0"},
        {"kind compared exactly", snippet("Function", "run", ""), "run", "10.0"},
        {"a file hit only by its path", snippet("file", "x.json", "{}", "data/config/x.json"), "config", "1.6"},
        {"class factor", snippet("class", "App", "class App"), "app", "12.65"},
        {"nothing matches", snippet("function", "f", "g"), "zzz", "0.0"},
        {"Chinese terms split at an ideographic space", snippet("function", "相加", "返回 甲 + 乙"), "相加\u3000甲",
         "13.799999999999999"},
        {"final sigma", snippet("variable", "\u03bf\u03b4\u03bf\u03c2", ""), "ΟΔΟΣ", "10.0"},
    };
    // Each query goes through query_terms first, so the cases also cover lower-casing and
    // splitting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(score_text(score_snippet(c.snippet, query_terms(c.query))), c.score);
    }
    // Tab, ideographic space and no-break space all separate terms, so nothing is left of this
    // query.
    EXPECT_EQ(query_terms(" \t\u3000 \u00a0"), std::vector<std::string>{});
}

// Twelve snippets tie on a content hit and one function matches by name. The function is stored
// last and must come first; the tied ones keep the order of the index.
TEST_F(CodeIndexTest, SearchRanksStablyAndCutsTheList) {
    const std::string p = project_.path();
    CodeIndex index;
    for (int i = 0; i < 12; ++i) index.snippets.push_back(snippet("variable", "v" + std::to_string(i), "hit"));
    index.snippets.push_back(snippet("function", "hit", "x"));
    store_index(p, vx::write_json_compact(index));

    auto hits = search_code_index(p, "hit", std::nullopt);
    ASSERT_TRUE(hits.ok()) << hits.error();
    // 13 snippets match, and the default limit keeps 10: the function and then v0 to v8.
    ASSERT_EQ(hits->size(), 10u);
    EXPECT_EQ(hits->front().snippet.name, "hit");
    EXPECT_EQ(hits->at(1).snippet.name, "v0");
    EXPECT_EQ(hits->at(9).snippet.name, "v8");
    // 10 for the exact name times 1.2 for a function gives 12.0; the content "x" adds nothing.
    EXPECT_EQ(vx::write_json_compact(hits->front()),
              R"({"snippet":{"file_path":"src/x.ts","kind":"function","name":"hit","content":"x","start_line":1,)"
              R"("end_line":1},"score":12.0})");
    // A limit of 0 is taken literally and does not fall back to the default of 10.
    EXPECT_EQ(search_code_index(p, "hit", 0).value().size(), 0u);
    EXPECT_EQ(search_code_index(p, "hit", 100).value().size(), 13u);
    // A query of white space has no terms and finds nothing, but it is not an error.
    EXPECT_EQ(search_code_index(p, " \u3000 ", std::nullopt).value().size(), 0u);
}

// The commands keep the parsed index in memory: what they answer must be what a fresh read of the file
// on disk answers, however the file changed since (rebuilt, rewritten in place with the same length at
// once, replaced by something unreadable, removed).
TEST_F(CodeIndexTest, TheKeptIndexAnswersWhatAFreshReadAnswers) {
    const std::string p = project_.path();
    // Covers a Chinese name, several terms, a short term and one without a match. "cache" has
    // nothing to find until the rebuild below adds src/cache.ts.
    const std::vector<std::string> queries = {"相加", "parse render", "fn", "cache 配置", "zzz"};
    // Compares search, status and summaries with the file as it is now. An ASSERT in here leaves
    // the lambda only, so the steps after the call still run.
    const auto expect_fresh = [&](const std::string& when) {
        SCOPED_TRACE(when);
        // A new cache holds no entries, so its first lookup has to read and parse the file.
        IndexCache fresh;
        const IndexLookup read = fresh.lookup(index_file(p));
        ASSERT_EQ(read.failure, IndexLookup::Failure::None) << read.cause;
        for (const std::string& q : queries) {
            auto kept = search_code_index(p, q, 100);
            ASSERT_TRUE(kept.ok()) << kept.error();
            // Compared as JSON text, which covers order, scores and snippet contents at once.
            EXPECT_EQ(vx::write_json_compact(kept.value()), vx::write_json_compact(search_index(*read.index, q, 100)))
                << q;
        }
        EXPECT_EQ(get_index_status(p).meta, read.index->index.meta);
        std::vector<FileSummary> summaries;
        for (const auto& [path, summary] : read.index->index.file_summaries) summaries.push_back(summary);
        EXPECT_EQ(get_file_summaries(p).value(), summaries);
    };
    write_file(p + "/lib.voxc", "函数 相加(甲, 乙) ｛\n  返回 甲 + 乙\n｝\n");
    write_file(p + "/src/parse.rs", "fn parse() {\n    render();\n}\n");
    ASSERT_TRUE(build_code_index(p).ok());
    expect_fresh("built");
    expect_fresh("asked again");

    write_file(p + "/src/cache.ts", "export function cache() {}\n// 配置\n");
    ASSERT_TRUE(build_code_index(p).ok());
    expect_fresh("rebuilt with one more file");

    // Rewritten in place at once, with the same length: neither the size nor, on a coarse clock, the time
    // tells the two apart.
    std::string text = slurp(index_file(p));
    const std::size_t at = text.find("parse");
    ASSERT_NE(at, std::string::npos);
    // Five bytes for five, so the size stays the same. Searches ignore case, but the returned
    // snippets show the stored spelling, so a stale answer would differ.
    text.replace(at, 5, "PARSE");
    write_file(index_file(p), text);
    expect_fresh("rewritten in place");
    text.replace(text.find("render"), 6, "xxxxxx");
    write_file(index_file(p), text);
    expect_fresh("rewritten in place again");

    // No longer valid JSON: the search must report this and not answer from the records parsed
    // before.
    write_file(index_file(p), "[");
    EXPECT_EQ(search_code_index(p, "fn", 1).error(), "解析索引失败: EOF while parsing a list at line 1 column 1");
    fs::remove(index_file(p));
    EXPECT_EQ(search_code_index(p, "fn", 1).error(), "索引不存在，请先构建索引");
    // The text was stored once before, but the failures in between dropped its entry, so it has to
    // be parsed again.
    write_file(index_file(p), text);
    expect_fresh("back again");
    ASSERT_TRUE(reset_code_index(p).ok());
    EXPECT_EQ(search_code_index(p, "fn", 1).error(), "索引不存在，请先构建索引");
}

// Equal pointers prove that no second parse took place, since each parse makes a new object.
TEST_F(CodeIndexTest, AnUnchangedIndexIsParsedOnce) {
    const std::string p = project_.path();
    write_file(p + "/a.rs", "fn a() {}\n");
    ASSERT_TRUE(build_code_index(p).ok());
    for (const long long window : {0LL, 2'000'000'000LL}) {  // settled at once, or only compared by content
        IndexCache cache(2, window);
        const auto first = cache.lookup(index_file(p)).index;
        ASSERT_TRUE(first);
        EXPECT_EQ(cache.lookup(index_file(p)).index, first);
        // White space after the value is allowed, so the records stay equal while size and content
        // change. That forces a new parse and a new object.
        write_file(index_file(p), slurp(index_file(p)) + " ");
        const auto changed = cache.lookup(index_file(p)).index;
        EXPECT_NE(changed, first);
        EXPECT_EQ(changed->index, first->index);
        cache.forget(index_file(p));
        // `changed` still holds the earlier object, so the newly parsed one cannot land at the
        // same address and pass for it.
        EXPECT_NE(cache.lookup(index_file(p)).index, changed);
    }
}

TEST_F(CodeIndexTest, AbsentAndCorruptIndexesHaveTheirOwnTexts) {
    const std::string p = project_.path();
    // Even a blank query reports the absent index, so the index is looked up before the query can
    // yield an empty result.
    EXPECT_EQ(search_code_index(p, " ", std::nullopt).error(), "索引不存在，请先构建索引");
    EXPECT_EQ(get_file_summaries(p).error(), "索引不存在");
    EXPECT_EQ(vx::write_json_compact(get_index_status(p)), R"({"exists":false,"meta":null})");

    // A single byte that is not valid UTF-8 fails in reading, before the parser sees it, and so
    // has a text of its own.
    store_index(p, "\xFF");
    EXPECT_EQ(search_code_index(p, "a", std::nullopt).error(), "读取索引失败: stream did not contain valid UTF-8");
    EXPECT_EQ(get_file_summaries(p).error(), "读取索引失败: stream did not contain valid UTF-8");
    // The status has no room for a cause: an unreadable index counts as not existing.
    EXPECT_FALSE(get_index_status(p).exists);

    // An empty file can be read but not parsed. The error points to column 0, as no byte was
    // consumed.
    store_index(p, "");
    EXPECT_EQ(search_code_index(p, "a", std::nullopt).error(),
              "解析索引失败: EOF while parsing a value at line 1 column 0");
    EXPECT_EQ(get_file_summaries(p).error(), "解析索引失败: EOF while parsing a value at line 1 column 0");
    EXPECT_FALSE(get_index_status(p).exists);
}

// Starts from one valid index and varies it: reordered members, unknown members and the array form
// are accepted, while repeated or missing fields, wrong number types and trailing text are refused
// with an exact position.
TEST_F(CodeIndexTest, TheIndexFileIsReadStrictly) {
    const std::string meta =
        R"({"project_path":"/p","created_at":"t","file_count":1,"snippet_count":1,"total_lines":1})";
    const std::string snip = R"({"file_path":"a.rs","kind":"function","name":"main","content":"fn main(){}",)"
                             R"("start_line":1,"end_line":1})";
    const std::string sums = R"({"a.rs":{"path":"a.rs","line_count":1,"symbols":["function: main"]}})";
    const std::string good = R"({"meta":)" + meta + R"(,"snippets":[)" + snip + R"(],"file_summaries":)" + sums + "}";
    // Column of the byte that ends `part` at its `nth` occurrence (1-based columns on line 1).
    auto column_after = [](const std::string& text, const std::string& part, int nth = 1) {
        std::size_t pos = std::string::npos;
        for (int i = 0; i < nth; ++i) pos = text.find(part, pos == std::string::npos ? 0 : pos + 1);
        // The 0-based start plus the length is the 1-based column of the last byte: a part of 2
        // bytes at offset 3 ends in column 5.
        return std::to_string(pos + part.size());
    };
    // Works on a copy of the valid text, so each variant differs from it in one place. `from` must
    // occur in it.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: reads
    };
    // The error is expected at the end of the second "meta" key, before its value is read.
    const std::string twice = R"({"meta":)" + meta + R"(,"meta":)" + meta + R"(,"snippets":[],"file_summaries":{}})";
    const std::string no_summaries = R"({"meta":)" + meta + R"(,"snippets":[]})";
    // In array form the elements stand for the fields in order. Two of three are given, so the
    // error falls on the closing bracket.
    const std::string two_values = "[" + meta + ",[]]";
    const std::string minus = replaced(R"("start_line":1)", R"("start_line":-1)");
    const std::string fraction = replaced(R"("start_line":1)", R"("start_line":1.5)");
    // The blank after the value is accepted and the "x" is not; it is the last byte, so its column
    // equals the length.
    const std::string trailing = good + " x";
    const Case cases[] = {
        {"as written", good, ""},
        {"other order, an extra member",
         R"({"version":[{"deep":[[{}]]}],"file_summaries":)" + sums + R"(,"snippets":[)" + snip + R"(],"meta":)" +
             meta + "}",
         ""},
        {"array forms",
         R"([["/p","t",1,1,1],[["a.rs","function","main","fn main(){}",1,1]],)"
         R"({"a.rs":["a.rs",1,["function: main"]]}])",
         ""},
        {"a line break at the end", good + "\n", ""},
        {"meta twice", twice, "duplicate field `meta` at line 1 column " + column_after(twice, R"("meta")", 2)},
        {"no file_summaries", no_summaries,
         "missing field `file_summaries` at line 1 column " + std::to_string(no_summaries.size())},
        {"two values", two_values,
         "invalid length 2, expected struct CodeIndex with 3 elements at line 1 column " +
             std::to_string(two_values.size())},
        {"negative line", minus,
         "invalid value: integer `-1`, expected usize at line 1 column " + column_after(minus, R"("start_line":-1)")},
        {"fractional line", fraction,
         "invalid type: floating point `1.5`, expected usize at line 1 column " +
             column_after(fraction, R"("start_line":1.5)")},
        {"text after the value", trailing, "trailing characters at line 1 column " + std::to_string(trailing.size())},
    };
    const std::string p = project_.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_index(p, c.text);
        auto summaries = get_file_summaries(p);
        if (c.error.empty()) {
            ASSERT_TRUE(summaries.ok()) << summaries.error();
            // The accepted forms must all yield the same single summary, however the text was laid
            // out.
            EXPECT_EQ(summaries.value(), (std::vector<FileSummary>{{"a.rs", 1, {"function: main"}}}));
            // The path comes from the stored meta and not from the argument, so it is "/p" and not
            // the temporary folder.
            EXPECT_EQ(get_index_status(p).meta->project_path, "/p");
        } else {
            EXPECT_EQ(summaries.ok() ? "ok" : summaries.error(), "解析索引失败: " + c.error);
            EXPECT_FALSE(get_index_status(p).exists);
        }
    }
}

TEST_F(CodeIndexTest, SummariesComeByPathAndResetRemovesTheIndex) {
    const std::string p = project_.path();
    CodeIndex index;
    // Entered out of order on purpose; the reply must come back sorted.
    for (const char* path : {"src/a/b.rs", "a.rs", "src/a.rs", "B.rs"}) index.file_summaries[path] = {path, 1, {}};
    // A path named twice keeps the later entry.
    std::string text = vx::write_json_compact(index);
    // The text ends in "}}": the last brace closes the index and the one before it file_summaries,
    // its final member. Inserting two bytes before the end therefore adds an entry to that map.
    text.insert(text.size() - 2, R"(,"a.rs":{"path":"a.rs","line_count":7,"symbols":[]})");
    store_index(p, text);
    auto summaries = get_file_summaries(p);
    ASSERT_TRUE(summaries.ok()) << summaries.error();
    std::vector<std::string> order;
    for (const auto& s : summaries.value()) order.push_back(s.path + ":" + std::to_string(s.line_count));
    // Byte order: "B" sorts before "a", and "src/a.rs" before "src/a/b.rs" because "." is one
    // below "/". a.rs has 7 lines from the later entry. A repeated map key is accepted, unlike a
    // repeated struct field.
    EXPECT_EQ(order, (std::vector<std::string>{"B.rs:1", "a.rs:7", "src/a.rs:1", "src/a/b.rs:1"}));

    ASSERT_TRUE(reset_code_index(p).ok());
    EXPECT_FALSE(fs::exists(index_dir_for_project(p)));
    EXPECT_EQ(vx::write_json_compact(get_index_status(p)), R"({"exists":false,"meta":null})");
    // Reset succeeds without an index and, as the last check shows, does not create the folder
    // either.
    ASSERT_TRUE(reset_code_index(p).ok());  // nothing to remove
    ASSERT_TRUE(reset_code_index(project_.path() + "/never").ok());
    EXPECT_FALSE(fs::exists(index_dir_for_project(project_.path() + "/never")));
}

}  // namespace
