// The project commands as the page calls them: by name, with camelCase keys, answered as JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "testing/command_doubles.h"
#include "testing/temp_dir.h"

namespace {

using vx::test::slurp;
using vx::test::TempDir;
using vx::test::write_file;

// Answers pick_folder with a preset value instead of showing a dialog; an empty optional plays the
// part of a cancelled one.
struct FakeWindow : vx::Window {
    std::optional<std::string> answer;
    vx::Status set_zoom(double) override { return {}; }
    std::optional<std::string> pick_folder() override { return answer; }
};

using vx::test::call_command;

// Yields a JSON string with its quotes and escapes, so a path can be spliced into the request
// text.
std::string quoted(const std::string& text) { return vx::write_json_compact(text); }

TEST(ProjectCommands, FileCommandsTakeCamelCaseKeys) {
    TempDir d;
    // The calls form a chain: the first file is created, filled, copied to the second, renamed to
    // 丙.vx and read back, so the final read depends on all steps before it. A command without a
    // result answers null.
    const std::string a = d / "甲 文件.vx", b = d / "乙/乙 文件.vx";
    EXPECT_EQ(call_command("create_file", R"({"path":)" + quoted(a) + "}").json, "null");
    EXPECT_EQ(call_command("write_file_content", R"({"path":)" + quoted(a) + R"(,"content":"类 甲\n"})").json, "null");
    EXPECT_EQ(call_command("copy_path", R"({"src":)" + quoted(a) + R"(,"dest":)" + quoted(b) + "}").json, "null");
    EXPECT_EQ(
        call_command("rename_path", R"({"oldPath":)" + quoted(b) + R"(,"newPath":)" + quoted(d / "丙.vx") + "}").json,
        "null");
    EXPECT_EQ(call_command("read_file_content", R"({"path":)" + quoted(d / "丙.vx") + "}").json, R"("类 甲\n")");
    EXPECT_EQ(call_command("get_project_name", R"({"path":"/a/演示/"})").json, R"("演示")");
    auto refused = call_command("delete_path", R"({"path":)" + quoted(d / "无") + "}");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.json, R"("路径不存在")");
    // Only the first key is misspelt, in snake case; it is treated as missing, not accepted as an
    // alias.
    auto bad = call_command("rename_path", R"({"old_path":"/x","newPath":"/y"})");
    EXPECT_EQ(
        bad.json,
        R"("invalid args `oldPath` for command `rename_path`: command rename_path missing required key oldPath")");
}

TEST(ProjectCommands, TreeAndScansAnswerTheirRecords) {
    TempDir d;
    write_file(d / "基本库/库.vx", "库");
    write_file(d / "主.vx", "主");
    // A file's record has no children key at all, while a folder's has one.
    EXPECT_EQ(call_command("read_directory", R"({"path":)" + quoted(d.path()) + "}").json,
              R"([{"id":"基本库","label":"基本库","children":[{"id":"基本库/库.vx","label":"库.vx"}]},)"
              R"({"id":"主.vx","label":"主.vx"}])");
    EXPECT_EQ(call_command("scan_vexorin_sources", R"({"path":)" + quoted(d.path()) + "}").json,
              R"([{"relative_path":"主.vx","content":"主"}])");
    EXPECT_EQ(call_command("scan_stdlib_sources", R"({"path":)" + quoted(d.path()) + "}").json,
              R"([{"relative_path":"基本库/库.vx","content":"库"}])");
}

TEST(ProjectCommands, RecentProjectsAnswerTheList) {
    TempDir d;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", d.path().c_str(), 1);
    auto added = call_command("add_recent_project", R"({"path":"/w/演示"})");
    EXPECT_TRUE(added.ok);
    // The 50 bytes, with 演示 taking six each time, end just before the time value, which changes
    // from run to run.
    EXPECT_EQ(added.json.substr(0, 50), R"([{"name":"演示","path":"/w/演示","opened_at":")");
    // Equality includes the time, so the list is answered as stored.
    EXPECT_EQ(call_command("get_recent_projects", "{}").json, added.json);
    EXPECT_EQ(call_command("remove_recent_project", R"({"path":"/w/演示"})").json, "[]");
    EXPECT_EQ(call_command("clear_recent_projects", "{}").json, "null");
    // Clearing writes an empty list and keeps the file.
    EXPECT_EQ(slurp(d / "VexOrinIDE/recent_projects.json"), "{\n  \"projects\": []\n}");
    // The environment belongs to the whole process, so it is put back for later tests. The checks
    // above are EXPECTs, which do not return early past this point.
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(ProjectCommands, PickFolderAnswersThePathOrNull) {
    auto window = std::make_shared<FakeWindow>();
    window->answer = "/home/用户/项目";
    EXPECT_EQ(call_command("pick_folder", "{}", window).json, R"("/home/用户/项目")");
    window->answer.reset();
    // Cancelling is a success with null; having no window is an error.
    auto cancelled = call_command("pick_folder", "{}", window);
    EXPECT_TRUE(cancelled.ok);
    EXPECT_EQ(cancelled.json, "null");
    auto no_window = call_command("pick_folder", "{}");
    EXPECT_FALSE(no_window.ok);
    EXPECT_EQ(no_window.json, R"("the calling webview is not the main webview of a window")");
}

}  // namespace
