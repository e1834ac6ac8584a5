/*
 * Runs the file commands on real files and compares both the answer and what is left on disk. A
 * test builds its own temporary folder, calls a command, then inspects the result with slurp or
 * std::filesystem, so no files pass from one test to another. Errors are compared as whole strings
 * through outcome, which fixes the wording of a message as well as which check fires first. Some
 * tests depend on the rights of the process: one gives a file to another owner, and the permission
 * cases make their calls through as_nobody.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "project/file_commands.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace vx::project;
using vx::test::exists_no_follow;
using vx::test::slurp;
using vx::test::TempDir;
using vx::test::write_file;
namespace fs = std::filesystem;

// Flattening to one string lets success and failure share a single EXPECT_EQ, and a mismatch then
// prints the error text itself.
std::string outcome(const vx::Status& s) { return s.ok() ? "ok" : s.error(); }
// The value of a successful Result is dropped here; a test that cares about it reads value() on
// its own.
template <class T>
std::string outcome(const vx::Result<T>& r) {
    return r.ok() ? "ok" : r.error();
}

TEST(FileCommands, EachFailureHasItsText) {
    // Both members take the folder because some messages contain its path, which is known only
    // once the case runs.
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> run;
        std::function<std::string(const TempDir&)> expected;
    };
    // The inner lambda captures the text by value, since the parameter is gone by the time the
    // case is evaluated.
    auto fixed = [](std::string text) { return [text](const TempDir&) { return text; }; };
    // System error texts follow from where the walk stops: with 笔记 1.txt a plain file, making it
    // as the parent folder gives error 17, while making 笔记 1.txt/x gives error 20 because a
    // component above is no folder. The path in a message differs too: a missing file is echoed as
    // given, double slash included, whereas a folder is named without its "/./" and trailing
    // slash.
    const Case cases[] = {
        {"create_file on a folder", [](auto& d) { return outcome(create_file(d / "文件夹")); }, fixed("文件已存在")},
        {"create_directory on a file", [](auto& d) { return outcome(create_directory(d / "笔记 1.txt")); },
         fixed("目录已存在")},
        {"create_file below a file", [](auto& d) { return outcome(create_file(d / "笔记 1.txt/x.vx")); },
         fixed("创建目录失败: File exists (os error 17)")},
        {"create_directory below a file", [](auto& d) { return outcome(create_directory(d / "笔记 1.txt/x/y")); },
         fixed("创建目录失败: Not a directory (os error 20)")},
        {"delete_path of nothing", [](auto& d) { return outcome(delete_path(d / "无")); }, fixed("路径不存在")},
        {"rename_path of nothing", [](auto& d) { return outcome(rename_path(d / "无", d / "新")); },
         fixed("路径不存在")},
        {"rename_path onto a file", [](auto& d) { return outcome(rename_path(d / "文件夹", d / "笔记 1.txt")); },
         fixed("目标路径已存在")},
        {"rename_path into a missing folder",
         [](auto& d) { return outcome(rename_path(d / "笔记 1.txt", d / "无/笔记.txt")); },
         fixed("重命名失败: No such file or directory (os error 2)")},
        {"copy_path of nothing", [](auto& d) { return outcome(copy_path(d / "无", d / "新")); }, fixed("源路径不存在")},
        {"read of nothing", [](auto& d) { return outcome(read_file_content(d.path() + "//无.vx")); },
         [](auto& d) { return "文件不存在: " + d.path() + "//无.vx"; }},
        {"read of a folder", [](auto& d) { return outcome(read_file_content(d.path() + "/./文件夹/")); },
         [](auto& d) { return "路径是目录而非文件: " + (d / "文件夹"); }},
        {"read of binary", [](auto& d) { return outcome(read_file_content(d / "二进制.bin")); },
         fixed("读取文件失败: stream did not contain valid UTF-8")},
        {"write to a folder", [](auto& d) { return outcome(write_file_content(d.path() + "/文件夹/.", "x")); },
         [](auto& d) { return "路径是目录而非文件: " + (d / "文件夹"); }},
        {"write into a missing folder", [](auto& d) { return outcome(write_file_content(d / "无/a.vx", "x")); },
         fixed("写入文件失败: No such file or directory (os error 2)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is made inside the loop, so whatever one case leaves behind cannot change the
        // answer of the next.
        TempDir d;
        fs::create_directory(d / "文件夹");
        write_file(d / "笔记 1.txt", "原文");
        // The explicit length keeps all four bytes; without it the string would end at the zero
        // byte after two. 0xFF can't occur in valid UTF-8, so the read must fail.
        write_file(d / "二进制.bin", std::string("\xff\xfe\x00\x01", 4));
        EXPECT_EQ(c.run(d), c.expected(d));
        EXPECT_EQ(slurp(d / "笔记 1.txt"), "原文");  // no failure touches what was there
    }
}

TEST(FileCommands, CreateMakesMissingFoldersAndEmptyEntries) {
    TempDir d;
    // Two folder levels are missing here, so creating just the direct parent would not be enough.
    ASSERT_TRUE(create_file(d / "源 码/模块 一/主程序.vx").ok());
    EXPECT_TRUE(fs::is_regular_file(d / "源 码/模块 一/主程序.vx"));
    EXPECT_EQ(fs::file_size(d / "源 码/模块 一/主程序.vx"), 0u);
    ASSERT_TRUE(create_directory(d / "甲/乙 丙/丁").ok());
    EXPECT_TRUE(fs::is_directory(d / "甲/乙 丙/丁"));
}

TEST(FileCommands, CreateNeverWritesThroughSomethingThatAppearedAtThePath) {
    // A dangling link does not "exist" to the check, so only an exclusive create keeps its target untouched.
    TempDir d;
    fs::create_symlink(d / "elsewhere.txt", d / "link.txt");
    EXPECT_EQ(outcome(create_file(d / "link.txt")), "创建文件失败: File exists (os error 17)");
    EXPECT_FALSE(fs::exists(d / "elsewhere.txt"));
    // For the same link create_directory answers its plain "already exists" text, where
    // create_file passes on system error 17.
    EXPECT_EQ(outcome(create_directory(d / "link.txt")), "目录已存在");
}

TEST(FileCommands, ReadAnswersTheTextUnchangedAndWriteReplacesIt) {
    TempDir d;
    // A byte order mark, CRLF line ends and a tab: stripping the mark or translating line ends
    // anywhere on the way would show in the comparison.
    const std::string text = "\xEF\xBB\xBF类 主程序\r\n\t结束\r\n";
    write_file(d / "主程序.vx", text);
    auto read = read_file_content(d / "主程序.vx");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), text);

    // Empty content is a valid write that leaves a file of zero bytes, not a refusal or a
    // deletion.
    ASSERT_TRUE(write_file_content(d / "主程序.vx", "").ok());
    EXPECT_EQ(slurp(d / "主程序.vx"), "");
    // A missing file is created as long as its folder exists; a missing folder is an error, as the
    // failure table shows.
    ASSERT_TRUE(write_file_content(d / "新 文件.vx", "变量 甲 = 1\n").ok());
    EXPECT_EQ(slurp(d / "新 文件.vx"), "变量 甲 = 1\n");
}

TEST(FileCommands, WriteGoesThroughLinksAndKeepsPermissionBits) {
    TempDir d;
    write_file(d / "real.vx", "old");
    ::chmod((d / "real.vx").c_str(), 0640);
    // The link text is relative, so it has to be resolved against the folder of the link and not
    // the working directory.
    fs::create_symlink("real.vx", d / "link.vx");
    ASSERT_TRUE(write_file_content(d / "link.vx", "new").ok());
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // real.vx with the old text.
    EXPECT_TRUE(fs::is_symlink(d / "link.vx"));
    EXPECT_EQ(slurp(d / "real.vx"), "new");
    EXPECT_EQ(fs::status(d / "real.vx").permissions(), fs::perms(0640));
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2);
}

TEST(FileCommands, WriteKeepsTheOwnerAndWhatKindOfFileItIs) {
    TempDir d;
    write_file(d / "theirs.vx", "old");
    // Giving a file away needs privilege on Linux, so for an ordinary user the test stops at this
    // line.
    ASSERT_EQ(::chown((d / "theirs.vx").c_str(), 65534, 65534), 0);
    ASSERT_TRUE(write_file_content(d / "theirs.vx", "new").ok());
    struct stat st;
    ASSERT_EQ(::stat((d / "theirs.vx").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);

    // A pipe is written into, not replaced by a plain file.
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    // The reader must be open before the write: opening a pipe for writing waits until there is a
    // reader. O_NONBLOCK lets this open return at once although no writer exists yet.
    vx::UniqueFd reader(::open((d / "pipe").c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(write_file_content(d / "pipe", "through").ok());
    EXPECT_TRUE(fs::is_fifo(d / "pipe"));
    char buf[16] = {};
    // "through" has 7 bytes; the zeroed 16-byte buffer supplies the terminator that EXPECT_STREQ
    // needs.
    EXPECT_EQ(::read(reader.get(), buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "through");
}

TEST(FileCommands, AWriteThatFailsHalfWayKeepsTheOldContent) {
    TempDir d;
    write_file(d / "a.vx", "old content");
    // With a limit of 8 bytes the 100-byte text can't be completed. Truncating a.vx and writing in
    // place would lose the 11 old bytes, so the old content must stay until the new one is whole.
    const std::string got = vx::test::with_file_size_limit(
        8, [&] { return outcome(write_file_content(d / "a.vx", std::string(100, 'x'))); });
    EXPECT_EQ(got, "写入文件失败: File too large (os error 27)");
    EXPECT_EQ(slurp(d / "a.vx"), "old content");
    // The single entry is a.vx; a partly written helper file left in the folder would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST(FileCommands, WritePermissionsAreThoseOfTheFile) {
    TempDir d(/*shared=*/true);
    write_file(d / "readonly.vx", "keep");
    ::chmod((d / "readonly.vx").c_str(), 0444);
    // Mode 0555 lets the folder be entered and listed but takes no new entries, so writing a
    // neighbour file and renaming it can't work there, while 0666 on open.vx still allows writing
    // its bytes.
    fs::create_directory(d / "locked");
    write_file(d / "locked/open.vx", "old");
    ::chmod((d / "locked/open.vx").c_str(), 0666);
    ::chmod((d / "locked").c_str(), 0555);
    // A read-only file stays unwritten although its folder would take a new file.
    EXPECT_EQ(vx::test::as_nobody([&] { return outcome(write_file_content(d / "readonly.vx", "x")); }),
              "写入文件失败: Permission denied (os error 13)");
    EXPECT_EQ(slurp(d / "readonly.vx"), "keep");
    // A writable file in a folder that takes no new files is written in place.
    EXPECT_EQ(vx::test::as_nobody([&] { return outcome(write_file_content(d / "locked/open.vx", "new")); }), "ok");
    EXPECT_EQ(slurp(d / "locked/open.vx"), "new");
}

