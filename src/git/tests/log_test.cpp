/*
 * Checks the commit log that git_log answers as JSON, using throwaway repositories built with real
 * git commands. log_rows parses that JSON back into CommitInfo values, so tests can look at lanes,
 * parents, labels and dates field by field; where the exact text matters, they compare the raw
 * JSON. Lanes are compared through the compact text that row makes. ZoneScope changes the time
 * zone of the whole process, so each scope has to end before the next case starts.
 */
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <map>

#include "fixture.h"
#include "git/process.h"
#include "git/repo.h"

namespace vx::git {
namespace {

using namespace testing;

// The reply read back as the page reads it.
Result<std::vector<CommitInfo>> log_rows(const std::string& path, std::optional<std::uint32_t> limit) {
    // An error is passed on unchanged so that tests can check its text; only a successful answer
    // is parsed.
    auto log = git_log(path, limit);
    if (!log) return std::move(log).take_error();
    std::vector<CommitInfo> rows;
    for (const auto& j : nlohmann::json::parse(log->json())) {
        CommitInfo& c = rows.emplace_back();
        // at() throws on a missing key, so a field that is dropped or renamed in the JSON fails
        // the test instead of leaving a default value here.
        c.id = j.at("id");
        c.short_id = j.at("short_id");
        c.message = j.at("message");
        c.author = j.at("author");
        c.email = j.at("email");
        c.timestamp = j.at("timestamp");
        c.date = j.at("date");
        c.parents = j.at("parents").get<std::vector<std::string>>();
        c.graph_col = j.at("graph_col");
        for (const auto& l : j.at("graph_lines"))
            c.graph_lines.push_back({l.at("from_col"), l.at("to_col"), l.at("color_idx")});
        c.refs = j.at("refs").get<std::vector<std::string>>();
    }
    return rows;
}

// Packs the lane data as "column: from>to/color ...". A commit in column 0 with one line from lane
// 0 to lane 1 in color 1 gives "0: 0>1/1"; a commit without lines ends at the colon.
std::string row(const CommitInfo& c) {
    std::string s = std::to_string(c.graph_col) + ":";
    for (const auto& l : c.graph_lines)
        s += " " + std::to_string(l.from_col) + ">" + std::to_string(l.to_col) + "/" + std::to_string(l.color_idx);
    return s;
}

// Sets the machine zone for one scope.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        // An unset TZ has to be removed again: an empty value is not the same as no value, which
        // is why old_ is optional.
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(GitLog, MergeHeavyHistoryGivesTheExpectedLanes) {
    Repo repo;
    std::map<std::string, std::string> name_of;
    // Commit ids are long hashes, so each one is tied to a readable name. It must run right after
    // its commit, while HEAD still points there.
    auto mark = [&](const std::string& name) { name_of[repo.head()] = name; };
    repo.commit({{"f", "a\n"}}, "A"), mark("A");
    repo.commit({{"f", "b\n"}}, "B"), mark("B");
    repo.git({"checkout", "-q", "-b", "f1"});
    repo.commit({{"g", "1\n"}}, "F1"), mark("F1");
    repo.commit({{"g", "2\n"}}, "F2"), mark("F2");
    repo.git({"checkout", "-q", "main"});
    repo.commit({{"f", "c\n"}}, "C"), mark("C");
    git_dated(repo.dir(), {"merge", "-q", "--no-ff", "-m", "M1", "f1"}, repo.next_date()), mark("M1");
    // HEAD is M1 here, so HEAD^ is its first parent, C. The cut at 40 characters drops the newline
    // that rev-parse prints.
    const std::string c_id = repo.git({"rev-parse", "HEAD^"}).substr(0, 40);
    repo.git({"checkout", "-q", "-b", "f2", c_id});
    repo.commit({{"h", "1\n"}}, "G1"), mark("G1");
    repo.git({"checkout", "-q", "main"});
    repo.commit({{"f", "d\n"}}, "D"), mark("D");
    git_dated(repo.dir(), {"merge", "-q", "--no-ff", "-m", "M2", "f2"}, repo.next_date()), mark("M2");

    auto log = log_rows(repo.str(), std::nullopt);
    ASSERT_TRUE(log.ok()) << log.error();
    std::vector<std::string> rows;
    for (const auto& c : log.value()) rows.push_back(name_of[c.id] + " " + row(c));
    // Rows run from newest to oldest. M2 keeps lane 0 for D and opens lane 1 for G1. At M1, lane 1
    // already waits for C, so the line to that first parent crosses over as 0>1/0, and the freed
    // lane 0 goes to F2 in the new color 2. F1 joins lane 1 the same way, because that lane
    // already waits for B. A has no parent and therefore no lines.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "M2 0: 0>0/0 0>1/1",
                        "D 0: 1>1/1 0>0/0",
                        "G1 1: 0>0/0 1>1/1",
                        "M1 0: 1>1/1 0>1/0 0>0/2",
                        "C 1: 0>0/2 1>1/1",
                        "F2 0: 1>1/1 0>0/2",
                        "F1 0: 1>1/1 0>1/2",
                        "B 1: 1>1/1",
                        "A 1:",
                    }));
    const CommitInfo& m2 = log->front();
    ASSERT_EQ(m2.parents.size(), 2u);
    // Parent order matters: first the branch that was merged into, then the branch that was
    // merged.
    EXPECT_EQ(name_of[m2.parents[0]], "D");
    EXPECT_EQ(name_of[m2.parents[1]], "G1");
    EXPECT_EQ(m2.message, "M2");
    EXPECT_EQ(m2.author, "Test Author");
    EXPECT_EQ(m2.short_id, m2.id.substr(0, 7));
}

