#include "project/recent_projects.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "lib/json_reader.h"
#include "lib/json_writer.h"
#include "platform/data_dir.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "project/file_commands.h"

namespace vx::project {

std::string recent_projects_path() { return join_path(ensure_user_data_dir(), "recent_projects.json"); }

std::vector<RecentProject> load_recent_projects() {
    auto text = read_text_file(recent_projects_path());
    if (!text) return {};
    auto data = read_json_strict<RecentProjectsData>(text.value());
    if (auto* d = std::get_if<RecentProjectsData>(&data)) return std::move(d->projects);
    return {};
}

Status save_recent_projects(const std::vector<RecentProject>& projects) {
    return replace_file_content(recent_projects_path(), write_json_indented(RecentProjectsData{projects}));
}

namespace {

void remove_path(std::vector<RecentProject>& list, const std::string& path) {
    std::erase_if(list, [&](const RecentProject& p) { return p.path == path; });
}

}  // namespace

std::vector<RecentProject> get_recent_projects() { return load_recent_projects(); }

Result<std::vector<RecentProject>> add_recent_project(const std::string& path) {
    std::vector<RecentProject> list = load_recent_projects();
    remove_path(list, path);
    list.insert(list.begin(), RecentProject{get_project_name(path), path, local_time_now()});
    if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
    if (Status s = save_recent_projects(list); !s) return std::move(s).take_error();
    return list;
}

Result<std::vector<RecentProject>> remove_recent_project(const std::string& path) {
    std::vector<RecentProject> list = load_recent_projects();
    remove_path(list, path);
    if (Status s = save_recent_projects(list); !s) return std::move(s).take_error();
    return list;
}

Status clear_recent_projects() { return save_recent_projects({}); }

}  // namespace vx::project
