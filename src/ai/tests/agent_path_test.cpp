// The check that keeps the agent's file tools inside the project, on real folders and links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ai/ai_commands.h"
#include "testing/temp_dir.h"

namespace {

using vx::test::TempDir;
using vx::test::write_file;

// The command's reply: null, or its refusal as the page receives it.
std::string check(const std::string& project, const std::string& path) {
    const vx::Status s = vx::ai::check_agent_path(project, path);
    return s.ok() ? "null" : s.error();
}

TEST(AgentPath, LinksAreFollowedToWhereTheyLead) {
    TempDir outside, base;
    const std::string project = base / "proj";
    write_file(project + "/src/main.vx", "");
    write_file(outside / "secret.txt", "");
    std::filesystem::create_directories(project + "/.git");
    // Links inside the project: to a folder and a file outside, dangling to outside, to a place inside, a loop.
    ::symlink(outside.path().c_str(), (project + "/out").c_str());
    ::symlink((outside / "secret.txt").c_str(), (project + "/notes.txt").c_str());
    ::symlink((outside / "new.txt").c_str(), (project + "/dangling.txt").c_str());
    ::symlink("../proj-sibling", (project + "/sibling").c_str());
    ::symlink("src", (project + "/source").c_str());
    ::symlink("loop-b", (project + "/loop-a").c_str());
    ::symlink("loop-a", (project + "/loop-b").c_str());
    // The project itself opened through a link.
    ::symlink(project.c_str(), (base / "proj-link").c_str());

    struct Case {
        std::string path;
        bool inside;
    };
    const Case cases[] = {
        {project, true},
        {project + "/src/main.vx", true},
        {project + "/src/new/deeper/file.vx", true},  // nothing of it exists yet
        {project + "/source/main.vx", true},
        {project + "/source/../src/x", true},
        {"src/main.vx", true},  // relative to the project
        {project + "/out", false},
        {project + "/out/secret.txt", false},
        {project + "/out/not-yet/there.txt", false},
        {project + "/notes.txt", false},
        {project + "/dangling.txt", false},
        {project + "/sibling/x", false},
        {project + "/../proj-sibling/x", false},
        {project + "/src/../../x", false},
        {project + "x/y", false},  // a sibling folder whose name starts like the project's
        {"/etc/passwd", false},
    };
    for (const std::string& root : {project, base / "proj-link", project + "/"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(root + " | " + c.path);
            EXPECT_EQ(check(root, c.path), c.inside ? "null" : "路径位于项目之外: " + c.path);
        }
    }

    EXPECT_EQ(check(project, project + "/loop-a/x"),
              "路径无效: " + project + "/loop-a/x (Too many levels of symbolic links (os error 40))");
    EXPECT_EQ(check(base / "missing", "x"),
              "项目路径无效: " + (base / "missing") + " (No such file or directory (os error 2))");
}

}  // namespace
