#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ListFolder, TellsFoldersAndLinksApartFollowingLinksForFolderness) {
    vx::test::TempDir d;
    vx::test::write_file(d / "文件.txt", "x");
    fs::create_directory(d / "子目录");
    fs::create_directory_symlink(d / "子目录", d / "目录链接");
    fs::create_symlink(d / "文件.txt", d / "文件链接");
    fs::create_symlink(d / "无", d / "断链");

    vx::UniqueFd dir(::open(d.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir);
    std::vector<vx::FolderEntry> entries;
    ASSERT_EQ(vx::list_folder(dir.get(), entries), 0);
    // A second listing of the same descriptor starts from the top again.
    std::vector<vx::FolderEntry> again;
    ASSERT_EQ(vx::list_folder(dir.get(), again), 0);
    EXPECT_EQ(again.size(), entries.size());

    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<std::string> described;
    for (const auto& e : entries) described.push_back(e.name + (e.is_dir ? " dir" : "") + (e.is_link ? " link" : ""));
    EXPECT_EQ(described,
              (std::vector<std::string>{"子目录 dir", "文件.txt", "文件链接 link", "断链 link", "目录链接 dir link"}));
}

}  // namespace
