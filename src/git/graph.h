// The lane graph of the commit log: for each row, the column of its node and the segments to draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "git/git_commands.h"

namespace vx::git {

struct LaneCommit {
    std::string id;
    std::vector<std::string> parents;  // first parent first
};

struct LaneRow {
    std::uint32_t col = 0;
    std::vector<GraphLine> lines;
};

// Rows for commits given newest first (walk order). Same input, same rows: nothing is kept between calls.
std::vector<LaneRow> compute_lanes(const std::vector<LaneCommit>& commits);

}  // namespace vx::git
