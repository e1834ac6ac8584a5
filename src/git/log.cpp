// The commit log: newest first from HEAD, with reference labels and the lane graph.
//
// Each row goes into the reply's text as soon as its commit is read, and the lanes are computed on the way: a
// long history costs the reply's text and the library's walk, not a record per commit kept until the end. The
// text is handed to the transport as it is, without a copy.
#include <malloc.h>

#include <algorithm>
#include <unordered_map>

#include "git/commit_text.h"
#include "git/git_commands.h"
#include "git/graph.h"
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
        // Symbolic references (a remote's HEAD) are resolved on the way.
        ObjectPtr commit;
        if (int r = git_reference_peel(out(commit), ref.get(), GIT_OBJECT_COMMIT); r < 0) {
            take_last_error(r);
            continue;
        }
        const std::string name(shorthand);
        const bool tag = git_reference_is_tag(ref.get()) == 1 && name.rfind("origin/", 0) != 0;
        labels[*git_object_id(commit.get())].push_back(tag ? "tag: " + name : name);
    }
    return labels;
}

void assign_utf8_or_empty(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) out.assign(text);
    else out.clear();
}

}  // namespace

namespace {

Result<CommitLog> walk_log(std::string_view path, std::optional<std::uint32_t> limit) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    RevwalkPtr walk;
    if (int rc = git_revwalk_new(out(walk), repo->get()); rc < 0) return lib_error(rc);
    if (int rc = git_revwalk_push_head(walk.get()); rc < 0) return lib_error(rc);
    if (int rc = git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME); rc < 0) return lib_error(rc);

    const LabelTable labels = reference_labels(repo->get());
    const std::uint32_t most = limit.value_or(kDefaultLimit);
    LaneGraph<git_oid, ObjectIdHash, ObjectIdEqual> lanes;
    CommitReader reader(repo->get());
    // Every row goes straight into the reply's text; the room reserved for it is taken only as it is written.
    JsonWriter writer(JsonWriter::Layout::Compact, std::min(most, kReservedRows) * kRowBytes);
    writer.begin_array();
    // One row's fields and record, reused for every row.
    CommitFields fields;
    CommitInfo row;
    for (std::uint32_t n = 0; n < most; ++n) {
        git_oid id;
        int rc = git_revwalk_next(&id, walk.get());
        if (rc == GIT_ITEROVER) {
            git_error_clear();
            break;
        }
        if (rc < 0) return lib_error(rc);
        if (int r = reader.read(id, fields); r < 0) return lib_error(r);

        char hex[GIT_OID_HEXSZ + 1];
        git_oid_tostr(hex, sizeof hex, &id);
        row.id.assign(hex, GIT_OID_HEXSZ);
        row.short_id.assign(hex, 7);
        if (is_valid_utf8(fields.message)) row.message.assign(trim_white_space(fields.message));
        else row.message.clear();
        assign_utf8_or_empty(row.author, fields.author);
        assign_utf8_or_empty(row.email, fields.email);
        row.timestamp = fields.time;
        row.date = local_date_text(row.timestamp);
        row.parents.resize(fields.parents.size());
        for (std::size_t p = 0; p < fields.parents.size(); ++p) {
            git_oid_tostr(hex, sizeof hex, &fields.parents[p]);
            row.parents[p].assign(hex, GIT_OID_HEXSZ);
        }
        row.graph_col = lanes.next(id, fields.parents.data(), fields.parents.size(), row.graph_lines);
        if (auto it = labels.find(id); it != labels.end()) row.refs = it->second;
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