TEST(FileCommands, DeleteRemovesLinksNeverWhatTheyPointTo) {
    TempDir d;
    // The outside folder is reached by a link within the project as well as by links deleted
    // directly, so following any of them would cost 保留.vx.
    write_file(d / "外部/保留.vx", "keep");
    write_file(d / "项目/代码 1/a.vx", "a");
    fs::create_directory_symlink(d / "外部", d / "项目/代码 1/外链");
    fs::create_directory_symlink(d / "外部", d / "目录链接");
    fs::create_symlink(d / "外部/保留.vx", d / "文件链接.vx");

    ASSERT_TRUE(delete_path(d / "目录链接").ok());
    ASSERT_TRUE(delete_path(d / "文件链接.vx").ok());
    // The check must not follow links: fs::exists also reports false for a link that is still
    // there but whose target is gone.
    EXPECT_FALSE(exists_no_follow(d / "目录链接"));
    EXPECT_FALSE(exists_no_follow(d / "文件链接.vx"));
    // This is the recursive case: the walk meets 外链 inside the project and has to unlink it
    // instead of descending.
    ASSERT_TRUE(delete_path(d / "项目").ok());
    EXPECT_FALSE(exists_no_follow(d / "项目"));
    EXPECT_EQ(slurp(d / "外部/保留.vx"), "keep");
    ASSERT_TRUE(delete_path(d / "外部/保留.vx").ok());
    EXPECT_FALSE(fs::exists(d / "外部/保留.vx"));
}

