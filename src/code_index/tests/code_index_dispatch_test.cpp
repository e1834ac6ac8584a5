// The index commands as the page calls them: camelCase keys in, JSON out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/command_doubles.h"
#include "testing/temp_dir.h"

namespace {

using vx::test::TempDir;
using vx::test::write_file;


using vx::test::call_command;

// Runs one project through build, status, search, summaries and reset, then the two error replies.
// The order matters: the status, search and summaries need the built index, and the missing-index
// text needs the reset.
TEST(CodeIndexCommands, TakeProjectPathQueryAndMaxResults) {
    TempDir data, project;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may no longer hold the old value once setenv has
    // run.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    write_file(project / "lib.voxc", "函数 相加(甲, 乙) ｛\n  返回 甲 + 乙\n｝\n函数 相减()\n");
    const std::string key = R"({"projectPath":)" + vx::write_json_compact(project.path());

    auto built = call_command("build_code_index", key + "}");
    ASSERT_TRUE(built.ok) << built.json;
    EXPECT_EQ(built.json.find(R"({"project_path":)"), 0u);
    EXPECT_NE(built.json.find(R"("file_count":1,"snippet_count":2,"total_lines":4})"), std::string::npos);
    EXPECT_EQ(call_command("get_index_status", key + "}").json, R"({"exists":true,"meta":)" + built.json + "}");
    // The score fits 10 for the exact name plus 1.5 for one hit in the content, times 1.2 for a
    // function: 13.8, printed as the nearest double's digits.
    EXPECT_EQ(
        call_command("search_code_index", key + R"(,"query":"相加","maxResults":1})").json,
        R"([{"snippet":{"file_path":"lib.voxc","kind":"function","name":"相加","content":)"
        R"("函数 相加(甲, 乙) ｛\n  返回 甲 + 乙\n｝","start_line":1,"end_line":3},"score":13.799999999999999}])");
    EXPECT_EQ(call_command("search_code_index", key + R"(,"query":"相","maxResults":null})").json.substr(0, 2), "[{");
    EXPECT_EQ(call_command("get_file_summaries", key + "}").json,
              R"([{"path":"lib.voxc","line_count":4,"symbols":["function: 相加","function: 相减"]}])");
    EXPECT_EQ(call_command("reset_code_index", key + "}").json, "null");
    // maxResults is left out here and null above; both are accepted.
    auto missing = call_command("search_code_index", key + R"(,"query":"x"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.json, R"("索引不存在，请先构建索引")");
    EXPECT_EQ(
        call_command("search_code_index", key + R"(,"query":"x","maxResults":-1})").json,
        R"("invalid args `maxResults` for command `search_code_index`: invalid value: integer `-1`, expected usize")");

    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
