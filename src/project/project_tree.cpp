#include "project/project_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "project/project_errors.h"

namespace vx::project {

namespace {

using namespace texts;

constexpr std::string_view kStdlibFolder = "基本库";

bool left_out_of_tree(std::string_view name) {
    return name.starts_with('.') || name == "dist" || name == "target" || name == "__pycache__" ||
           name == "node_modules";
}

bool left_out_of_scan(std::string_view name) { return left_out_of_tree(name) || name == kStdlibFolder; }

using FolderId = std::pair<dev_t, ino_t>;

// What one walk knows of where it is: the canonical project folder, and the folders from the root down to the one
// being read, so that a folder link back to one of them is recognised and not walked again.
class Walk {
public:
    explicit Walk(std::string root) : root_(std::move(root)) {}

    bool contains(int fd, FolderId* id) const {
        struct stat st;
        if (::fstat(fd, &st) != 0) return false;
        *id = {st.st_dev, st.st_ino};
        return std::find(path_.begin(), path_.end(), *id) != path_.end();
    }
    void push(FolderId id) { path_.push_back(id); }
    void pop() { path_.pop_back(); }

    // Whether the open folder, reached through a link, lies inside the project: a link out of it (to "/", to a
    // system folder) is shown but never walked.
    bool inside_project(int fd) const {
        const std::string where = "/proc/self/fd/" + std::to_string(fd);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(where.c_str(), target, sizeof target);
        return n > 0 && static_cast<std::size_t>(n) < sizeof target &&
               is_within(root_, std::string_view(target, static_cast<std::size_t>(n)));
    }

private:
    std::string root_;
    std::vector<FolderId> path_;
};

std::string child_path(const std::string& parent, std::string_view name) {
    return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

int open_folder_at(int dirfd, const char* name) { return ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A folder that went away since it was listed (a build's temporary folder), or that is no folder any more.
bool vanished(int err) { return err == ENOENT || err == ENOTDIR; }

// The folder to walk into for a listed entry: nothing to walk (with `*skip` set when the entry itself is gone), or
// the open folder. A link back to a folder above and a link out of the project give nothing, so they show as
// empty folders.
std::optional<UniqueFd> folder_to_walk(int dirfd, const FolderEntry& e, const Walk& walk, FolderId* id, bool* skip,
                                       int* err) {
    *skip = false;
    *err = 0;
    UniqueFd child(open_folder_at(dirfd, e.name.c_str()));
    if (!child) {
        if (vanished(errno)) *skip = true;
        else *err = errno;
        return std::nullopt;
    }
    if (walk.contains(child.get(), id)) return std::nullopt;
    if (e.is_link && !walk.inside_project(child.get())) return std::nullopt;
    return child;
}

Result<std::vector<FileNode>> build_file_tree(int dirfd, const std::string& id_prefix, int level, Walk& walk) {
    std::vector<FileNode> nodes;
    if (level > kDeepestLevel) return nodes;
    std::vector<FolderEntry> entries;
    if (int err = list_folder(dirfd, entries)) return error(os_error_text(err));
    for (const FolderEntry& e : entries) {
        if (left_out_of_tree(e.name)) continue;
        FileNode node;
        node.label = utf8_lossy(e.name);
        node.id = child_path(id_prefix, node.label);
        if (e.is_dir) {
            node.children.emplace();
            if (level + 1 <= kDeepestLevel) {
                FolderId id{};
                bool skip = false;
                int err = 0;
                auto child = folder_to_walk(dirfd, e, walk, &id, &skip, &err);
                if (skip) continue;
                if (err) return error(os_error_text(err));
                if (child) {
                    walk.push(id);
                    auto children = build_file_tree(child->get(), node.id, level + 1, walk);
                    walk.pop();
                    if (!children) return children;
                    node.children = std::move(children).value();
                }
            }
        }
        nodes.push_back(std::move(node));
    }
    sort_siblings(nodes);
    return nodes;
}

struct ScanRules {
    bool stdlib;  // inside 基本库: only dot-names are left out
    std::string_view unreadable_line;
};

Status scan_dir(int dirfd, const std::string& full_path, const std::string& rel, int level, const ScanRules& rules,
                Walk& walk, std::vector<SourceFile>& out) {
    if (level > kDeepestLevel) return {};
    std::vector<FolderEntry> entries;
    if (int err = list_folder(dirfd, entries)) return prefixed(kReadDirectoryFailed, os_error_text(err));
    for (const FolderEntry& e : entries) {
        if (rules.stdlib ? e.name.starts_with('.') : left_out_of_scan(e.name)) continue;
        const std::string child_full = join_path(full_path, e.name);
        if (e.is_dir) {
            if (level + 1 > kDeepestLevel) continue;
            FolderId id{};
            bool skip = false;
            int err = 0;
            auto child = folder_to_walk(dirfd, e, walk, &id, &skip, &err);
            if (err) return prefixed(kReadDirectoryFailed, os_error_text(err));
            if (!child) continue;
            walk.push(id);
            Status s =
                scan_dir(child->get(), child_full, child_path(rel, utf8_lossy(e.name)), level + 1, rules, walk, out);
            walk.pop();
            if (!s) return s;
        } else if (e.name.ends_with(".vx")) {
            auto text = read_text_file_at(dirfd, e.name.c_str(), kMaxSourceBytes);
            if (!text) {
                std::fprintf(stderr, "%.*s: %s (%s)\n", static_cast<int>(rules.unreadable_line.size()),
                             rules.unreadable_line.data(), child_full.c_str(), text.error().c_str());
                continue;
            }
            out.push_back({child_path(rel, utf8_lossy(e.name)), std::move(text).value()});
        }
    }
    return {};
}

// The canonical project folder, or the "路径无效" text.
Result<std::string> project_root(const std::string& path) {
    int err = 0;
    auto root = canonical_path(path, &err);
    if (!root) return prefixed(kInvalidPath, path + " (" + os_error_text(err) + ")");
    return std::move(*root);
}

// `root`: the canonical project folder; `folder`: the one to scan, the root or its 基本库.
Result<std::vector<SourceFile>> scan(const std::string& root, const std::string& folder, const std::string& rel,
                                     const ScanRules& rules) {
    std::vector<SourceFile> files;
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return prefixed(kReadDirectoryFailed, os_error_text(errno));
    Walk walk(root);
    FolderId id{};
    walk.contains(fd.get(), &id);
    walk.push(id);
    if (Status s = scan_dir(fd.get(), folder, rel, 0, rules, walk, files); !s) return std::move(s).take_error();
    return files;
}

}  // namespace

bool tree_node_less(const FileNode& a, const FileNode& b) {
    const bool da = a.children.has_value(), db = b.children.has_value();
    if (da != db) return da;
    return lower_case(a.label) < lower_case(b.label);
}

void sort_siblings(std::vector<FileNode>& nodes) {
    if (nodes.size() < 2) return;
    // Keys computed once; the sort is stable, so equal keys keep the listing order.
    std::vector<std::string> keys;
    keys.reserve(nodes.size());
    for (const FileNode& n : nodes) keys.push_back(lower_case(n.label));
    std::vector<std::size_t> order(nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool da = nodes[a].children.has_value(), db = nodes[b].children.has_value();
        if (da != db) return da;
        return keys[a] < keys[b];
    });
    std::vector<FileNode> sorted;
    sorted.reserve(nodes.size());
    for (std::size_t i : order) sorted.push_back(std::move(nodes[i]));
    nodes = std::move(sorted);
}

Result<std::vector<FileNode>> read_directory(const std::string& path) {
    auto root = project_root(path);
    if (!root) return std::move(root).take_error();
    UniqueFd fd(::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return error(os_error_text(errno));
    Walk walk(root.value());
    FolderId id{};
    walk.contains(fd.get(), &id);
    walk.push(id);
    return build_file_tree(fd.get(), "", 0, walk);
}

Result<std::vector<SourceFile>> scan_vexorin_sources(const std::string& path) {
    auto root = project_root(path);
    if (!root) return std::move(root).take_error();
    return scan(root.value(), root.value(), "", {/*stdlib=*/false, kUnreadableSource});
}

Result<std::vector<SourceFile>> scan_stdlib_sources(const std::string& path) {
    auto root = project_root(path);
    if (!root) return std::move(root).take_error();
    const std::string stdlib = join_path(root.value(), kStdlibFolder);
    if (!is_directory(stdlib)) return std::vector<SourceFile>{};
    return scan(root.value(), stdlib, std::string(kStdlibFolder), {/*stdlib=*/true, kUnreadableStdlibSource});
}

}  // namespace vx::project
