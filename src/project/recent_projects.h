// The recent-projects list, kept in recent_projects.json in the per-user data folder.
#pragma once

#include <string>
#include <vector>

#include "lib/result.h"
#include "project/project_records.h"

namespace vx::project {

inline constexpr std::size_t kMaxRecentProjects = 20;

std::vector<RecentProject> get_recent_projects();
Result<std::vector<RecentProject>> add_recent_project(const std::string& path);
Result<std::vector<RecentProject>> remove_recent_project(const std::string& path);
Status clear_recent_projects();

// The file's path, computed afresh (the data folder is created when missing).
std::string recent_projects_path();
// The stored list; a missing, unreadable or malformed file gives an empty list. The commands that write
// the list move such a file aside (recent_projects.json.unreadable-…) before they write a new one.
std::vector<RecentProject> load_recent_projects();
// Writes the whole list; the failure is the bare system error text.
Status save_recent_projects(const std::vector<RecentProject>& projects);

}  // namespace vx::project