TEST(GitLog, ReferenceLabels) {
    Repo repo;
    const std::string a = repo.commit({{"f", "1\n"}}, "a");
    const std::string b = repo.commit({{"f", "2\n"}}, "b");
    const std::string c = repo.commit({{"f", "3\n"}}, "c");
    repo.git({"tag", "v1", b});
    repo.git({"tag", "-a", "-m", "release", "v1-annotated", b});
    // A tag whose name starts like a remote branch; its label is expected without the "tag: "
    // prefix.
    repo.git({"tag", "origin/odd", a});
    repo.git({"update-ref", "refs/remotes/origin/main", b});
    repo.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
    // A tag of a tag still names its commit; a tag of a tree names no row.
    repo.git({"tag", "-a", "-m", "again", "v1-nested", "v1-annotated"});
    repo.git({"tag", "tree-tag", c + "^{tree}"});
    auto log = log_rows(repo.str(), std::nullopt);
    ASSERT_TRUE(log.ok()) << log.error();
    ASSERT_EQ(log->size(), 3u);
    EXPECT_EQ(log.value()[0].refs, std::vector<std::string>{"main"});
    // Several labels sit on one commit, and the test leaves their order open.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // A remote's symbolic HEAD labels the commit it resolves to; annotated and lightweight tags label theirs.
    EXPECT_EQ(sorted(log.value()[1].refs), (std::vector<std::string>{"origin/HEAD", "origin/main", "tag: v1",
                                                                     "tag: v1-annotated", "tag: v1-nested"}));
    EXPECT_EQ(log.value()[2].refs, std::vector<std::string>{"origin/odd"});
}

