#include <gtest/gtest.h>

#include "git/graph.h"

namespace vx::git {
namespace {

// "col: from>to/colour ..." for one row, so tables read like the drawing.
std::string show(const LaneRow& row) {
    std::string s = std::to_string(row.col) + ":";
    for (const auto& l : row.lines)
        s += " " + std::to_string(l.from_col) + ">" + std::to_string(l.to_col) + "/" + std::to_string(l.color_idx);
    return s;
}

std::vector<std::string> lanes(const std::vector<LaneCommit>& commits) {
    std::vector<std::string> out;
    for (const auto& row : compute_lanes(commits)) out.push_back(show(row));
    return out;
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
    const auto rows = compute_lanes(walk);
    ASSERT_EQ(rows[0].lines.size(), 8u);
    EXPECT_EQ(rows[0].lines[0].color_idx, 0u);  // the first parent continues o's colour
    for (std::uint32_t i = 1; i < 8; ++i) EXPECT_EQ(rows[0].lines[i].color_idx, i);  // p2..p8: 1..7
    walk.push_back({"p8", {}});
    walk.push_back({"p7", {}});
    walk.push_back({"n", {"z"}});  // a ninth new colour
    const auto more = compute_lanes(walk);
    EXPECT_EQ(show(more[3]), "6: 0>0/0 1>1/1 2>2/2 3>3/3 4>4/4 5>5/5 6>6/0");
}

}  // namespace
}  // namespace vx::git
