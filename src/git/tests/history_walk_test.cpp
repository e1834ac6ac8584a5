// The log's own walk against the library's topological, time-sorted walk on generated histories: branches
// forking anywhere, merges of two and three parents, children dated before their parents and runs of equal
// dates; each history as fast-import packs it, with a commit-graph file, with commits the graph does not hold
// yet, with a split chain of graph files, with a graph whose generations cannot be trusted, and with loose
// objects. A first page must be the whole log's first rows, lanes included.
#include <nlohmann/json.hpp>

#include <cstring>
#include <random>

#include "fixture.h"
#include "git/process.h"
#include "git/repo.h"

namespace vx::git {
namespace {

using namespace testing;
using Json = nlohmann::json;

struct Shape {
    const char* name;
    unsigned seed;
    int commits;
    int skewed_in;  // one commit in this many is dated before its parents (0: never)
    int equal_in;   // one commit in this many has the date of the commit before it
};

// A fast-import stream of a random history on top of mark `first - 1` (0: from nothing): commits on a handful
// of branches, branches forked from any earlier commit, merges of two or three tips, a tag now and then, and
// at the end every branch merged into main, so the log reaches all of it.
class HistoryMaker {
public:
    explicit HistoryMaker(const Shape& shape) : shape_(shape), rng_(shape.seed) {}

    std::string extend(int commits) {
        std::string stream;
        for (int i = 0; i < commits; ++i) {
            if (tips_.empty()) {
                tips_.push_back(commit(stream, "main", {}));
                continue;
            }
            const unsigned r = next() % 10;
            const std::size_t b = next() % tips_.size();
            if (r < 2 && tips_.size() < 6) {
                const int from = 1 + static_cast<int>(next() % static_cast<unsigned>(marks_));
                tips_.push_back(commit(stream, branch(tips_.size()), {from}));
            } else if (r < 4 && tips_.size() > 1) {
                std::vector<int> parents = {tips_[b]};
                for (std::size_t o = 0; o < tips_.size() && parents.size() < (r == 2 ? 3u : 2u); ++o)
                    if (o != b && next() % 2 == 0) parents.push_back(tips_[o]);
                tips_[b] = commit(stream, branch(b), parents);
            } else {
                tips_[b] = commit(stream, branch(b), {tips_[b]});
            }
            if (next() % 17 == 0)
                stream += "reset refs/tags/t" + std::to_string(marks_) + "\nfrom :" + std::to_string(marks_) + "\n\n";
        }
        for (std::size_t b = 1; b < tips_.size(); ++b) tips_[0] = commit(stream, "main", {tips_[0], tips_[b]});
        tips_.resize(1);
        return stream;
    }

private:
    static std::string branch(std::size_t b) { return b == 0 ? "main" : "b" + std::to_string(b); }
    unsigned next() { return static_cast<unsigned>(rng_()); }

    int commit(std::string& stream, const std::string& branch, const std::vector<int>& parents) {
        const int mark = ++marks_;
        if (shape_.equal_in == 0 || next() % static_cast<unsigned>(shape_.equal_in) != 0) time_ += 60;
        long long when = time_;
        if (shape_.skewed_in && next() % static_cast<unsigned>(shape_.skewed_in) == 0)
            when -= 60 * static_cast<long long>(1 + next() % 200);
        const std::string message = "c" + std::to_string(mark) + "\n\nbody of " + std::to_string(mark) + "\n";
        stream += "commit refs/heads/" + branch + "\nmark :" + std::to_string(mark) + "\n";
        stream += "committer T" + std::to_string(mark % 5) + " <t@example.com> " + std::to_string(when) + " +0800\n";
        stream += "data " + std::to_string(message.size()) + "\n" + message;
        for (std::size_t p = 0; p < parents.size(); ++p)
            stream += (p == 0 ? "from :" : "merge :") + std::to_string(parents[p]) + "\n";
        stream += "\n";
        return mark;
    }

