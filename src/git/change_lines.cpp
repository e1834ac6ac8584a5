/*
 * Counts added and deleted lines for a status entry, by a cheap path first and a general one as
 * fallback. When contents are plain, the two sides are read as bytes and compared directly; an
 * empty optional from that path means "count it the other way", not "no changes". The fallback
 * builds a whole diff on first need, indexes its deltas by path and keeps it for later entries.
 * Library errors are not passed on: they end in the fallback or in zero counts.
 */
#include "git/change_lines.h"

#include <sys/stat.h>

#include <string_view>

#include "git/errors.h"
#include "git/worktree_files.h"

namespace vx::git {

namespace {

// With no commit yet, or a HEAD that cannot be resolved, the baseline stays null, which the
// library takes as an empty tree: everything in the index then counts as added.
DiffPtr staged_diff(git_repository* repo) {
    TreePtr baseline;
    {
        ReferencePtr head;
        ObjectPtr tree;
        int rc = git_repository_head(out(head), repo);
        if (rc >= 0) rc = git_reference_peel(out(tree), head.get(), GIT_OBJECT_TREE);
        if (rc < 0) take_last_error(rc);
        else baseline.reset(reinterpret_cast<git_tree*>(tree.release()));
    }
    DiffPtr diff;
    if (int rc = git_diff_tree_to_index(out(diff), repo, baseline.get(), nullptr, nullptr); rc < 0) {
        take_last_error(rc);
        return nullptr;
    }
    return diff;
}

// Null options leave untracked files out, so such a path has no delta here and counts as 0 and 0.
DiffPtr working_diff(git_repository* repo) {
    DiffPtr diff;
    if (int rc = git_diff_index_to_workdir(out(diff), repo, nullptr, nullptr); rc < 0) {
        take_last_error(rc);
        return nullptr;
    }
    return diff;
}

// Leaves out links and submodules, whose content is not the text of a regular file.
bool plain_file(std::uint32_t mode) { return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE; }

// A side of a change: present with a plain file's mode, or absent.
bool plain_or_absent(const git_diff_file& file, bool present) { return !present || plain_file(file.mode); }

// The line counts of the patch between two texts, as the library counts them with the default options and
// no attributes (its binary test included).
std::optional<LineCount> count_lines(std::string_view before, std::string_view after) {
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    PatchPtr patch;
    // Going from "a\nb\n" to "a\nc\n" gives 1 added and 1 deleted. An absent side is passed as an
    // empty view, so a new file of three lines gives 3 and 0.
    if (int rc = git_patch_from_buffers(out(patch), before.data(), before.size(), nullptr, after.data(), after.size(),
                                        nullptr, &options);
        rc < 0) {
        take_last_error(rc);
        return std::nullopt;
    }
    std::size_t context = 0, added = 0, deleted = 0;
    if (!patch) return LineCount{0, 0};
    if (int rc = git_patch_line_stats(&context, &added, &deleted, patch.get()); rc < 0) {
        take_last_error(rc);
        return std::nullopt;
    }
    return LineCount{static_cast<std::uint32_t>(added), static_cast<std::uint32_t>(deleted)};
}

// The blob's bytes, or nothing when it cannot be read.
bool blob_bytes(git_repository* repo, const git_oid& id, BlobPtr& blob, std::string_view& bytes) {
    // The view points into the blob, so the caller must keep the blob alive for as long as it uses
    // the bytes.
    if (int rc = git_blob_lookup(out(blob), repo, &id); rc < 0) {
        take_last_error(rc);
        return false;
    }
    bytes = {static_cast<const char*>(git_blob_rawcontent(blob.get())),
             static_cast<std::size_t>(git_blob_rawsize(blob.get()))};
    return true;
}

}  // namespace

// Just records which deltas belong to a path; patches are made later, for the paths asked about. A
// null diff leaves the map empty, so every later lookup gives 0 and 0 without touching it.
DiffLineCounts::DiffLineCounts(DiffPtr diff) : diff_(std::move(diff)) {
    if (!diff_) return;
    const std::size_t n = git_diff_num_deltas(diff_.get());
    by_path_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const git_diff_delta* d = git_diff_get_delta(diff_.get(), i);
        if (d && d->new_file.path) by_path_[d->new_file.path].push_back(i);
    }
}

