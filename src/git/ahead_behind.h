// How far a branch is ahead of and behind another: the commits reachable from one tip and not the other.
//
// The same walk as the library's git_graph_ahead_behind (both histories painted newest first until only
// commits reached from both tips remain, then the commits of one side counted), but commits are read from
// the commit-graph files when the repository has them and otherwise only their headers are parsed, so a
// branch thousands of commits behind is counted as fast as the git program counts it.
#pragma once

#include <git2.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace vx::git {

// {ahead, behind}: commits reachable from `local` and not `upstream`, and the other way; nothing when a
// commit on the way cannot be read.
std::optional<std::pair<std::uint32_t, std::uint32_t>> count_ahead_behind(git_repository* repo, const git_oid& local,
                                                                          const git_oid& upstream);

}  // namespace vx::git
