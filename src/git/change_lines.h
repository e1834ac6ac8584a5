// The added and deleted lines of the changes a status record describes.
#pragma once

#include <git2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "git/handles.h"

namespace vx::git {

using LineCount = std::pair<std::uint32_t, std::uint32_t>;  // added, deleted

// The counts of each path in one of the library's whole diffs (HEAD to index, or index to work tree).
class DiffLineCounts {
public:
    explicit DiffLineCounts(DiffPtr diff);
    // The counts of every delta of the path added up; 0 and 0 when the diff has none or a patch fails.
    LineCount of(const std::string& path) const;

private:
    DiffPtr diff_;
    std::unordered_map<std::string, std::vector<std::size_t>> by_path_;
};

// The counts of a record's change. When no setting or attribute can filter contents, a plain file's change is
// counted from the two sides' bytes (the blobs the status entry names, the file on disk): no whole diff of the
// tree is made again and no attribute is looked up per file. Anything else (links, submodules, type changes,
// filtered contents) is counted in the library's own diffs, made on first need.
class ChangeLines {
public:
    ChangeLines(git_repository* repo, bool contents_plain) : repo_(repo), plain_(contents_plain) {}

    LineCount staged(const git_status_entry& entry, const std::string& path);
    LineCount working(const git_status_entry& entry, const std::string& path);

private:
    std::optional<LineCount> staged_from_blobs(const git_diff_delta& delta);
    std::optional<LineCount> working_from_bytes(const git_diff_delta& delta, const std::string& path);

    git_repository* repo_;
    bool plain_;
    std::optional<DiffLineCounts> staged_diff_, working_diff_;
};

}  // namespace vx::git
