/*
 * Checks count_ahead_behind against the git program's own count on repositories whose main and
 * origin/main have drifted apart. diverge grows both sides; our_count and program_count then give
 * their results in the same "AHEAD BEHIND" form, so string equality decides. The first test
 * repeats this as the commit graph goes from absent to a single file, an outdated file, layers and
 * switched off. The second damages the file and expects unchanged numbers.
 */
#include "git/ahead_behind.h"

#include "fixture.h"
#include "git/repo.h"

namespace vx::git {
namespace {

using namespace testing;

// What the git program counts: "AHEAD BEHIND".
std::string program_count(const Repo& repo) {
    // After one diverge round the command prints "1\t5\n"; swapping the tab and cutting at the
    // newline gives "1 5".
    std::string out = repo.git({"rev-list", "--left-right", "--count", "main...origin/main"});
    for (char& c : out) c = c == '\t' ? ' ' : c;
    return out.substr(0, out.find('\n'));
}

std::string our_count(const Repo& repo) {
    auto opened = discover_and_open(repo.str());
    EXPECT_TRUE(opened.ok());
    git_oid local, upstream;
    EXPECT_EQ(git_reference_name_to_id(&local, opened->get(), "refs/heads/main"), 0);
    EXPECT_EQ(git_reference_name_to_id(&upstream, opened->get(), "refs/remotes/origin/main"), 0);
    auto counts = count_ahead_behind(opened->get(), local, upstream);
    // No count from git equals this word, so a missing result fails the comparison instead of
    // passing as zeros.
    if (!counts) return "unreadable";
    return std::to_string(counts->first) + " " + std::to_string(counts->second);
}

// Both sides move on from a shared history with merges of their own, so neither count is a plain chain.
void diverge(Repo& repo, int round) {
    const std::string r = std::to_string(round);
    // -B resets an existing branch, so later rounds can reuse the name. A round adds three
    // commits, a side commit and a merge upstream but one commit to main: "1 5" after the first
    // round, "2 10" after the second.
    repo.git({"checkout", "-q", "-B", "upstream", "origin/main"});
    for (int i = 0; i < 3; ++i) repo.commit({{"u" + r, std::to_string(i)}}, "upstream " + r);
    repo.git({"checkout", "-q", "-b", "side" + r, "HEAD~2"});
    repo.commit({{"s" + r, "side"}}, "side " + r);
    repo.git({"checkout", "-q", "upstream"});
    git_dated(repo.dir(), {"merge", "-q", "--no-ff", "-m", "merge side " + r, "side" + r}, repo.next_date());
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    repo.git({"checkout", "-q", "main"});
    repo.commit({{"l" + r, "local"}}, "local " + r);
}

TEST(AheadBehind, CountsAsTheGitProgramWithAndWithoutACommitGraph) {
    Repo repo;
    for (int i = 0; i < 4; ++i) repo.commit({{"base", std::to_string(i)}}, "base");
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    diverge(repo, 1);
    EXPECT_EQ(our_count(repo), program_count(repo)) << "objects only";

    repo.git({"commit-graph", "write", "--reachable"});
    EXPECT_EQ(our_count(repo), program_count(repo)) << "one graph file";

    // Commits made after the graph was written are read from their objects.
    diverge(repo, 2);
    EXPECT_EQ(our_count(repo), program_count(repo)) << "a graph that misses the newest commits";

    repo.git({"commit-graph", "write", "--reachable", "--split=no-merge"});
    diverge(repo, 3);
    repo.git({"commit-graph", "write", "--reachable", "--split=no-merge"});
    ASSERT_TRUE(repo.exists(".git/objects/info/commit-graphs/commit-graph-chain"));
    EXPECT_EQ(our_count(repo), program_count(repo)) << "a chain of layers";

    repo.git({"config", "core.commitGraph", "false"});
    EXPECT_EQ(our_count(repo), program_count(repo)) << "graph switched off";
}

TEST(AheadBehind, ABrokenGraphFileIsNotUsed) {
    Repo repo;
    for (int i = 0; i < 3; ++i) repo.commit({{"base", std::to_string(i)}}, "base");
    repo.git({"update-ref", "refs/remotes/origin/main", "HEAD"});
    diverge(repo, 1);
    // Counted before any graph is written, so the expected value rests on the objects alone.
    const std::string expected = program_count(repo);
    repo.git({"commit-graph", "write", "--reachable"});
    const fs::path graph = repo.dir() / ".git/objects/info/commit-graph";
    // git leaves this file read-only and write_file reports no failed open, so without the write
    // bit the intact graph could stay in place and the test would prove nothing.
    fs::permissions(graph, fs::perms::owner_write, fs::perm_options::add);
    std::string bytes = read_file(graph);
    for (const std::string& broken :
         {bytes.substr(0, bytes.size() / 2), std::string("CGPH") + std::string(40, '\x7f')}) {
        write_file(graph, broken);
        EXPECT_EQ(our_count(repo), expected);
    }
}

}  // namespace
}  // namespace vx::git
