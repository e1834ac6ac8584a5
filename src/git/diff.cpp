// Commit details and patches as files, hunks and lines.
#include "git/git_commands.h"
#include "git/repo.h"
#include "platform/text.h"

namespace vx::git {

namespace {

// The old side of a commit: its first parent's tree, or none for a root commit or an unreadable parent.
TreePtr first_parent_tree(::git_commit* commit) {
    // A null tree stands for an empty old side, so a root commit's diff lists all its files as
    // added.
    if (git_commit_parentcount(commit) == 0) return nullptr;
    CommitPtr parent;
    if (int rc = git_commit_parent(out(parent), commit, 0); rc < 0) {
        // The returned error is not used; the call matters for emptying the thread's error record,
        // so that a later failure cannot pick up this message. The commit is then compared as if
        // it were a root commit.
        take_last_error(rc);
        return nullptr;
    }
    TreePtr tree;
    if (int rc = git_commit_tree(out(tree), parent.get()); rc < 0) {
        take_last_error(rc);
        return nullptr;
    }
    // The tree holds its own reference in the library, so it outlives `parent`, which is released
    // on return.
    return tree;
}

// Failing to read the commit's own tree is an error, while a missing parent tree is not. The diff
// loads file contents lazily through `repo`, so the repository must stay open until its patches or
// lines have been read.
Result<DiffPtr> commit_diff(git_repository* repo, ::git_commit* commit, git_diff_options* options) {
    TreePtr tree;
    if (int rc = git_commit_tree(out(tree), commit); rc < 0) return lib_error(rc);
    TreePtr old_tree = first_parent_tree(commit);
    DiffPtr diff;
    // The library takes a null tree as an empty one, which is how the null from first_parent_tree
    // works here.
    if (int rc = git_diff_tree_to_tree(out(diff), repo, old_tree.get(), tree.get(), options); rc < 0)
        return lib_error(rc);
    return diff;
}

// Diff options with the library's defaults, limited to one path when it is given.
class DiffOptions {
public:
    // Without a path the pathspec stays empty and every changed file is taken. A path that
    // path_list rejects ends the call with its error before any diff is made.
    static Result<DiffOptions> make(const std::optional<std::string>& file_path) {
        DiffOptions o;
        git_diff_options_init(&o.options_, GIT_DIFF_OPTIONS_VERSION);
        if (file_path) {
            auto paths = path_list({*file_path});
            if (!paths) return std::move(paths).take_error();
            o.paths_ = std::make_unique<StrArray>(std::move(paths.value()));
            // Copies only the array's pointer and count, not the texts. They point into the
            // StrArray on the heap, so moving `o` into the Result leaves them valid.
            o.options_.pathspec = *o.paths_->get();
        }
        return o;
    }
    // Points into this object, which must therefore live until the library call that receives it
    // has returned.
    git_diff_options* get() { return &options_; }

private:
    git_diff_options options_{};
    std::unique_ptr<StrArray> paths_;  // owns the pathspec texts; stays put when the options move
};

// Called by git_diff_print for each header and line, with the vector of collect() as payload.
// Calls arrive file by file and hunk by hunk, so comparing with the last entry is enough to notice
// a new file or hunk. A return value other than 0 would stop the printing.
int collect_line(const git_diff_delta* delta, const git_diff_hunk* hunk, const git_diff_line* line, void* payload) {
    auto& files = *static_cast<std::vector<FileDiff>*>(payload);
    const std::string path = delta && delta->new_file.path ? utf8_lossy(delta->new_file.path) : std::string();
    // Runs for the file header too, so a file without text hunks, such as a binary one, still
    // appears, with `hunks` empty.
    if (files.empty() || files.back().file_path != path) files.push_back(FileDiff{path, {}});
    FileDiff& file = files.back();
    // `hunk` is null for lines outside a hunk, such as the file header.
    if (hunk) {
        const std::string raw = utf8_lossy(std::string_view(hunk->header, hunk->header_len));
        const std::string header(trim_white_space(raw));
        // The hunk is opened by its own header line, which the switch below then drops; the
        // content lines that follow find the same header and join it.
        if (file.hunks.empty() || file.hunks.back().header != header) file.hunks.push_back(DiffHunk{header, {}});
    }
    // Headers, binary notices and the markers for a missing newline at the end of a file are not
    // content, so they add no DiffLine.
    switch (line->origin) {
        case GIT_DIFF_LINE_CONTEXT_EOFNL:
        case GIT_DIFF_LINE_ADD_EOFNL:
        case GIT_DIFF_LINE_DEL_EOFNL:
        case GIT_DIFF_LINE_BINARY:
        case GIT_DIFF_LINE_FILE_HDR:
        case GIT_DIFF_LINE_HUNK_HDR: return 0;
        default: break;
    }
    // Keeps back() below from being called on an empty vector.
    if (file.hunks.empty()) return 0;
    const char* origin = line->origin == '+' ? "+" : line->origin == '-' ? "-" : " ";
    // The library gives -1 for the side on which a line does not exist: a line added as number 12
    // has old -1 and new 12, which become null and 12.
    auto number = [](int n) {
        return n < 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(n));
    };
    // The content is not NUL-terminated, so its length must be passed along. The line ending stays
    // in the text.
    file.hunks.back().lines.push_back(DiffLine{origin, utf8_lossy(std::string_view(line->content, line->content_len)),
                                               number(line->old_lineno), number(line->new_lineno)});
    return 0;
}

Result<std::vector<FileDiff>> collect(::git_diff* diff) {
    std::vector<FileDiff> files;
    if (int rc = git_diff_print(diff, GIT_DIFF_FORMAT_PATCH, collect_line, &files); rc < 0) return lib_error(rc);
    return files;
}

}  // namespace

