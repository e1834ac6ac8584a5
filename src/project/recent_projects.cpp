#include "recent_projects.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "file_commands.h"
#include "json_reader.h"
#include "json_writer.h"
#include "platform/data_dir.h"
#include "platform/files.h"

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

std::string format_local_time(const timespec& t) {
    tm local{};
    localtime_r(&t.tv_sec, &local);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long ns = t.tv_nsec;
    if (ns != 0) {
        if (ns % 1000000 == 0) n += std::snprintf(text + n, sizeof text - n, ".%03ld", ns / 1000000);
        else if (ns % 1000 == 0) n += std::snprintf(text + n, sizeof text - n, ".%06ld", ns / 1000);
        else n += std::snprintf(text + n, sizeof text - n, ".%09ld", ns);
    }
    const long offset_min = local.tm_gmtoff / 60;
    const long magnitude = offset_min < 0 ? -offset_min : offset_min;
    std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset_min < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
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
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    list.insert(list.begin(), RecentProject{get_project_name(path), path, format_local_time(now)});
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
