/*
 * Checks how a folder becomes a repository: opening one from a path, including a subfolder or a
 * folder outside any repository, and creating one with git_init. Failures are recognised by the
 * prefix of the operation and, where it matters, by the class and code that follow.
 */
#include "fixture.h"
#include "git/repo.h"

namespace vx::git {
namespace {

using namespace testing;

TEST(OpenRepo, FolderOutsideAnyRepositoryGivesNotFound) {
    TempDir dir;
    auto status = git_status(dir.str());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().rfind("无法打开 Git 仓库: ", 0), 0u) << status.error();
    EXPECT_NE(status.error().find("; class=Repository (6); code=NotFound (-3)"), std::string::npos) << status.error();
    // The info call reports the same situation as a plain false, not as an error.
    EXPECT_FALSE(git_repo_info(dir.str()).is_repo);
}

TEST(OpenRepo, SubfolderOpensTheEnclosingRepositoryWithRepositoryPaths) {
    Repo repo;
    repo.commit({{"top.txt", "a\n"}, {"sub/inner.txt", "b\n"}}, "base");
    repo.write("top.txt", "changed\n");
    auto status = git_status((repo.dir() / "sub").string());
    ASSERT_TRUE(status.ok()) << status.error();
    // The path is relative to the repository root although the call named "sub". Replacing one
    // line counts as one added and one removed.
    EXPECT_EQ(describe(status.value()), std::vector<std::string>{"top.txt modified unstaged +1 -1"});
}

TEST(OpenRepo, NulInPathIsRefusedBeforeTheLibrary) {
    // The length 6 keeps the NUL and the "x"; without it the string would end at "/tmp", a
    // different and valid path.
    const std::string path("/tmp\0x", 6);
    EXPECT_EQ(git_status(path).error(),
              "无法打开 Git 仓库: data contained a nul byte that could not be represented as a string");
    EXPECT_EQ(git_init(path).error(),
              "初始化 Git 仓库失败: data contained a nul byte that could not be represented as a string");
}

TEST(GitInit, CreatesMissingFoldersAndARepository) {
    TempDir dir;
    const auto target = dir.path() / "a" / "b" / "project";
    ASSERT_TRUE(git_init(target.string()).ok());
    EXPECT_TRUE(fs::is_directory(target / ".git"));
    EXPECT_EQ(git(target, {"rev-parse", "--is-inside-work-tree"}), "true\n");
    auto info = git_repo_info(target.string());
    EXPECT_TRUE(info.is_repo);
    EXPECT_FALSE(info.branch.has_value());  // unborn
}

TEST(GitInit, OnAnExistingRepositoryKeepsItsHistory) {
    Repo repo;
    const std::string head = repo.commit({{"f.txt", "x\n"}}, "first");
    ASSERT_TRUE(git_init(repo.str()).ok());
    EXPECT_EQ(repo.head(), head);
    EXPECT_EQ(repo.git({"log", "--format=%s"}), "first\n");
}

TEST(GitInit, FailureCarriesItsPrefix) {
    TempDir dir;
    write_file(dir.path() / "file", "not a folder");
    // A regular file stands where a parent folder is needed, so the folders cannot be created.
    auto r = git_init((dir.path() / "file" / "repo").string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("初始化 Git 仓库失败: ", 0), 0u) << r.error();
}

}  // namespace
}  // namespace vx::git