TEST(FileCommands, RenameMovesFilesAndFoldersButNeverReplaces) {
    TempDir d;
    write_file(d / "旧 名/a.vx", "a");
    write_file(d / "readme.md", "r");
    ASSERT_TRUE(rename_path(d / "旧 名", d / "新 名").ok());
    EXPECT_EQ(slurp(d / "新 名/a.vx"), "a");
    ASSERT_TRUE(rename_path(d / "readme.md", d / "README.md").ok());  // letter case alone, on Linux
    EXPECT_EQ(slurp(d / "README.md"), "r");
    // A dangling link is not seen by the check; the no-replace rename still refuses it.
    fs::create_symlink(d / "nowhere", d / "占位");
    // The refusal by the rename itself carries the same text as the check up front, without the
    // 重命名失败 prefix and system error.
    EXPECT_EQ(outcome(rename_path(d / "README.md", d / "占位")), "目标路径已存在");
    EXPECT_TRUE(fs::is_symlink(d / "占位"));
    EXPECT_EQ(slurp(d / "README.md"), "r");
}

TEST(FileCommands, CopyReplacesFilesAndMergesFolders) {
    TempDir d;
    write_file(d / "源/a.vx", "new a");
    // Names that the project tree leaves out, such as .gitignore, node_modules and target, are
    // still copied.
    write_file(d / "源/.gitignore", "dist\n");
    write_file(d / "源/node_modules/m.js", "m");
    write_file(d / "源/target/t.o", "t");
    write_file(d / "源/子 目录/b.vx", "b");
    ::chmod((d / "源/a.vx").c_str(), 0751);
    // One name exists on both sides and one only in the destination: the first is replaced, the
    // second survives the merge.
    write_file(d / "目标/a.vx", "old a");
    write_file(d / "目标/keep.vx", "keep");

    ASSERT_TRUE(copy_path(d / "源", d / "目标").ok());
    EXPECT_EQ(slurp(d / "目标/a.vx"), "new a");
    // The permission bits travel with the content even though the destination file existed before.
    EXPECT_EQ(fs::status(d / "目标/a.vx").permissions(), fs::perms(0751));
    EXPECT_EQ(slurp(d / "目标/keep.vx"), "keep");
    EXPECT_EQ(slurp(d / "目标/.gitignore"), "dist\n");
    EXPECT_EQ(slurp(d / "目标/node_modules/m.js"), "m");
    EXPECT_EQ(slurp(d / "目标/target/t.o"), "t");
    EXPECT_EQ(slurp(d / "目标/子 目录/b.vx"), "b");

    ASSERT_TRUE(copy_path(d / "源/a.vx", d / "新/深/a.vx").ok());  // missing parents are made
    EXPECT_EQ(slurp(d / "新/深/a.vx"), "new a");
    ASSERT_TRUE(copy_path(d / "源/子 目录/b.vx", d / "目标/a.vx").ok());
    EXPECT_EQ(slurp(d / "目标/a.vx"), "b");
}