    Shape shape_;
    std::mt19937 rng_;
    int marks_ = 0;
    long long time_ = 1700000000;
    std::vector<int> tips_;
};

void fast_import(const Repo& repo, const std::string& stream) {
    write_file(repo.dir() / ".git" / "stream", stream);
    auto imported = run_process({{"sh", "-c",
                                  "git fast-import --quiet --force --import-marks-if-exists=.git/marks "
                                  "--export-marks=.git/marks < .git/stream"},
                                 repo.str(),
                                 {}});
    ASSERT_TRUE(imported.ok() && imported->exit_code == 0) << (imported.ok() ? imported->err : imported.error());
}

// The library's own walk of HEAD, sorted as the log sorts.
std::vector<std::string> library_order(const Repo& repo) {
    std::vector<std::string> ids;
    auto opened = discover_and_open(repo.str());
    EXPECT_TRUE(opened.ok());
    RevwalkPtr walk;
    EXPECT_EQ(git_revwalk_new(out(walk), opened->get()), 0);
    EXPECT_EQ(git_revwalk_push_head(walk.get()), 0);
    EXPECT_EQ(git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME), 0);
    for (git_oid id; git_revwalk_next(&id, walk.get()) == 0;) ids.push_back(object_id_to_string(id));
    return ids;
}

Json log_json(const Repo& repo, std::uint32_t limit) {
    auto log = git_log(repo.str(), limit);
    EXPECT_TRUE(log.ok()) << log.error();
    return log.ok() ? Json::parse(log->json()) : Json::array();
}

// The whole log in the library's order; every first page the same rows as the whole log's first rows.
void expect_log_as_library(const Repo& repo, const std::string& variant) {
    SCOPED_TRACE(variant);
    const Json whole = log_json(repo, 1'000'000);
    std::vector<std::string> ids;
    for (const Json& row : whole) ids.push_back(row.at("id"));
    ASSERT_EQ(ids, library_order(repo));
    for (std::size_t limit : {std::size_t(1), std::size_t(7), std::size_t(50), whole.size() / 2}) {
        const Json page = log_json(repo, static_cast<std::uint32_t>(limit));
        ASSERT_EQ(page.size(), std::min(limit, whole.size()));
        for (std::size_t r = 0; r < page.size(); ++r) ASSERT_EQ(page[r], whole[r]) << "row " << r << " of " << limit;
    }
}

// Sets every generation of the commit-graph file to `generation(position)`.
void rewrite_generations(const fs::path& file, std::uint32_t (*generation)(std::uint32_t)) {
    std::string data = read_file(file);
    auto be32 = [&](std::size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
    };
    const std::size_t chunks = static_cast<unsigned char>(data[6]);
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t entry = 8 + c * 12;
        if (data.compare(entry, 4, "CDAT") != 0) continue;
        const std::size_t begin = (std::size_t(be32(entry + 4)) << 32) | be32(entry + 8);
        const std::size_t end = (std::size_t(be32(entry + 16)) << 32) | be32(entry + 20);
        for (std::size_t row = begin, n = 0; row < end; row += 36, ++n) {
            auto* field = reinterpret_cast<unsigned char*>(data.data() + row + 28);
            const std::uint32_t kept = field[3] & 3;  // the top bits of the time
            const std::uint32_t value = generation(static_cast<std::uint32_t>(n)) << 2 | kept;
            for (int i = 0; i < 4; ++i) field[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
        }
    }
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    write_file(file, data);
}

TEST(HistoryWalk, TheLogWalksAsTheLibraryOnGeneratedHistories) {
    const Shape shapes[] = {
        {"ordered dates", 1, 160, 0, 0},       {"children dated before their parents", 2, 160, 4, 0},
        {"runs of equal dates", 3, 160, 0, 2}, {"skewed and equal dates", 4, 220, 5, 3},
        {"all dates equal", 5, 120, 0, 1},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Repo repo;
        HistoryMaker history(shape);
        fast_import(repo, history.extend(shape.commits));
        expect_log_as_library(repo, "packed by fast-import");

        repo.git({"commit-graph", "write", "--reachable"});
        expect_log_as_library(repo, "with a commit-graph");

        fast_import(repo, history.extend(shape.commits / 4));
        expect_log_as_library(repo, "the newest commits not in the graph");

        repo.git({"commit-graph", "write", "--reachable", "--split=no-merge"});
        ASSERT_TRUE(repo.exists(".git/objects/info/commit-graphs/commit-graph-chain"));
        expect_log_as_library(repo, "a chain of graph files");

        repo.git({"commit-graph", "write", "--reachable"});
        const fs::path graph = repo.dir() / ".git/objects/info/commit-graph";
        ASSERT_TRUE(fs::exists(graph));
        rewrite_generations(graph, [](std::uint32_t) { return 0u; });
        expect_log_as_library(repo, "a graph written without generations");
        rewrite_generations(graph, [](std::uint32_t n) { return 1 + n; });
        expect_log_as_library(repo, "a graph whose generations contradict its parents");

        repo.git({"commit-graph", "write", "--reachable"});
        repo.git({"repack", "-adq"});
        fast_import(repo, history.extend(10));
        repo.git({"config", "core.commitGraph", "false"});
        expect_log_as_library(repo, "a graph the configuration turns off, some commits in a second pack");
    }
}

// With a commit-graph the first page reads the objects of its own rows only: the root commit can be gone (as in
// a repository whose old history is damaged) and the first rows still come. The whole log needs it.
TEST(HistoryWalk, AFirstPageReadsOnlyItsOwnCommitsWhenAGraphTellsHowFarToLook) {
    Repo repo;
    HistoryMaker history({"loose", 9, 200, 0, 0});
    fast_import(repo, history.extend(200));
    // Every object loose, so that one can be taken away.
    auto unpacked = run_process(
        {{"sh", "-c",
          "mkdir .git/old && mv .git/objects/pack/* .git/old/ && for p in .git/old/*.pack; do git unpack-objects -q < "
          "\"$p\"; done"},
         repo.str(),
         {}});
    ASSERT_TRUE(unpacked.ok() && unpacked->exit_code == 0) << (unpacked.ok() ? unpacked->err : unpacked.error());
    const std::string root = repo.git({"rev-list", "--max-parents=0", "HEAD"}).substr(0, 40);
    const Json before = log_json(repo, 50);
    repo.git({"commit-graph", "write", "--reachable"});
    fs::remove(repo.dir() / ".git/objects" / root.substr(0, 2) / root.substr(2));

    auto page = git_log(repo.str(), 50u);
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_EQ(Json::parse(page->json()), before);
    auto whole = git_log(repo.str(), 1000u);
    ASSERT_FALSE(whole.ok());
    EXPECT_NE(whole.error().find(root), std::string::npos) << whole.error();
}

}  // namespace
}  // namespace vx::git
