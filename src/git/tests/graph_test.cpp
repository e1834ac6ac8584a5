#include <gtest/gtest.h>

#include "git/graph.h"

namespace vx::git {
namespace {

struct LaneCommit {
    std::string id;
    std::vector<std::string> parents;
};

// "col: from>to/colour ..." for each row of a walk, so tables read like the drawing.
std::vector<std::string> lanes(const std::vector<LaneCommit>& walk) {
    LaneGraph<std::string> graph;
    std::vector<std::string> rows;
    std::vector<GraphLine> lines;
    for (const auto& c : walk) {
        std::string s = std::to_string(graph.next(c.id, c.parents.data(), c.parents.size(), lines)) + ":";
        for (const auto& l : lines)
            s += " " + std::to_string(l.from_col) + ">" + std::to_string(l.to_col) + "/" + std::to_string(l.color_idx);
        rows.push_back(s);
    }
    return rows;
}

TEST(LaneGraph, Table) {
    struct Case {
        std::string name;
        std::vector<LaneCommit> walk;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"merge of a short branch",
         {{"M", {"C2", "F1"}}, {"F1", {"C1"}}, {"C2", {"C1"}}, {"C1", {"C0"}}, {"C0", {}}},
         {"0: 0>0/0 0>1/1", "1: 0>0/0 1>1/1", "0: 1>1/1 0>1/0", "1: 1>1/1", "1:"}},
        {"linear history stays in column 0", {{"c", {"b"}}, {"b", {"a"}}, {"a", {}}}, {"0: 0>0/0", "0: 0>0/0", "0:"}},
        {"empty walk", {}, {}},
        {"two roots: the second starts in the freed column", {{"x", {}}, {"y", {}}}, {"0:", "0:"}},
        {"second parent already waited for joins that column",
         // y waits for a in column 1; x's second parent a joins it without a new column, in a's colour.
         {{"t", {"x", "y"}}, {"y", {"a"}}, {"x", {"b", "a"}}, {"b", {}}, {"a", {}}},
         {"0: 0>0/0 0>1/1", "1: 0>0/0 1>1/1", "0: 1>1/1 0>0/0 0>1/1", "0: 1>1/1", "1:"}},
        {"a fork into a waited column frees its own, which a new parent reuses first",
         {{"m", {"p", "q"}}, {"q", {"p"}}, {"p", {"r", "s"}}, {"s", {}}, {"r", {}}},
         {"0: 0>0/0 0>1/1", "1: 0>0/0 1>0/1", "0: 0>0/0 0>1/2", "1: 0>0/0", "0:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lanes(c.walk), c.rows);
    }
}

TEST(LaneGraph, ColoursWrapAfterEight) {
    // An octopus merge hands out one new colour per parent: the ninth assignment is colour 0 again.
    std::vector<LaneCommit> walk = {{"o", {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}}};
    // The first parent continues o's colour; p2..p8 get 1..7.
    EXPECT_EQ(lanes(walk)[0], "0: 0>0/0 0>1/1 0>2/2 0>3/3 0>4/4 0>5/5 0>6/6 0>7/7");
    walk.push_back({"p8", {}});
    walk.push_back({"p7", {}});
    walk.push_back({"n", {"z"}});  // a ninth new colour
    EXPECT_EQ(lanes(walk)[3], "6: 0>0/0 1>1/1 2>2/2 3>3/3 4>4/4 5>5/5 6>6/0");
}

}  // namespace
}  // namespace vx::git
