// The Git rows of the command table reach the service and answer its JSON.
#include "fixture.h"
#include "testing/command_doubles.h"

namespace vx::git {
namespace {

using namespace testing;

CommandReply call(const std::string& name, const std::string& args) { return vx::test::call_command(name, args); }

// Gives the text as a quoted and escaped JSON string, so callers paste it into the arguments
// without adding quotes.
std::string json_text(const std::string& s) { return write_json_compact(s); }

// The steps build on one another: the staged file is what git_status lists, and the commit made
// from it is what the log shows and what leaves the diff empty.
TEST(GitCommandRows, AnswerThroughTheDispatcher) {
    TempDir outside;
    auto info = call("git_repo_info", R"({"path":)" + json_text(outside.str()) + "}");
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.json, R"({"is_repo":false,"branch":null,"ahead":0,"behind":0,"root":null})");

    Repo repo;
    repo.write("a.txt", "a\n");
    const std::string path = json_text(repo.str());
    EXPECT_EQ(call("git_stage", R"({"path":)" + path + R"(,"filePath":"a.txt"})").json, "null");
    auto status = call("git_status", R"({"path":)" + path + "}");
    EXPECT_EQ(status.json,
              R"([{"path":"a.txt","status":"added","staged":true,"old_path":null,"additions":1,"deletions":0}])");
    auto commit = call("git_commit", R"({"path":)" + path + R"(,"message":"m"})");
    EXPECT_TRUE(commit.ok);
    EXPECT_EQ(commit.json, "\"" + repo.head().substr(0, 7) + "\"");

    // A limit of 0 means no entries, while null counts as not given and still lists the commit.
    EXPECT_EQ(call("git_log", R"({"path":)" + path + R"(,"limit":0})").json, "[]");
    auto log = call("git_log", R"({"path":)" + path + R"(,"limit":null})");
    EXPECT_EQ(log.json.rfind(R"([{"id":")" + repo.head() + "\"", 0), 0u) << log.json;
    EXPECT_EQ(call("git_diff", R"({"path":)" + path + R"(,"staged":null})").json, "[]");
    EXPECT_EQ(call("git_branches", R"({"path":)" + path + "}").json,
              R"([{"name":"main","is_current":true,"is_remote":false,"upstream":null}])");
    EXPECT_EQ(call("git_push", R"({"path":)" + path + "}").json, "\"没有配置远程仓库，请先添加远程仓库\"");

    // The same directory gave a normal "is_repo":false answer from git_repo_info above; git_status
    // instead refuses it with an error text.
    auto refused = call("git_status", R"({"path":)" + json_text(outside.str()) + "}");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.json.rfind("\"无法打开 Git 仓库: ", 0), 0u) << refused.json;
}

}  // namespace
}  // namespace vx::git