// Lists the commit's files against its first parent, so a merge shows what it brought into that
// branch. Renames are not searched for: a moved file appears as one deleted and one added entry.
Result<CommitDetail> git_commit_detail(std::string_view path, std::string_view commit_id) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto commit = lookup_commit(repo->get(), commit_id);
    if (!commit) return std::move(commit).take_error();

    CommitDetail detail;
    // This is the committer's time, whereas the name and address below are the author's.
    detail.date = local_date_text(git_commit_time(commit->get()));
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    auto diff = commit_diff(repo->get(), commit->get(), &options);
    if (!diff) return std::move(diff).take_error();

    const std::size_t n = git_diff_num_deltas(diff->get());
    for (std::size_t i = 0; i < n; ++i) {
        const git_diff_delta* d = git_diff_get_delta(diff->get(), i);
        CommitFile file;
        file.path = d->new_file.path ? utf8_lossy(d->new_file.path) : std::string();
        file.status = d->status == GIT_DELTA_ADDED ? "added" : d->status == GIT_DELTA_DELETED ? "deleted" : "modified";
        PatchPtr patch;
        // A patch that cannot be made costs only the line counts: the file is still listed, with
        // both left at 0.
        if (int rc = git_patch_from_diff(out(patch), diff->get(), i); rc < 0) {
            take_last_error(rc);
        } else if (patch) {
            std::size_t context = 0, additions = 0, deletions = 0;
            if (int r = git_patch_line_stats(&context, &additions, &deletions, patch.get()); r < 0) {
                take_last_error(r);
            } else {
                file.additions = static_cast<std::uint32_t>(additions);
                file.deletions = static_cast<std::uint32_t>(deletions);
            }
        }
        detail.files.push_back(std::move(file));
    }

    // The signature belongs to the commit: it must not be freed and is valid only while `commit`
    // lives.
    const git_signature* author = git_commit_author(commit->get());
    detail.author = utf8_or_empty(author ? author->name : nullptr);
    detail.email = utf8_or_empty(author ? author->email : nullptr);
    detail.message = std::string(trim_white_space(utf8_or_empty(git_commit_message(commit->get()))));
    detail.id = object_id_to_string(*git_commit_id(commit->get()));
    // A fixed cut of seven hex digits, not lengthened when another object shares them.
    detail.short_id = detail.id.substr(0, 7);
    return detail;
}

// A path the commit did not touch gives an empty list, not an error.
Result<std::vector<FileDiff>> git_commit_diff(std::string_view path, std::string_view commit_id,
                                              const std::optional<std::string>& file_path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto commit = lookup_commit(repo->get(), commit_id);
    if (!commit) return std::move(commit).take_error();
    auto options = DiffOptions::make(file_path);
    if (!options) return std::move(options).take_error();
    auto diff = commit_diff(repo->get(), commit->get(), options->get());
    if (!diff) return std::move(diff).take_error();
    return collect(diff->get());
}

// Staged compares HEAD with the index, otherwise the index with the working folder; a file staged
// and then edited again differs in both. Untracked files are left out under the default options.
Result<std::vector<FileDiff>> git_diff(std::string_view path, const std::optional<std::string>& file_path,
                                       std::optional<bool> staged) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto options = DiffOptions::make(file_path);
    if (!options) return std::move(options).take_error();
    DiffPtr diff;
    if (staged.value_or(false)) {
        TreePtr head_tree;
        ReferencePtr head;
        ObjectPtr tree;
        // HEAD cannot be resolved in a new repository without commits. `head_tree` then stays null
        // and everything in the index reads as added.
        int rc = git_repository_head(out(head), repo->get());
        if (rc >= 0) rc = git_reference_peel(out(tree), head.get(), GIT_OBJECT_TREE);
        // On success, release() hands the peeled object to `head_tree`, so that only one of the
        // two handles frees it.
        if (rc < 0) take_last_error(rc);
        else head_tree.reset(reinterpret_cast<git_tree*>(tree.release()));
        // The null index makes the library use the repository's own.
        if (int r = git_diff_tree_to_index(out(diff), repo->get(), head_tree.get(), nullptr, options->get()); r < 0)
            return lib_error(r);
    } else {
        if (int r = git_diff_index_to_workdir(out(diff), repo->get(), nullptr, options->get()); r < 0)
            return lib_error(r);
    }
    return collect(diff.get());
}

}  // namespace vx::git
