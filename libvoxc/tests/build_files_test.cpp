// Files of a build: replaced whole or left as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/build_files.h"
#include "ide_test_support.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

TEST(BuildFiles, AFileIsReplacedWholeOrLeftAsItWas) {
    test::TempProject project;
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    std::string path = (root / "a" / "b" / "file.bin").string();
    EXPECT_EQ(replaceFile(path, std::string("one\0two", 7)), "");
    EXPECT_EQ(readFileBytes(path), std::string("one\0two", 7));
    EXPECT_EQ(replaceFile(path, "three"), "");
    EXPECT_EQ(readFileBytes(path), "three");
    EXPECT_FALSE(fs::exists(path + ".part"));

    // The target is a folder: the old content stays, nothing is left beside it.
    fs::create_directories(root / "folder");
    EXPECT_NE(replaceFile((root / "folder").string(), "x"), "");
    EXPECT_TRUE(fs::is_directory(root / "folder"));
    EXPECT_FALSE(fs::exists(root / "folder.part"));
    EXPECT_NE(makeFolder(path), "") << "a file where the folder should be";
    EXPECT_FALSE(readFileBytes((root / "missing").string()));
}

}  // namespace
}  // namespace voxc
