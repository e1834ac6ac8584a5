/*
 * Drives the recent-projects calls against a real JSON file and checks both what they answer and
 * the bytes left on disk. The fixture points XDG_DATA_HOME at a fresh temp folder for each test,
 * so a list built in one test is not seen by the next. Steps that need a refused rename or a write
 * cut short run in a forked child that hands back a text, and the parent does the asserting. The
 * last two tests have no fixture: they change TZ, HOME and XDG_DATA_HOME in the test process
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <regex>

#include "lib/json_writer.h"
#include "platform/data_dir.h"
#include "platform/local_time.h"
#include "project/recent_projects.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace {

using namespace vx::project;
using vx::test::slurp;
using vx::test::TempDir;
using vx::test::write_file;
namespace fs = std::filesystem;

// Each test has its own per-user data folder.
class RecentProjects : public testing::Test {
protected:
    // The "data" part comes from TempDataHome, which sets XDG_DATA_HOME to that subfolder;
    // VexOrinIDE is what user_data_dir() appends to it.
    std::string file() const { return data_.path() + "/data/VexOrinIDE/recent_projects.json"; }
    // Keeps the order of the list, so one comparison checks both membership and newest-first
    // order.
    static std::vector<std::string> paths(const std::vector<RecentProject>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.path);
        return out;
    }

    vx::test::TempDataHome data_;
};

TEST_F(RecentProjects, FirstAdditionCreatesTheFolderAndAnIndentedFile) {
    EXPECT_TRUE(get_recent_projects().empty());
    // Asking for the list answers an empty one and must not create the file; the first addition
    // does that.
    EXPECT_FALSE(fs::exists(file()));
    auto list = add_recent_project("/home/用户/我的 项目");
    ASSERT_TRUE(list.ok()) << list.error();
    ASSERT_EQ(list->size(), 1u);
    const RecentProject& p = list->front();
    // The name is the last part of the path, with its space and non-ASCII characters kept.
    EXPECT_EQ(p.name, "我的 项目");
    EXPECT_EQ(p.path, "/home/用户/我的 项目");
    // Only the shape can be checked, as the time is the real one: no fraction or one of 3, 6 or 9
    // digits, then a numeric offset, so a "Z" would fail.
    EXPECT_TRUE(std::regex_match(
        p.opened_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?[+-]\d\d:\d\d)")))
        << p.opened_at;
    EXPECT_EQ(slurp(file()),
              "{\n"
              "  \"projects\": [\n"
              "    {\n"
              "      \"name\": \"我的 项目\",\n"
              "      \"path\": \"/home/用户/我的 项目\",\n"
              "      \"opened_at\": \"" +
                  p.opened_at +
                  "\"\n"
                  "    }\n"
                  "  ]\n"
                  "}");
    ASSERT_TRUE(clear_recent_projects().ok());
    // Clearing leaves a file with an empty array; it does not delete the file.
    EXPECT_EQ(slurp(file()), "{\n  \"projects\": []\n}");
}

TEST_F(RecentProjects, NewestFirstAtMostTwentyAndExactPathsOnly) {
    // One more than the bound of twenty, so exactly "/p/1" has to go.
    for (int i = 1; i <= 21; ++i) ASSERT_TRUE(add_recent_project("/p/" + std::to_string(i)).ok());
    auto list = get_recent_projects();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front().path, "/p/21");
    EXPECT_EQ(list.back().path, "/p/2");  // the oldest fell off

    // "/p/10" is already listed, so it moves to the front instead of being added twice, and
    // nothing falls off: the count stays 20 and "/p/21" slips to second place.
    auto again = add_recent_project("/p/10");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->size(), 20u);
    EXPECT_EQ(again->front().path, "/p/10");
    EXPECT_EQ(again->at(1).path, "/p/21");

    ASSERT_TRUE(clear_recent_projects().ok());
    // These differ only in case, separator or a trailing slash. All four stay separate entries,
    // because paths are compared as plain text and not normalized.
    for (const char* p : {"/p/Demo", "/p/demo", "\\p\\demo", "/p/demo/"}) ASSERT_TRUE(add_recent_project(p).ok());
    EXPECT_EQ(paths(get_recent_projects()), (std::vector<std::string>{"/p/demo/", "\\p\\demo", "/p/demo", "/p/Demo"}));
    auto removed = remove_recent_project("/p/demo");
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(paths(removed.value()), (std::vector<std::string>{"/p/demo/", "\\p\\demo", "/p/Demo"}));
    // Removing a path that is not listed is no error; it answers the unchanged list.
    EXPECT_EQ(paths(remove_recent_project("/not/listed").value()), paths(removed.value()));
    // The root has no last part to use as a name, so the path itself serves.
    EXPECT_EQ(add_recent_project("/").value().front().name, "/");
}

TEST_F(RecentProjects, TheFileIsReadStrictly) {
    // A complete object, so that entry.substr(1) below drops its opening brace and another member
    // can be put in front.
    const std::string entry = R"({"name":"a","path":"/a","opened_at":"2026-01-02T03:04:05+08:00"})";
    struct Case {
        const char* name;
        std::string text;
        // Zero is also how a refused file shows: the case without opened_at holds a good entry too
        // and still counts 0, so one bad entry refuses the whole list.
        std::size_t count;
    };
    // In the array form the members go by position: the outer array stands for the object, the
    // next for its list, the innermost for name, path and opened_at. The two equal entries of the
    // first case both count, since reading drops no duplicates.
    const Case cases[] = {
        {"well formed", R"({"projects":[)" + entry + "," + entry + "]} \n\t", 2},
        {"extra members, nested deep", R"({"x":[[[{"y":{}}]]],"projects":[{"more":null,)" + entry.substr(1) + "]}", 1},
        {"array forms", R"([[["a","/a","2026-01-02T03:04:05+08:00"]]])", 1},
        {"an entry without opened_at", R"({"projects":[{"name":"a","path":"/a"},)" + entry + "]}", 0},
        {"a member of the wrong type", R"({"projects":[{"name":1,"path":"/a","opened_at":"t"}]})", 0},
        {"null for a text", R"({"projects":[{"name":null,"path":"/a","opened_at":"t"}]})", 0},
        {"a duplicated member", R"({"projects":[],"projects":[]})", 0},
        {"trailing characters", R"({"projects":[]}x)", 0},
        {"a byte-order mark", "\xEF\xBB\xBF{\"projects\":[" + entry + "]}", 1},
        {"a byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF{\"projects\":[" + entry + "]}", 0},
        {"not UTF-8", "{\"projects\":[{\"name\":\"\xFF\",\"path\":\"/a\",\"opened_at\":\"t\"}]}", 0},
        {"empty", "", 0},
    };
    // Each case writes over the same file, so a list remembered from an earlier read would give
    // the wrong count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file(), c.text);
        EXPECT_EQ(get_recent_projects().size(), c.count);
    }
    // More than twenty stored entries are answered whole; the next addition cuts the list.
    std::string many = R"({"projects":[)";
    for (int i = 0; i < 25; ++i) many += (i ? "," : "") + entry;
    write_file(file(), many + "]}");
    EXPECT_EQ(get_recent_projects().size(), 25u);
    // "/b" in front of the 25 stored entries makes 26, of which six are cut.
    EXPECT_EQ(add_recent_project("/b").value().size(), 20u);
}

// Files that cannot be read, each with the command that writes next: the old file is moved aside,
// byte for byte, under a name of its own, and the new list is written as if there had been none.
TEST_F(RecentProjects, AnUnreadableFileIsKeptAsideBeforeTheNextWrite) {
    const std::string folder = data_.path() + "/data/VexOrinIDE";
    // Lists everything in the folder except the list file. It is sorted because directory order is
    // not fixed and set_difference below needs sorted input.
    const auto kept_files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "recent_projects.json") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Each case pairs a different kind of damage with a different writing command. The lambdas for
    // add and remove reduce the answered list to a Status, so that all three fit one function
    // type.
    const struct {
        const char* name;
        std::string content;
        std::function<vx::Status()> write;
        std::vector<std::string> after;
    } cases[] = {
        {"an entry without opened_at",
         R"({"projects":[{"name":"a","path":"/a"}]})",
         [] { return add_recent_project("/b").ok() ? vx::Status() : vx::error("add"); },
         {"/b"}},
        {"not UTF-8",
         "{\"projects\":[{\"name\":\"\xFF\"}]}",
         [] { return remove_recent_project("/a").ok() ? vx::Status() : vx::error("remove"); },
         {}},
        {"cut off",
         R"({"projects":[{"name":"a","path":"/a","opened_at":"2026-01-02T03:04)",
         [] { return clear_recent_projects(); },
         {}},
    };
    // Kept files pile up from case to case; the earlier listing lets each case pick out its own.
    std::vector<std::string> before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file(), c.content);
        EXPECT_TRUE(get_recent_projects().empty());
        EXPECT_EQ(slurp(file()), c.content);  // reading alone changes nothing
        // Begins after the read above, so the log holds what the writing command reported.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(c.write().ok());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(paths(get_recent_projects()), c.after);
        const auto names = kept_files();
        std::vector<std::string> added;
        std::set_difference(names.begin(), names.end(), before.begin(), before.end(), std::back_inserter(added));
        // Cases that run within the same second share a time stamp. Had the name been reused, an
        // earlier kept file would be lost and nothing new would show here.
        ASSERT_EQ(added.size(), 1u);
        before = names;
        // recent_projects.json.unreadable-YYYYMMDD-HHMMSS, "-2" and on when that name is taken
        EXPECT_TRUE(std::regex_match(added[0], std::regex(R"(recent_projects\.json\.unreadable-\d{8}-\d{6}(-\d+)?)")))
            << added[0];
        EXPECT_EQ(slurp(folder + "/" + added[0]), c.content);
        EXPECT_NE(log.find("recent_projects.json could not be read ("), std::string::npos) << log;
        EXPECT_NE(log.find("it was kept as " + folder + "/" + added[0]), std::string::npos) << log;
    }
    // A readable file is written over as before, and nothing more is kept.
    ASSERT_TRUE(add_recent_project("/c").ok());
    EXPECT_EQ(kept_files(), before);
}

// When the unreadable file cannot be moved aside it is not written over either, although it could be written
// in place: the command answers the system's text and the file stays as it was.
TEST_F(RecentProjects, AnUnreadableFileThatCannotBeMovedIsNotOverwritten) {
    // An ordinary temp folder has mode 0700 from mkdtemp, which the unprivileged user could not
    // enter; a shared one is opened to 0777.
    TempDir shared(true);
    const std::string folder = shared.path() + "/VexOrinIDE";
    // Mode 0666 on the file permits writing in place, while 0555 on the folder forbids the rename,
    // which needs write permission on the folder and not on the file.
    write_file(folder + "/recent_projects.json", "{\"projects\":");
    ::chmod((folder + "/recent_projects.json").c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    // The variable is set in the child, so the parent's environment stays as the fixture made it.
    // If the child cannot change its user it exits without writing, and the text is empty.
    const std::string got = vx::test::as_nobody([&] {
        ::setenv("XDG_DATA_HOME", shared.path().c_str(), 1);
        auto r = add_recent_project("/b");
        return r.ok() ? std::string("ok") : r.error();
    });
    EXPECT_EQ(got, "Permission denied (os error 13)");
    EXPECT_EQ(slurp(folder + "/recent_projects.json"), "{\"projects\":");
}

TEST_F(RecentProjects, AFailedSaveAnswersTheSystemTextAndKeepsTheFile) {
    ASSERT_TRUE(add_recent_project("/kept").ok());
    const std::string before = slurp(file());
    // The list with both entries is longer than 40 bytes, so saving it fails. The limit holds in
    // the child alone, and the parent then checks that the list saved before is intact.
    const std::string got = vx::test::with_file_size_limit(40, [] {
        auto r = add_recent_project("/a/much/longer/path/that/does/not/fit/in/the/limit");
        return r.ok() ? std::string("ok") : r.error();
    });
    EXPECT_EQ(got, "File too large (os error 27)");
    EXPECT_EQ(slurp(file()), before);

    // A data folder that cannot be made shows as the failed write.
    fs::remove_all(data_.path() + "/data");
    // A plain file takes the folder's name, so nothing can be created beneath it: writing fails
    // with ENOTDIR, while reading still answers an empty list.
    write_file(data_.path() + "/data", "a file where the folder should be");
    EXPECT_EQ(clear_recent_projects().error(), "Not a directory (os error 20)");
    EXPECT_TRUE(get_recent_projects().empty());
}

TEST(LocalTime, Rfc3339WithTheOffsetAndTheShortestFraction) {
    const char* saved = std::getenv("TZ");
    // Copied because the text behind getenv's pointer may change with the next setenv; later the
    // pointer only tells whether TZ was set at all.
    const std::string saved_tz = saved ? saved : "";
    struct Case {
        // POSIX zone texts count the offset westwards: "CST-8" is eight hours ahead of UTC, and
        // "NST+3:30" turns 19:30:05 UTC into 16:00:05.
        const char* tz;
        // The fraction takes the fewest of 0, 3, 6 or 9 digits that lose nothing: 250000000 gives
        // .250, 120000 gives .000120, and 7 needs all nine.
        long ns;
        const char* text;
    };
    // 2026-12-15 19:30:05 UTC; POSIX zone texts, so no zone database is needed.
    const Case cases[] = {
        {"CST-8", 0, "2026-12-16T03:30:05+08:00"},
        {"CST-8", 250000000, "2026-12-16T03:30:05.250+08:00"},
        {"NST+3:30", 120000, "2026-12-15T16:00:05.000120-03:30"},
        {"NST+3:30", 7, "2026-12-15T16:00:05.000000007-03:30"},
        {"UTC0", 999999999, "2026-12-15T19:30:05.999999999+00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        // tzset() has just made the C library take over the new TZ; changing the variable alone
        // need not reach the conversion.
        EXPECT_EQ(vx::format_local_time(timespec{1797363005, c.ns}), c.text);
    }
    if (saved) ::setenv("TZ", saved_tz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
    ::setenv("HOME", "/home/测试", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(vx::user_data_dir(), "/data/xdg/VexOrinIDE");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME counts as if it were not set, so the folder under HOME is used.
    EXPECT_EQ(vx::user_data_dir(), "/home/测试/.local/share/VexOrinIDE");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(vx::user_data_dir(), "/home/测试/.local/share/VexOrinIDE");
    // The variable is unset at this point, so only an earlier value has to be put back.
    if (xdg) ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    if (home) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
