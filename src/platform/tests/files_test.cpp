/*
 * Checks folder listing, the recognition of temporary names and file replacement on real files,
 * with a temporary folder for each test that touches the disk. `leave` plants a file as an
 * interrupted writer would, with a chosen age, and names_in shows what remains afterwards. The two
 * tests of leftovers plant them before writing, because only the first write of a target in a
 * process looks for them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <new>

#include "platform/files.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ListFolder, TellsFoldersAndLinksApartFollowingLinksForFolderness) {
    vx::test::TempDir d;
    vx::test::write_file(d / "文件.txt", "x");
    fs::create_directory(d / "子目录");
    fs::create_directory_symlink(d / "子目录", d / "目录链接");
    fs::create_symlink(d / "文件.txt", d / "文件链接");
    // Points at nothing, so it must be listed as a link without counting as a folder or failing
    // the listing.
    fs::create_symlink(d / "无", d / "断链");

    vx::UniqueFd dir(::open(d.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir);
    std::vector<vx::FolderEntry> entries;
    ASSERT_EQ(vx::list_folder(dir.get(), entries), 0);
    // A second listing of the same descriptor starts from the top again.
    std::vector<vx::FolderEntry> again;
    ASSERT_EQ(vx::list_folder(dir.get(), again), 0);
    EXPECT_EQ(again.size(), entries.size());

    // The system's listing order is not fixed. Sorting compares UTF-8 bytes, which follows the
    // code points here: 子 (U+5B50), 文 (U+6587), 断 (U+65AD), 目 (U+76EE).
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<std::string> described;
    for (const auto& e : entries) described.push_back(e.name + (e.is_dir ? " dir" : "") + (e.is_link ? " link" : ""));
    EXPECT_EQ(described,
              (std::vector<std::string>{"子目录 dir", "文件.txt", "文件链接 link", "断链 link", "目录链接 dir link"}));
}

// A file as a killed writer leaves it: `age` seconds old (negative: written after this process started).
void leave(const std::string& path, int age) {
    vx::test::write_file(path, "half-written");
    // Sets access and modification time alike: an age of 3600 puts them an hour back, and -5 puts
    // them five seconds ahead of now.
    const timespec when[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0);
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The rejected names show the limits of the pattern: a leading dot, exactly twelve lower-case hex
// digits at the end, a positive decimal pid, a target name that is not empty, and a match on the
// last path component alone.
TEST(WriteTemp, TheNamesOfInterruptedWritesAreRecognised) {
    const struct {
        const char* name;
        bool temp;
    } cases[] = {
        {".a.vx.vexorin-tmp-4711-0123456789ab", true},
        {"src/.a.vx.vexorin-tmp-4711-0123456789ab", true},
        {".岚枢.vx.vexorin-tmp-1-ffffffffffff", true},
        {".a.vx.tmp-0123456789ab", true},  // the form earlier versions left behind
        {"a.vx.vexorin-tmp-4711-0123456789ab", false},
        {".a.vx.vexorin-tmp-4711-0123456789AB", false},
        {".a.vx.vexorin-tmp-4711-0123456789a", false},
        {".a.vx.vexorin-tmp--0123456789ab", false},
        {".a.vx.vexorin-tmp-0-0123456789ab", false},
        {".a.vx.vexorin-tmp-x1-0123456789ab", false},
        {"..vexorin-tmp-4711-0123456789ab", false},
        {".a.vx.tmp-0123456789ab/b", false},
        {".gitignore", false},
        {"notes.tmp-0123456789ab", false},
    };
    for (const auto& c : cases) EXPECT_EQ(vx::is_write_temp(c.name), c.temp) << c.name;
}

TEST(ReplaceFile, NoTemporaryFileOutlivesAFailedWrite) {
    vx::test::TempDir d;
    vx::test::write_file(d / "a.txt", "old");
    EXPECT_FALSE(vx::replace_file_with(d / "a.txt", std::nullopt, false, [](int) { return EIO; }));
    // An exception from `fill` must reach the caller unchanged, and the temporary file has to be
    // removed during unwinding too, not just when an errno is returned.
    EXPECT_THROW(
        (void)vx::replace_file_with(d / "a.txt", std::nullopt, false, [](int) -> int { throw std::bad_alloc(); }),
        std::bad_alloc);
    EXPECT_EQ(names_in(d.path()), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(vx::test::slurp(d / "a.txt"), "old");
}

TEST(ReplaceFile, TheFirstWriteOfATargetRemovesWhatKilledWritersLeftBesideIt) {
    vx::test::TempDir d;
    const std::string ended = std::to_string(vx::test::ended_process_id());
    // The parent process serves as a writer that still runs, so a file carrying its pid must stay
    // however old it is.
    const std::string running = std::to_string(::getppid());
    const struct {
        std::string name;
        int age;
        bool removed;
    } cases[] = {
        {".a.txt.vexorin-tmp-" + ended + "-0123456789ab", 3600, true},
        {".a.txt.tmp-0123456789ab", 3600, true},
        // Its writer may still be at work.
        {".a.txt.vexorin-tmp-" + running + "-0123456789ab", 3600, false},
        {".a.txt.vexorin-tmp-" + ended + "-aaaaaaaaaaaa", -5, false},
        // Another target's, and the user's own files.
        {".b.txt.vexorin-tmp-" + ended + "-0123456789ab", 3600, false},
        {"a.txt.vexorin-tmp-" + ended + "-0123456789ab", 3600, false},
    };
    for (const auto& c : cases) leave(d / c.name, c.age);
    fs::create_directory(d / (".a.txt.vexorin-tmp-" + ended + "-bbbbbbbbbbbb"));

    ASSERT_TRUE(vx::replace_file_content(d / "a.txt", "new"));
    EXPECT_EQ(vx::test::slurp(d / "a.txt"), "new");
    for (const auto& c : cases) EXPECT_EQ(vx::test::exists_no_follow(d / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(d / (".a.txt.vexorin-tmp-" + ended + "-bbbbbbbbbbbb")));
}

TEST(ReplaceFile, ATargetWithTheLongestNameIsWrittenAndItsLeftoversFound) {
    vx::test::TempDir d;
    std::string name;
    for (int i = 0; i < 85; ++i) name += "岚";  // 255 bytes, as long as a name can be
    const std::string suffix = ".vexorin-tmp-" + std::to_string(vx::test::ended_process_id()) + "-0123456789ab";
    // The target's name is cut at the start of the first character that does not fit.
    std::size_t keep = 255 - 1 - suffix.size();
    while ((static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    // With a four-digit pid the suffix takes 30 bytes and leaves 224 for the name. That falls
    // inside a three-byte character, so `keep` steps back to 222, or 74 whole characters, and the
    // leftover's name is 253 bytes long.
    const std::string leftover = "." + name.substr(0, keep) + suffix;
    ASSERT_LE(leftover.size(), 255u);
    leave(d / leftover, 3600);

    ASSERT_TRUE(vx::replace_file_content(d / name, "new"));
    // With the target alone in the folder, the leftover was matched by its shortened name, and the
    // write's own temporary file is gone as well.
    EXPECT_EQ(names_in(d.path()), (std::vector<std::string>{name}));
    // The first write created the target; this one replaces an existing file under the same
    // longest name.
    ASSERT_TRUE(vx::replace_file_content(d / name, "newer"));
    EXPECT_EQ(vx::test::slurp(d / name), "newer");
}

}  // namespace