TEST(FileCommands, CopyOntoItselfKeepsTheData) {
    TempDir d;
    write_file(d / "源/a.vx", "甲");
    // same.vx leads back to a.vx, so the second copy has one file as source and destination under
    // different names. Opening the destination with truncation would empty the source before it is
    // read.
    fs::create_symlink("a.vx", d / "源/same.vx");
    ASSERT_TRUE(copy_path(d / "源/a.vx", d / "源/a.vx").ok());
    ASSERT_TRUE(copy_path(d / "源/a.vx", d / "源/same.vx").ok());
    // The same folder spelled differently counts as a copy onto itself and succeeds, instead of
    // being refused as a copy into a subfolder.
    ASSERT_TRUE(copy_path(d / "源", d.path() + "/./源/").ok());
    EXPECT_EQ(slurp(d / "源/a.vx"), "甲");
    EXPECT_TRUE(fs::is_symlink(d / "源/same.vx"));
}

TEST(FileCommands, CopyIntoItsOwnSubtreeIsRefused) {
    TempDir d;
    write_file(d / "源/子/a.vx", "a");
    fs::create_directory_symlink(d / "源/子", d / "子的链接");
    // The destinations are below an existing subfolder, below a folder not yet made, and behind a
    // link whose path does not start with the source. Comparing path text alone would miss the
    // last one.
    for (const std::string& dest : {d / "源/子/副本", d / "源/新/副本", d / "子的链接/副本"}) {
        SCOPED_TRACE(dest);
        EXPECT_EQ(outcome(copy_path(d / "源", dest)), "不能将文件夹复制到它自己的子文件夹中");
    }
    EXPECT_FALSE(fs::exists(d / "源/子/副本"));
    // The refusal has to come before missing parents are made, or an empty 新 would remain in the
    // source.
    EXPECT_FALSE(fs::exists(d / "源/新"));
    // A name that merely begins like the source is not inside it.
    ASSERT_TRUE(copy_path(d / "源", d / "源2").ok());
    EXPECT_EQ(slurp(d / "源2/子/a.vx"), "a");
}

