// The commit log: newest first from HEAD, with reference labels and the lane graph.
#include <unordered_map>

#include "git/git_commands.h"
#include "git/graph.h"
#include "git/repo.h"
#include "platform/text.h"

namespace vx::git {

namespace {

constexpr std::uint32_t kDefaultLimit = 100;

using LabelTable = std::unordered_map<std::string, std::vector<std::string>>;

// Labels by the id each reference points to (not peeled: an annotated tag labels its tag object).
// Reference problems never fail the log; the reference is skipped.
LabelTable reference_labels(git_repository* repo) {
    LabelTable labels;
    ReferenceIteratorPtr it;
    if (int rc = git_reference_iterator_new(out(it), repo); rc < 0) {
        take_last_error(rc);
        return labels;
    }
    int failures_in_a_row = 0;
    for (;;) {
        ReferencePtr ref;
        int rc = git_reference_next(out(ref), it.get());
        if (rc == GIT_ITEROVER) {
            git_error_clear();
            break;
        }
        if (rc < 0) {
            take_last_error(rc);
            // A broken reference is skipped; an iterator that keeps failing would never end, so stop then.
            if (++failures_in_a_row > 64) break;
            continue;
        }
        failures_in_a_row = 0;
        const char* shorthand = git_reference_shorthand(ref.get());
        if (!shorthand || !is_valid_utf8(shorthand)) continue;
        std::string key;
        if (const git_oid* target = git_reference_target(ref.get())) {
            key = object_id_to_string(*target);
        } else {
            ReferencePtr resolved;
            if (int r = git_reference_resolve(out(resolved), ref.get()); r < 0) {
                take_last_error(r);
                continue;
            }
            const git_oid* id = git_reference_target(resolved.get());
            if (!id) continue;
            key = object_id_to_string(*id);
        }
        const std::string name(shorthand);
        const bool tag = git_reference_is_tag(ref.get()) == 1 && name.rfind("origin/", 0) != 0;
        labels[key].push_back(tag ? "tag: " + name : name);
    }
    return labels;
}

}  // namespace

Result<std::vector<CommitInfo>> git_log(std::string_view path, std::optional<std::uint32_t> limit) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    RevwalkPtr walk;
    if (int rc = git_revwalk_new(out(walk), repo->get()); rc < 0) return lib_error(rc);
    if (int rc = git_revwalk_push_head(walk.get()); rc < 0) return lib_error(rc);
    if (int rc = git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME); rc < 0) return lib_error(rc);

    const LabelTable labels = reference_labels(repo->get());
    const std::uint32_t most = limit.value_or(kDefaultLimit);
    std::vector<CommitInfo> commits;
    for (std::uint32_t n = 0; n < most; ++n) {
        git_oid id;
        int rc = git_revwalk_next(&id, walk.get());
        if (rc == GIT_ITEROVER) {
            git_error_clear();
            break;
        }
        if (rc < 0) return lib_error(rc);
        CommitPtr commit;
        if (int r = git_commit_lookup(out(commit), repo->get(), &id); r < 0) return lib_error(r);

        CommitInfo info;
        info.id = object_id_to_string(id);
        info.short_id = info.id.substr(0, 7);
        info.message = std::string(trim_white_space(utf8_or_empty(git_commit_message(commit.get()))));
        const git_signature* author = git_commit_author(commit.get());
        info.author = utf8_or_empty(author ? author->name : nullptr);
        info.email = utf8_or_empty(author ? author->email : nullptr);
        info.timestamp = git_commit_time(commit.get());
        info.date = local_date_text(info.timestamp);
        const unsigned parents = git_commit_parentcount(commit.get());
        for (unsigned p = 0; p < parents; ++p) {
            if (const git_oid* pid = git_commit_parent_id(commit.get(), p))
                info.parents.push_back(object_id_to_string(*pid));
        }
        if (auto it = labels.find(info.id); it != labels.end()) info.refs = it->second;
        commits.push_back(std::move(info));
    }

    std::vector<LaneCommit> lanes_in;
    lanes_in.reserve(commits.size());
    for (const auto& c : commits) lanes_in.push_back(LaneCommit{c.id, c.parents});
    std::vector<LaneRow> rows = compute_lanes(lanes_in);
    for (std::size_t i = 0; i < commits.size(); ++i) {
        commits[i].graph_col = rows[i].col;
        commits[i].graph_lines = std::move(rows[i].lines);
    }
    return commits;
}

}  // namespace vx::git