TEST(GitLog, LimitAndEmptyRepository) {
    Repo repo;
    // No commit exists yet, so HEAD names a branch that is not there, and the log is an error
    // rather than an empty list.
    auto unborn = log_rows(repo.str(), std::nullopt);
    ASSERT_FALSE(unborn.ok());
    EXPECT_NE(unborn.error().find("; class=Reference (4)"), std::string::npos) << unborn.error();

    // 103 commits in one fast-import run.
    std::string stream;
    for (int i = 1; i <= 103; ++i) {
        const std::string msg = "c" + std::to_string(i) + "\n";
        // The number after "data" is the exact byte count of the message, newline included: "c1\n"
        // gives 3. Dates rise by one second per commit, which keeps the order definite.
        stream += "commit refs/heads/main\nmark :" + std::to_string(i) + "\ncommitter A <a@example.com> " +
                  std::to_string(1700000000 + i) + " +0000\ndata " + std::to_string(msg.size()) + "\n" + msg;
        // The first commit has no parent; each later one names the mark before it, making a single
        // straight line.
        if (i > 1) stream += "from :" + std::to_string(i - 1) + "\n";
        stream += "\n";
    }
    // Kept inside .git so that the file does not show up in the working tree.
    write_file(repo.dir() / ".git" / "stream", stream);
    auto imported = run_process({{"sh", "-c", "git fast-import --quiet < .git/stream"}, repo.str(), {}});
    ASSERT_TRUE(imported.ok() && imported->exit_code == 0) << (imported.ok() ? imported->err : imported.error());
    // Without a limit the log stops at 100 rows, but 100 is no ceiling: asking for 102 gives 102,
    // and asking for 1000 gives the 103 that exist.
    EXPECT_EQ(log_rows(repo.str(), std::nullopt)->size(), 100u);
    EXPECT_EQ(git_log(repo.str(), 0u)->json(), "[]");
    EXPECT_EQ(log_rows(repo.str(), 102u)->size(), 102u);
    EXPECT_EQ(log_rows(repo.str(), 1000u)->size(), 103u);
}

TEST(GitLog, DatesAreTheMachineLocalTime) {
    struct Case {
        // POSIX zone text, where the sign is reversed: "CST-8" lies eight hours east of UTC, so
        // 23:30 UTC on 31 December shows as 07:30 on 1 January.
        const char* zone;
        const char* commit_date;
        const char* shown;
    };
    const Case cases[] = {
        {"UTC0", "2024-03-01T23:30:00+08:00", "2024-03-01 15:30"},
        {"CST-8", "2023-12-31T23:30:00+00:00", "2024-01-01 07:30"},
        // Daylight saving of the machine's zone at that instant, not the commit's stored offset.
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-07-01T12:00:00+00:00", "2024-07-01 14:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-01-15T12:00:00-05:00", "2024-01-15 18:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commit_date);
        Repo repo;
        repo.write("f", "x\n");
        repo.git({"add", "f"});
        git_dated(repo.dir(), {"commit", "-q", "-m", "m"}, c.commit_date);
        ZoneScope zone(c.zone);
        auto log = log_rows(repo.str(), std::nullopt);
        ASSERT_TRUE(log.ok()) << log.error();
        EXPECT_EQ(log->front().date, c.shown);
        // The detail view has to show the same date text as the log row.
        EXPECT_EQ(git_commit_detail(repo.str(), log->front().id)->date, c.shown);
    }
}

TEST(GitLog, MessageIsTrimmedAndTheRowIsWrittenInFieldOrder) {
    Repo repo;
    repo.write("f", "x\n");
    repo.git({"add", "f"});
    // Verbatim cleanup stops git from tidying the message itself, so the outer blanks reach the
    // commit and the trimming seen below is the log's own work.
    git_dated(repo.dir(), {"commit", "-q", "--cleanup=verbatim", "-m", "  \n subject\n\nbody  \n\n"},
              "1700000000 +0000");
    auto log = git_log(repo.str(), std::nullopt);
    ASSERT_TRUE(log.ok()) << log.error();
    const std::string id = repo.head();
    // Compared as text because parsing would hide the order of the keys. The date comes from
    // local_date_text, so the expectation is not tied to one zone.
    EXPECT_EQ(log->json(), R"([{"id":")" + id + R"(","short_id":")" + id.substr(0, 7) +
                               R"(","message":"subject\n\nbody","author":"Test Author","email":"author@example.com",)"
                               R"("timestamp":1700000000,"date":")" +
                               local_date_text(1700000000) +
                               R"(","parents":[],"graph_col":0,"graph_lines":[],"refs":["main"]}])");
}

}  // namespace
}  // namespace vx::git