// A path has one delta, except a file whose type changed (a file replaced by a link), which the library splits
// into the old file's removal and the new one's addition, and which the git program counts the same way.
LineCount DiffLineCounts::of(const std::string& path) const {
    auto it = by_path_.find(path);
    if (it == by_path_.end()) return {0, 0};
    std::uint32_t additions = 0, deletions = 0;
    // A ten-line file replaced by a link adds up 0 and 10 for the removal and 1 and 0 for the
    // addition, giving 1 and 10.
    for (std::size_t i : it->second) {
        PatchPtr patch;
        if (int rc = git_patch_from_diff(out(patch), diff_.get(), i); rc < 0) {
            take_last_error(rc);
            continue;
        }
        // Success without a patch is possible when there are no lines to compare; such a delta
        // adds nothing.
        if (!patch) continue;
        std::size_t context = 0, added = 0, deleted = 0;
        if (int rc = git_patch_line_stats(&context, &added, &deleted, patch.get()); rc < 0) {
            take_last_error(rc);
            return {0, 0};
        }
        additions += static_cast<std::uint32_t>(added);
        deletions += static_cast<std::uint32_t>(deleted);
    }
    return {additions, deletions};
}

// An added file has no old side and a deleted one no new side; the missing side stays an empty
// view. Renames, type changes and other states go to the fallback.
std::optional<LineCount> ChangeLines::staged_from_blobs(const git_diff_delta& d) {
    const bool before = d.status != GIT_DELTA_ADDED, after = d.status != GIT_DELTA_DELETED;
    if (d.status != GIT_DELTA_ADDED && d.status != GIT_DELTA_MODIFIED && d.status != GIT_DELTA_DELETED)
        return std::nullopt;
    if (!plain_or_absent(d.old_file, before) || !plain_or_absent(d.new_file, after)) return std::nullopt;
    // Declared out here because the views below borrow from the blobs until the lines are counted.
    BlobPtr old_blob, new_blob;
    std::string_view old_bytes, new_bytes;
    if ((before && !blob_bytes(repo_, d.old_file.id, old_blob, old_bytes)) ||
        (after && !blob_bytes(repo_, d.new_file.id, new_blob, new_bytes)))
        return std::nullopt;
    return count_lines(old_bytes, new_bytes);
}

// The old side is the blob in the index, the new side the file on disk. For a deleted file the
// text stays empty, so a file of 12 lines gives 0 and 12.
std::optional<LineCount> ChangeLines::working_from_bytes(const git_diff_delta& d, const std::string& path) {
    const bool after = d.status != GIT_DELTA_DELETED;
    if (d.status != GIT_DELTA_MODIFIED && d.status != GIT_DELTA_DELETED) return std::nullopt;
    if (!plain_file(d.old_file.mode) || !plain_or_absent(d.new_file, after)) return std::nullopt;
    BlobPtr old_blob;
    std::string_view old_bytes;
    if (!blob_bytes(repo_, d.old_file.id, old_blob, old_bytes)) return std::nullopt;
    std::string file;
    if (after) {
        const char* workdir = git_repository_workdir(repo_);
        struct stat st {};
        // The library's work tree path ends with a slash, so the relative path can be appended
        // directly. A bare repository has no such path.
        if (!workdir || !read_whole_file(workdir + path, file, st, false)) return std::nullopt;
    }
    return count_lines(old_bytes, file);
}

LineCount ChangeLines::staged(const git_status_entry& entry, const std::string& path) {
    if (plain_ && entry.head_to_index)
        if (auto counts = staged_from_blobs(*entry.head_to_index)) return *counts;
    // Made once and kept, even if the diff failed, so it is not retried for each path. Later
    // changes to the index do not show in it.
    if (!staged_diff_) staged_diff_.emplace(staged_diff(repo_));
    return staged_diff_->of(path);
}

LineCount ChangeLines::working(const git_status_entry& entry, const std::string& path) {
    if (plain_ && entry.index_to_workdir)
        if (auto counts = working_from_bytes(*entry.index_to_workdir, path)) return *counts;
    if (!working_diff_) working_diff_.emplace(working_diff(repo_));
    return working_diff_->of(path);
}

}  // namespace vx::git
