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

namespace {

// The stored list, the file it was read from, and why that file could not be read when it is there but holds
// no list.
struct StoredList {
    std::string file;
    std::vector<RecentProject> projects;
    std::string unreadable;
};

StoredList read_stored_list(const std::string& file) {
    StoredList stored{file};
    if (!path_exists(file)) return stored;
    auto text = read_text_file(file, kMaxReadBytes);
    if (!text) {
        stored.unreadable = text.error();
        return stored;
    }
    auto data = read_json_strict<RecentProjectsData>(text.value());
    if (auto* d = std::get_if<RecentProjectsData>(&data)) stored.projects = std::move(d->projects);
    else stored.unreadable = format_json_error(std::get<JsonReadError>(data));
    return stored;
}

Status write_list(const std::string& file, const std::vector<RecentProject>& projects) {
    return replace_file_content(file, write_json_indented(RecentProjectsData{projects}));
}

// Writes `projects` over the file read as `stored`. A file that could not be read may hold what another
// program or a damaged disk left of the user's list: it is moved aside first, and when that fails it is
// not overwritten either.
Status save_over(const StoredList& stored, const std::vector<RecentProject>& projects) {
    const std::string& file = stored.file;
    if (!stored.unreadable.empty() && path_exists(file)) {
        auto kept = rename_aside(file, "unreadable");
        if (!kept) return std::move(kept).take_error();
        std::fprintf(stderr, "vexorin-ide: %s could not be read (%s); it was kept as %s\n", file.c_str(),
                     stored.unreadable.c_str(), kept.value().c_str());
    }
    return write_list(file, projects);
}

void remove_path(std::vector<RecentProject>& list, const std::string& path) {
    std::erase_if(list, [&](const RecentProject& p) { return p.path == path; });
}

}  // namespace

std::vector<RecentProject> load_recent_projects() { return read_stored_list(recent_projects_path()).projects; }

Status save_recent_projects(const std::vector<RecentProject>& projects) {
    return write_list(recent_projects_path(), projects);
}

std::vector<RecentProject> get_recent_projects() { return load_recent_projects(); }

Result<std::vector<RecentProject>> add_recent_project(const std::string& path) {
    StoredList stored = read_stored_list(recent_projects_path());
    std::vector<RecentProject> list = std::move(stored.projects);
    remove_path(list, path);
    list.insert(list.begin(), RecentProject{get_project_name(path), path, local_time_now()});
    if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
    if (Status s = save_over(stored, list); !s) return std::move(s).take_error();
    return list;
}

Result<std::vector<RecentProject>> remove_recent_project(const std::string& path) {
    StoredList stored = read_stored_list(recent_projects_path());
    std::vector<RecentProject> list = std::move(stored.projects);
    remove_path(list, path);
    if (Status s = save_over(stored, list); !s) return std::move(s).take_error();
    return list;
}

Status clear_recent_projects() { return save_over(read_stored_list(recent_projects_path()), {}); }

}  // namespace vx::project
