// The records the project service answers and stores, with their field tables.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/record.h"

namespace vx::project {

// One entry of the project tree; `children` is present for a folder only.
struct FileNode {
    std::string id;     // path relative to the project folder, "/" between components
    std::string label;  // the entry's own name
    std::optional<std::vector<FileNode>> children;

    bool operator==(const FileNode&) const = default;
};

struct SourceFile {
    std::string relative_path;
    std::string content;

    bool operator==(const SourceFile&) const = default;
};

struct RecentProject {
    std::string name;
    std::string path;
    std::string opened_at;  // RFC 3339 local time

    bool operator==(const RecentProject&) const = default;
};

// The content of recent_projects.json.
struct RecentProjectsData {
    std::vector<RecentProject> projects;  // newest first

    bool operator==(const RecentProjectsData&) const = default;
};

}  // namespace vx::project

template <>
struct vx::Record<vx::project::FileNode> {
    using T = vx::project::FileNode;
    static constexpr std::string_view name = "FileNode";
    static constexpr auto fields = std::make_tuple(vx::field("id", &T::id), vx::field("label", &T::label),
                                                   vx::field_omitted_when_absent("children", &T::children));
};

template <>
struct vx::Record<vx::project::SourceFile> {
    using T = vx::project::SourceFile;
    static constexpr std::string_view name = "SourceFile";
    static constexpr auto fields =
        std::make_tuple(vx::field("relative_path", &T::relative_path), vx::field("content", &T::content));
};

template <>
struct vx::Record<vx::project::RecentProject> {
    using T = vx::project::RecentProject;
    static constexpr std::string_view name = "RecentProject";
    static constexpr auto fields = std::make_tuple(vx::field("name", &T::name), vx::field("path", &T::path),
                                                   vx::field("opened_at", &T::opened_at));
};

template <>
struct vx::Record<vx::project::RecentProjectsData> {
    using T = vx::project::RecentProjectsData;
    static constexpr std::string_view name = "RecentProjectsData";
    static constexpr auto fields = std::make_tuple(vx::field("projects", &T::projects));
};