TEST(FileCommands, CopyOfAFolderWithALinkBackToAnAncestorEnds) {
    TempDir d;
    write_file(d / "源/子/a.vx", "a");
    // 上级 leads back to 源, so following it would copy the tree into itself without end.
    fs::create_directory_symlink("..", d / "源/子/上级");
    // A link out of the tree is copied as the folder it shows.
    write_file(d / "外部/e.vx", "e");
    fs::create_directory_symlink(d / "外部", d / "源/外链");
    ASSERT_TRUE(copy_path(d / "源", d / "副本").ok());
    EXPECT_EQ(slurp(d / "副本/子/a.vx"), "a");
    EXPECT_TRUE(fs::is_symlink(d / "副本/子/上级"));
    // The relative text is kept as it is, so in the copy the link leads to 副本 and not back to the
    // original.
    EXPECT_EQ(fs::read_symlink(d / "副本/子/上级"), "..");
    EXPECT_FALSE(fs::is_symlink(d / "副本/外链"));
    EXPECT_EQ(slurp(d / "副本/外链/e.vx"), "e");
}

TEST(FileCommands, ProjectNameIsTheLastNormalComponent) {
    // Trailing slashes and "." are skipped, and a backslash separates as well, on Linux too. When
    // nothing is left to name, as for "/", "./" or a path ending in "..", the input comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/work/demo", "demo"},
        {"/work/demo/", "demo"},
        {"/work/demo/.", "demo"},
        {"C:/work/demo/", "demo"},
        {"C:\\work\\演示 项目", "演示 项目"},
        {"demo", "demo"},
        {"/", "/"},
        {"", ""},
        {"/work/..", "/work/.."},
        {"./", "./"},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get_project_name(path), name);
    }
}

}  // namespace
