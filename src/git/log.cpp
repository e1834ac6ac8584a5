// The commit log: newest first from HEAD, with reference labels and the lane graph.
//
// The walk (history_walk.h) hands the commits over in the library's topological, time-sorted order as soon as
// each one's place is certain, so a first page costs that page and not the whole history wherever a commit-graph
// file tells how far to look. Each row goes into the reply's text as soon as its commit is read, and the lanes
// are computed on the way; the text is handed to the transport as it is, without a copy.
#include <malloc.h>

#include <algorithm>
#include <unordered_map>

#include "git/commit_graph.h"
#include "git/commit_text.h"
#include "git/git_commands.h"
#include "git/graph.h"
#include "git/history_walk.h"
#include "git/repo.h"
#include "lib/json_writer.h"
#include "platform/text.h"

namespace vx::git {

namespace {

constexpr std::uint32_t kDefaultLimit = 100;
// A row is some hundreds of bytes; a reply of up to this many rows grows without moving.
constexpr std::uint32_t kReservedRows = 1 << 18;
constexpr std::size_t kRowBytes = 1024;

using LabelTable = std::unordered_map<git_oid, std::vector<std::string>, ObjectIdHash, ObjectIdEqual>;

// Labels by the commit each reference names. A tag reference is peeled first: an annotated tag points at its
// tag object, which is no row of the log. Reference problems never fail the log; the reference is skipped.
// Branches and lightweight tags name their commit directly; only the others are peeled by the library, which
// reads every object on the way.
LabelTable reference_labels(git_repository* repo, CommitReader& objects) {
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
        git_oid key;
        if (const git_oid* target = git_reference_target(ref.get()); target && objects.is_commit(*target)) {
            key = *target;
        } else {
            // Symbolic references (a remote's HEAD) are resolved on the way.
            ObjectPtr commit;
            if (int r = git_reference_peel(out(commit), ref.get(), GIT_OBJECT_COMMIT); r < 0) {
                take_last_error(r);
                continue;
            }
            key = *git_object_id(commit.get());
        }
        const std::string name(shorthand);
        const bool tag = git_reference_is_tag(ref.get()) == 1 && name.rfind("origin/", 0) != 0;
        labels[key].push_back(tag ? "tag: " + name : name);
    }
    return labels;
}

void assign_utf8_or_empty(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) out.assign(text);
    else out.clear();
}

}  // namespace

namespace {

// The commit HEAD names, as the library's walk starts from it: a tag is peeled, anything else that is no commit
// fails with the library's words.
int head_commit(git_repository* repo, git_oid& id) {
    git_oid target;
    if (int rc = git_reference_name_to_id(&target, repo, "HEAD"); rc < 0) return rc;
    ObjectPtr object, commit;
    if (int rc = git_object_lookup(out(object), repo, &target, GIT_OBJECT_ANY); rc < 0) return rc;
    if (int rc = git_object_peel(out(commit), object.get(), GIT_OBJECT_COMMIT); rc < 0) {
        if (rc == GIT_ENOTFOUND || rc == GIT_EINVALIDSPEC || rc == GIT_EPEEL)
            git_error_set_str(GIT_ERROR_INVALID, "object is not a committish");
        return rc;
    }
    id = *git_object_id(commit.get());
    return 0;
}

Result<CommitLog> walk_log(std::string_view path, std::optional<std::uint32_t> limit) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    git_oid head;
    if (int rc = head_commit(repo->get(), head); rc < 0) return lib_error(rc);

    CommitReader reader(repo->get());
    const LabelTable labels = reference_labels(repo->get(), reader);
    const std::uint32_t most = limit.value_or(kDefaultLimit);
    const std::optional<CommitGraph> graph = CommitGraph::of_repository(repo->get());
    HistoryWalk walk(reader, graph ? &*graph : nullptr);
    if (int rc = walk.start(head); rc < 0) return lib_error(rc);
    LaneGraph<git_oid, ObjectIdHash, ObjectIdEqual> lanes;
    // Every row goes straight into the reply's text; the room reserved for it is taken only as it is written.
    JsonWriter writer(JsonWriter::Layout::Compact, std::min(most, kReservedRows) * kRowBytes);
    writer.begin_array();
    // One row's commit, fields and record, reused for every row.
    HistoryWalk::Commit commit;
    CommitFields fields;
    CommitInfo row;
    for (std::uint32_t n = 0; n < most; ++n) {
        const int rc = walk.next(commit);
        if (rc == GIT_ITEROVER) break;
        if (rc < 0) return lib_error(rc);
        if (int r = reader.read(commit.id, fields); r < 0) return lib_error(r);

        char hex[GIT_OID_HEXSZ + 1];
        git_oid_tostr(hex, sizeof hex, &commit.id);
        row.id.assign(hex, GIT_OID_HEXSZ);
        row.short_id.assign(hex, 7);
        if (is_valid_utf8(fields.message)) row.message.assign(trim_white_space(fields.message));
        else row.message.clear();
        assign_utf8_or_empty(row.author, fields.author);
        assign_utf8_or_empty(row.email, fields.email);
        row.timestamp = fields.time;
        row.date = local_date_text(row.timestamp);
        row.parents.resize(commit.parents.size());
        for (std::size_t p = 0; p < commit.parents.size(); ++p) {
            git_oid_tostr(hex, sizeof hex, &commit.parents[p]);
            row.parents[p].assign(hex, GIT_OID_HEXSZ);
        }
        row.graph_col = lanes.next(commit.id, commit.parents.data(), commit.parents.size(), row.graph_lines);
        if (auto it = labels.find(commit.id); it != labels.end()) row.refs = it->second;
        else row.refs.clear();

        write_value(writer, row);
    }
    writer.end_array();
    CommitLog log;
    log.text = std::move(writer).take();
    return log;
}

}  // namespace

Result<CommitLog> git_log(std::string_view path, std::optional<std::uint32_t> limit) {
    Result<CommitLog> log = walk_log(path, limit);
    // The walk of a long history leaves tens of megabytes of freed library memory in the heap; returned to the
    // system now, it does not add to the reply's copies that follow.
    ::malloc_trim(0);
    return log;
}

}  // namespace vx::git
