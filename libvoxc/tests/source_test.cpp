/*
 * Covers the path from a URI's text to a file on disk. The first tests fix how URIs are split,
 * normalised, compared and hashed; the next ones check how the manager uses them to drop
 * duplicates, find the root of a nested source and hand out identities. The rest reads real files
 * and searches folders, with temporary directories named after the process so that runs side by
 * side do not collide.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler/context_setup.h"
#include "util/context.h"
#include "util/file_searcher.h"
#include "util/options.h"
#include "util/source.h"
#include "util/source_manager.h"

namespace voxc {
namespace fs = std::filesystem;
namespace {

// Backslashes become slashes in file URIs and in text without a scheme, but stay as they are under
// http. A drive letter gains a leading slash, so file:C:/x.vx has the path /C:/x.vx and prints
// with three slashes. Percent signs pass through untouched: %E4 is neither decoded nor encoded
// again.
TEST(Uri, ParsesAndPrintsEachForm) {
    struct Case {
        std::string text;
        Uri parts;
        std::string printed;
    } cases[] = {
        {"file:///C:\\a\\b.vx", {"file", "", "/C:/a/b.vx", "", ""}, "file:///C:/a/b.vx"},
        {"file:C:/x.vx", {"file", "", "/C:/x.vx", "", ""}, "file:///C:/x.vx"},
        {"file:///基本库/文本.vx", {"file", "", "/基本库/文本.vx", "", ""}, "file:///基本库/文本.vx"},
        {"http://host:8/a\\b?q=1#frag", {"http", "host:8", "/a\\b", "q=1", "frag"}, "http://host:8/a\\b?q=1#frag"},
        {"a\\b.vx", {"", "", "a/b.vx", "", ""}, "a/b.vx"},
        {"file:///p/%E4.vx", {"file", "", "/p/%E4.vx", "", ""}, "file:///p/%E4.vx"},
        {"mem:#x", {"mem", "", "", "", "x"}, "mem:#x"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Uri u = Uri::fromString(c.text);
        EXPECT_EQ(u.scheme, c.parts.scheme);
        EXPECT_EQ(u.authority, c.parts.authority);
        EXPECT_EQ(u.path, c.parts.path);
        EXPECT_EQ(u.query, c.parts.query);
        EXPECT_EQ(u.fragment, c.parts.fragment);
        EXPECT_EQ(u.toString(), c.printed);
        // Reading the printed form must give the same parts again, which holds only if printing
        // and normalising agree.
        EXPECT_EQ(Uri::fromString(u.toString()), u) << "the text form reads back";
    }
}

TEST(Uri, EqualUrisHashAlikeAndPartsAreNotInterchangeable) {
    UriHash hash;
    // Both texts are normalised to the same path while being read, so hashing and comparison need
    // no slash rule of their own.
    EXPECT_EQ(hash(Uri::fromString("file:///a\\b.vx")), hash(Uri::fromString("file:///a/b.vx")));
    EXPECT_EQ(Uri::fromString("file:///a\\b.vx"), Uri::fromString("file:///a/b.vx"));
    // The same text in another part is another URI, with another hash.
    Uri a = Uri::create("x", "ab"), b;
    // Sets the scheme and the query only, so the text ab sits in a different part than in a.
    b.scheme = "x";
    b.query = "ab";
    EXPECT_FALSE(a == b);
    EXPECT_NE(hash(a), hash(b));
    // Fixed values keep the native and the WebAssembly build in step.
    EXPECT_EQ(hash(Uri{}), 0x8BDE6AA5u);
}

TEST(SourceManager, SetKeepsFirstSourcePerUriInInsertionOrder) {
    auto context = Context::create(std::make_shared<Options>());
    auto manager = SourceManager::instance(context);
    auto a = defineSource("file:///p/a.vx", "1");
    auto a2 = defineSource("file:///p/a.vx", "2");
    auto b = defineSource("file:///p/b.vx", "3");
    // The order b, a shows that insertion order counts, not the name. a2 has the URI of a and
    // comes last, so it is left out of the list.
    manager->addSources({b, a, a2});
    ASSERT_EQ(manager->sources().size(), 2u);
    EXPECT_EQ(manager->sources()[0], b);
    EXPECT_EQ(manager->sources()[1], a);
    EXPECT_EQ(manager->find(Uri::fromString("file:///p/a.vx")), a);
    // Roots are looked up by object, not by URI, so the rejected duplicate is still known and is
    // its own root.
    EXPECT_EQ(manager->rootOf(a2.get()), a2);
}

TEST(SourceManager, ChildSourcesMapToTheirRoot) {
    auto context = Context::create(std::make_shared<Options>());
    auto manager = SourceManager::instance(context);
    auto root = std::make_shared<FileSource>("/p/tree.vx");
    auto child = std::make_shared<FileSource>("/p/part.vx");
    auto grandchild = defineSource("file:///p/leaf.vx", "");
    // The three levels are linked before the root is added, and only the root is handed to the
    // manager, which must find the others through it.
    child->addChildSource(grandchild);
    root->addChildSource(child);
    manager->addSources({root});
    EXPECT_EQ(manager->rootOf(child.get()), root);
    EXPECT_EQ(manager->rootOf(grandchild.get()), root);
    EXPECT_EQ(manager->sources().size(), 1u);
}

TEST(SourceManager, IdentitiesFollowUrisAndKeepTheFirstObject) {
    auto context = Context::create(std::make_shared<Options>());
    auto manager = SourceManager::instance(context);
    auto first = defineSource("file:///p/a.vx", "old");
    auto other = defineSource("file:///p/b.vx", "");
    // Numbers are given in the order of the first request, starting at 0, and need no addSources
    // beforehand.
    EXPECT_EQ(manager->identityOf(first), 0u);
    EXPECT_EQ(manager->identityOf(other), 1u);
    auto again = std::make_shared<StringSource>("a.vx", "new", Uri::fromString("file:///p/a.vx"));
    // A new object with a known URI gets the old number, and the number still leads to the first
    // object, whose content is the old text.
    EXPECT_EQ(manager->identityOf(again), 0u);
    EXPECT_EQ(manager->sourceOf(0), first);
    // The number 7 was never given out; such a lookup yields null or an empty URI and does not
    // fail.
    EXPECT_EQ(manager->sourceOf(7), nullptr);
    EXPECT_TRUE(manager->uriOf(7).empty());
    EXPECT_TRUE(manager->uriOf(kNoSource).empty());
    EXPECT_EQ(manager->uriOf(1).path, "/p/b.vx");
}

TEST(Source, StringAndFileSources) {
    auto s = defineSource("file:///基本库/文本.vx", "内容");
    EXPECT_EQ(s->getName(), "文本.vx");
    EXPECT_EQ(s->getPath(), "/基本库/文本.vx");
    EXPECT_EQ(s->lastModified(), 0u);
    s->addChildSource(defineSource("file:///x.vx", ""));
    // A string source takes no children: the call above is accepted without effect.
    EXPECT_TRUE(s->childSources().empty());

    fs::path dir = fs::temp_directory_path() / ("voxc-src-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.vx") << "类 甲\n";
    FileSource file((dir / "a.vx").string());
    EXPECT_EQ(file.getName(), "a.vx");
    EXPECT_EQ(file.readContent(), "类 甲\n");
    EXPECT_GT(file.lastModified(), 1600000000000u);
    // The local path starts with a slash of its own, so two in the prefix make the usual three.
    EXPECT_EQ(file.getUri().toString(), "file://" + (dir / "a.vx").string());
    EXPECT_EQ(FileSource("C:\\p\\a.vx").getUri().path, "/C:/p/a.vx");

    FileSource missing((dir / "missing.vx").string());
    // Reading a missing file gives the same empty text as an empty file; only lastModified, which
    // throws, tells the two apart.
    EXPECT_EQ(missing.readContent(), "");
    try {
        missing.lastModified();
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& e) {
        EXPECT_NE(std::string(e.what()).find("last_write_time"), std::string::npos);
    }
    fs::remove_all(dir);
}

class FileSearcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("voxc-search-" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process number may have left, since a stray
        // file would change which folder wins.
        fs::remove_all(root);
        for (const char* d : {"p/src/sub", "res1", "res2", "lib", "std"}) fs::create_directories(root / d);
    }
    void TearDown() override { fs::remove_all(root); }
    void touch(const std::string& rel) { std::ofstream(root / rel) << "x"; }
    std::string path(const std::string& rel) { return (root / rel).string(); }
    // The order of these calls matters: prefixes are tried as they were added, so res1 precedes
    // res2, and only those present at the set-up count.
    std::shared_ptr<FileSearcher> searcher() {
        auto options = std::make_shared<Options>();
        options->addSearchPrefix("res", path("res1"));
        options->addSearchPrefix("res", path("res2"));
        options->addSearchPrefix("lib", path("lib"));
        options->addSearchPrefix("stdlib", path("std"));
        auto context = Context::create(options);
        setUpContext(context);
        options->addSearchPrefix("res", path("p"));  // too late: the searcher copied its prefixes
        return FileSearcher::instance(context);
    }
    fs::path root;
};

// The files pile up and none is removed, so each new one has to beat those already there. The
// steps cannot be reordered, and the changing answers show that the searcher looks at the disk
// afresh each time.
TEST_F(FileSearcherTest, SearchOrder) {
    auto fsr = searcher();
    std::string src = path("p/src");
    testing::internal::CaptureStdout();
    // Nothing there yet.
    EXPECT_EQ(fsr->search("res", src, "img.png"), "");
    // A prefix folder is tried in its order.
    touch("res2/img.png");
    EXPECT_EQ(fsr->search("res", src, "img.png"), path("res2/img.png"));
    touch("res1/img.png");
    EXPECT_EQ(fsr->search("res", src, "img.png"), path("res1/img.png"));
    // currentDir wins over the prefixes.
    touch("p/src/img.png");
    EXPECT_EQ(fsr->search("res", src, "img.png"), path("p/src/img.png"));
    // "../x" is first tried literally, then as written in a file inside currentDir.
    touch("p/src/up.png");
    // Read literally the name leads to p/up.png, which is not there yet, so the fallback drops one
    // step up and finds p/src/up.png. Once p/up.png exists the literal reading wins, and its path
    // is returned with the two dots still in it.
    EXPECT_EQ(fsr->search("res", src, "../up.png"), path("p/src/up.png"));
    touch("p/up.png");
    EXPECT_EQ(fsr->search("res", src, "../up.png"), path("p/src/../up.png"));
    // Two leading "../" name a file in currentDir's parent.
    touch("p/src/two.png");
    // Literally this would be p/two.png, which does not exist; with one step up dropped, the other
    // leads from sub to p/src.
    EXPECT_EQ(fsr->search("res", path("p/src/sub"), "../../two.png"), path("p/src/two.png"));
    // Scopes other than source, lib, res and assets are never searched.
    touch("std/only.vx");
    // The prefix is registered and the file exists, so the empty answer comes from the scope name
    // alone.
    EXPECT_EQ(fsr->search("stdlib", src, "only.vx"), "");
    touch("lib/l.a");
    EXPECT_EQ(fsr->search("lib", src, "l.a"), path("lib/l.a"));
    // A prefix added after the set-up does not reach the searcher.
    touch("p/late.png");
    // With the late prefix p in force the answer would be p/late.png.
    EXPECT_EQ(fsr->search("res", src, "late.png"), "");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("FileSearcher::search, scope: res, currentDir: " + src + ", filename: img.png\n"),
              std::string::npos);
    EXPECT_NE(out.find("FileSearcher::search, searchScopePrefix: " + path("res1") + "\n"), std::string::npos);
    EXPECT_NE(out.find("FileSearcher::search, no any file found: late.png\n"), std::string::npos);
}

}  // namespace
}  // namespace voxc
