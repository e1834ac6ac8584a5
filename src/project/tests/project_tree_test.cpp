/*
 * Checks the tree listing and the two source scans on real folders. Most results are turned into
 * JSON text first, so ids, labels, order and the presence of children are compared at once.
 * make_project supplies a folder with the special names that the walks treat differently, while
 * the other tests build small layouts for sibling order, depth, links, path spelling and failures.
 * Permission failures are provoked through as_nobody.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "lib/json_writer.h"
#include "platform/text.h"
#include "project/project_tree.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace vx::project;
using vx::test::TempDir;
using vx::test::write_file;
namespace fs = std::filesystem;

// The "error: " prefix keeps a failure from being mistaken for a JSON answer.
template <class T>
std::string json_or_error(const vx::Result<T>& r) {
    return r.ok() ? vx::write_json_compact(r.value()) : "error: " + r.error();
}

// One project with every kind of entry the walks treat differently.
void make_project(const TempDir& d) {
    write_file(d / "proj/src/主程序.vx", "类 主程序\n");
    // The extension is matched by letter case: this file is listed in the tree but not scanned as
    // a source.
    write_file(d / "proj/src/Main.VX", "not a source");
    write_file(d / "proj/src/notes.txt", "n");
    // An empty folder has to appear with an empty children list, which sets it apart from a file.
    fs::create_directories(d / "proj/src/空");
    // The project scan skips this folder name at any depth shown here, and the library scan starts
    // at the top-level one, so neither returns nested.vx; the tree does list it.
    write_file(d / "proj/src/基本库/nested.vx", "skipped by the project scan");
    write_file(d / "proj/.git/HEAD", "ref");
    write_file(d / "proj/.gitignore", "dist");
    // The name dist is left out even for a plain file, while Dist with a capital is kept, so names
    // are compared exactly.
    write_file(d / "proj/dist", "a file named dist");
    write_file(d / "proj/Dist/d.vx", "D");
    write_file(d / "proj/target/t.vx", "t");
    write_file(d / "proj/node_modules/m.vx", "m");
    write_file(d / "proj/__pycache__/p.vx", "p");
    write_file(d / "proj/基本库/核心.vx", "库");
    // The library scan enters dist and node_modules, which the project scan and the tree leave
    // out; hidden folders are passed over by all of them.
    write_file(d / "proj/基本库/dist/d.vx", "库 d");
    write_file(d / "proj/基本库/node_modules/n.vx", "库 n");
    write_file(d / "proj/基本库/.hidden/h.vx", "hidden");
}

TEST(ProjectTree, ListsTheTreeWithoutHiddenAndBuildFolders) {
    TempDir d;
    make_project(d);
    EXPECT_EQ(json_or_error(read_directory(d / "proj")),
              R"([{"id":"Dist","label":"Dist","children":[{"id":"Dist/d.vx","label":"d.vx"}]},)"
              R"({"id":"src","label":"src","children":[)"
              R"({"id":"src/基本库","label":"基本库","children":[{"id":"src/基本库/nested.vx","label":"nested.vx"}]},)"
              R"({"id":"src/空","label":"空","children":[]},)"
              R"({"id":"src/Main.VX","label":"Main.VX"},{"id":"src/notes.txt","label":"notes.txt"},)"
              R"({"id":"src/主程序.vx","label":"主程序.vx"}]},)"
              R"({"id":"基本库","label":"基本库","children":[{"id":"基本库/核心.vx","label":"核心.vx"}]}])");
    TempDir empty;
    EXPECT_EQ(json_or_error(read_directory(empty.path())), "[]");
}

TEST(ProjectTree, ScansFindTheSourcesOfTheProjectAndOfItsLibrary) {
    TempDir d;
    make_project(d);
    // The listing order of the file system decides the order; compare as a set here.
    auto sorted_files = [](vx::Result<std::vector<SourceFile>> r) {
        // An EXPECT doesn't leave the lambda, so the value is read only after a second check of
        // ok().
        EXPECT_TRUE(r.ok()) << r.error();
        std::vector<std::string> out;
        if (r.ok()) {
            for (const auto& f : r.value()) out.push_back(f.relative_path + "=" + f.content);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(sorted_files(scan_vexorin_sources(d / "proj")),
              (std::vector<std::string>{"Dist/d.vx=D", "src/主程序.vx=类 主程序\n"}));
    EXPECT_EQ(
        sorted_files(scan_stdlib_sources(d / "proj")),
        (std::vector<std::string>{"基本库/dist/d.vx=库 d", "基本库/node_modules/n.vx=库 n", "基本库/核心.vx=库"}));

    TempDir bare;
    EXPECT_EQ(json_or_error(scan_stdlib_sources(bare.path())), "[]");
    // A plain file under the library's name counts as having no library: an empty list, not an
    // error.
    write_file(bare / "基本库", "a file");
    EXPECT_EQ(json_or_error(scan_stdlib_sources(bare.path())), "[]");
}

TEST(ProjectTree, ScanKeepsTheListingPlaceOfEachFolder) {
    // A folder's files come where the folder is listed: compare against the listing order itself.
    TempDir d;
    // One source per folder gives one expected path per directory entry. If the listing is c,
    // e.vx, a, the scan must give c/x.vx, e.vx, a/x.vx.
    for (const char* name : {"a", "b", "c", "d"}) write_file(d / (std::string(name) + "/x.vx"), name);
    for (const char* name : {"e.vx", "f.vx"}) write_file(d / name, name);
    std::vector<std::string> expected;
    // The comparison relies on an unchanged folder being listed in the same order twice.
    for (const auto& e : fs::directory_iterator(d.path())) {
        const std::string name = e.path().filename().string();
        expected.push_back(e.is_directory() ? name + "/x.vx" : name);
    }
    auto scanned = scan_vexorin_sources(d.path());
    ASSERT_TRUE(scanned.ok());
    std::vector<std::string> got;
    for (const auto& f : scanned.value()) got.push_back(f.relative_path);
    EXPECT_EQ(got, expected);
}

TEST(ProjectTree, SiblingsComeFoldersFirstThenByLowerCasedName) {
    auto file = [](const char* label) { return FileNode{label, label, std::nullopt}; };
    auto folder = [](const char* label) { return FileNode{label, label, std::vector<FileNode>{}}; };
    // Pairs such as zeta and Zeta have equal keys and must keep their input order, which takes a
    // stable sort. Keys compare as bytes, so Ärger follows zeta: ä starts with 0xC3, above the
    // ASCII letters.
    std::vector<FileNode> nodes = {file("beta.vx"), file("Readme"),  file("Alpha.vx"), folder("zeta"), file("readme"),
                                   folder("Zeta"),  file("中文.vx"), file("ΣΑΣ"),      file("σας"),    file("İx"),
                                   file("ix"),      folder("Ärger"), folder("apfel")};
    sort_siblings(nodes);
    std::vector<std::string> labels;
    for (const auto& n : nodes) labels.push_back(n.label);
    // "ΣΑΣ" lower-cases to "σας" (final sigma), so the two keep their order; "İx" becomes "i̇x", after "ix".
    EXPECT_EQ(labels, (std::vector<std::string>{"apfel", "zeta", "Zeta", "Ärger", "Alpha.vx", "beta.vx", "ix", "İx",
                                                "Readme", "readme", "ΣΑΣ", "σας", "中文.vx"}));
    // A sigma takes its final form at the end of a word, before the space as well as at the end of
    // the text.
    EXPECT_EQ(vx::lower_case("ΣΑΣ ΟΔΟΣ"), "σας οδος");
}

TEST(ProjectTree, WalksStopBelowTheEleventhLevel) {
    TempDir d;
    std::string rel;
    // Builds a chain L1/L2/…/L12 in which each folder also holds f.vx with its own level as
    // content.
    for (int level = 1; level <= 12; ++level) {
        rel += (level > 1 ? "/" : "") + std::string("L") + std::to_string(level);
        write_file(d / (rel + "/f.vx"), std::to_string(level));
    }
    auto tree = read_directory(d.path());
    ASSERT_TRUE(tree.ok());
    const FileNode* node = &tree.value()[0];
    // Ten steps lead from L1 to L11. Counting the project folder's own entries as level 0, those
    // of L10 are read at level 10, the deepest allowed, so L11 is still listed.
    for (int level = 1; level < 11; ++level) {
        ASSERT_TRUE(node->children.has_value());
        ASSERT_EQ(node->children->size(), 2u) << node->id;  // the next folder, then f.vx
        node = &node->children->front();
    }
    EXPECT_EQ(node->id, "L1/L2/L3/L4/L5/L6/L7/L8/L9/L10/L11");
    // Reading L11 would be level 11, which yields nothing: the folder shows an empty list although
    // it holds f.vx and L12.
    EXPECT_EQ(node->children, std::vector<FileNode>{});

    auto scanned = scan_vexorin_sources(d.path());
    ASSERT_TRUE(scanned.ok());
    // L1/…/L10/f.vx is eleven levels deep, the deepest scanned; L11/f.vx is twelve.
    ASSERT_EQ(scanned->size(), 10u);
    EXPECT_EQ(scanned->front().content, "1");
    EXPECT_EQ(scanned->back().content, "10");
}

TEST(ProjectTree, FolderLinksBackUpDoNotLoop) {
    TempDir d;
    write_file(d / "proj/a/x.vx", "x");
    // Both links lead to a folder that is already being walked. They are listed as folders without
    // children; following them would return x.vx again as a/up/a/x.vx and so on.
    fs::create_directory_symlink("..", d / "proj/a/up");
    fs::create_directory_symlink(d / "proj", d / "proj/root");
    EXPECT_EQ(json_or_error(read_directory(d / "proj")),
              R"([{"id":"a","label":"a","children":[{"id":"a/up","label":"up","children":[]},)"
              R"({"id":"a/x.vx","label":"x.vx"}]},{"id":"root","label":"root","children":[]}])");
    EXPECT_EQ(json_or_error(scan_vexorin_sources(d / "proj")), R"([{"relative_path":"a/x.vx","content":"x"}])");
}

TEST(ProjectTree, PathsAreRelativeToTheCanonicalFolder) {
    TempDir d;
    write_file(d / "项目 一/a.vx", "a");
    fs::create_directory_symlink(d / "项目 一", d / "链接");
    const std::string expected = R"([{"relative_path":"a.vx","content":"a"}])";
    // A trailing slash, dot components and a link all name one folder. Cutting the path as given
    // off the canonical file paths would break for them, so the same relative result is required
    // each time.
    for (const std::string& path : {d / "项目 一", d / "项目 一/", d.path() + "/./项目 一/../项目 一", d / "链接"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(json_or_error(scan_vexorin_sources(path)), expected);
        EXPECT_EQ(json_or_error(read_directory(path)), R"([{"id":"a.vx","label":"a.vx"}])");
    }
}

TEST(ProjectTree, FailuresAndUnreadableSources) {
    TempDir d(/*shared=*/true);
    const std::string missing = d / "无";
    EXPECT_EQ(json_or_error(read_directory(missing)),
              "error: 路径无效: " + missing + " (No such file or directory (os error 2))");
    EXPECT_EQ(json_or_error(scan_stdlib_sources(missing)),
              "error: 路径无效: " + missing + " (No such file or directory (os error 2))");

    write_file(d / "p/ok.vx", "ok");
    // 0xC3 opens a two-byte sequence but 0x28 can't continue it. One bad source costs a line on
    // stderr and is left out, while the scan still succeeds.
    write_file(d / "p/bad.vx", "\xC3\x28");
    testing::internal::CaptureStderr();
    EXPECT_EQ(json_or_error(scan_vexorin_sources(d / "p")), R"([{"relative_path":"ok.vx","content":"ok"}])");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "读取 .vx 文件失败: " + (d / "p/bad.vx") + " (stream did not contain valid UTF-8)\n");

    write_file(d / "p/基本库/bad.vx", "\xFF");
    // Reading the captured text ends the capture, so it is started anew for the second scan.
    testing::internal::CaptureStderr();
    EXPECT_EQ(json_or_error(scan_stdlib_sources(d / "p")), "[]");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "读取基本库 .vx 文件失败: " + (d / "p/基本库/bad.vx") + " (stream did not contain valid UTF-8)\n");

    // Permission bits count only for an unprivileged user.
    fs::remove(d / "p/bad.vx");
    // Both undecodable files are removed, so that the next scan warns about secret.vx alone.
    fs::remove_all(d / "p/基本库");
    // Mode 0200 allows no reading: the file is still found in the listing, but opening it fails.
    write_file(d / "p/secret.vx", "s");
    ::chmod((d / "p/secret.vx").c_str(), 0200);
    // The capture begins and ends inside the callback, and joining with "|" carries both the JSON
    // and the warnings out in one string.
    EXPECT_EQ(vx::test::as_nobody([&] {
                  testing::internal::CaptureStderr();
                  const std::string json = json_or_error(scan_vexorin_sources(d / "p"));
                  return json + "|" + testing::internal::GetCapturedStderr();
              }),
              R"([{"relative_path":"ok.vx","content":"ok"}]|读取 .vx 文件失败: )" + (d / "p/secret.vx") +
                  " (Permission denied (os error 13))\n");
    // Unlike an unreadable file, a folder that can't be listed fails the whole command. The tree
    // answers the bare system error, the scan puts its own prefix before it.
    fs::create_directories(d / "p/closed/inner");
    ::chmod((d / "p/closed").c_str(), 0);
    EXPECT_EQ(vx::test::as_nobody([&] { return json_or_error(read_directory(d / "p")); }),
              "error: Permission denied (os error 13)");
    EXPECT_EQ(vx::test::as_nobody([&] { return json_or_error(scan_vexorin_sources(d / "p")); }),
              "error: 读取目录失败: Permission denied (os error 13)");
}

}  // namespace
