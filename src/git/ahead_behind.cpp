#include "git/ahead_behind.h"

#include <charconv>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "git/commit_graph.h"
#include "git/errors.h"
#include "git/handles.h"

namespace vx::git {

namespace {

using OdbPtr = Owned<git_odb, git_odb_free>;
using OdbObjectPtr = Owned<git_odb_object, git_odb_object_free>;

constexpr std::uint8_t kLocal = 1, kUpstream = 2, kBoth = kLocal | kUpstream;
constexpr std::uint8_t kStale = 4;    // reached from both tips through a commit reached from both
constexpr std::uint8_t kCounted = 8;  // the second pass has been here
constexpr std::uint32_t kNotInGraph = UINT32_MAX;

// The commits met so far, each read once: from the commit-graph when it holds the commit, else from the
// object's header.
class History {
public:
    struct Node {
        git_oid id;
        std::int64_t time = 0;
        std::uint32_t read_begin = 0, parent_count = 0;  // the parents as read, in `read_`
        std::uint32_t edges_begin = 0;                   // the parents as nodes, in `edges_`, once expanded
        std::uint32_t queued = 0;
        std::uint8_t flags = 0;
        bool expanded = false;
    };

    History(git_odb* odb, const CommitGraph* graph) : odb_(odb), graph_(graph) {}

    // The node of `id`, made and read the first time it is met.
    std::optional<std::uint32_t> node(const git_oid& id, std::uint32_t position = kNotInGraph) {
        if (auto it = index_.find(id); it != index_.end()) return it->second;
        Node n;
        n.id = id;
        n.read_begin = static_cast<std::uint32_t>(read_.size());
        if (position == kNotInGraph && graph_) position = graph_->find(id).value_or(kNotInGraph);
        if (!(position != kNotInGraph ? read_from_graph(n, position) : read_from_object(n))) return std::nullopt;
        n.parent_count = static_cast<std::uint32_t>(read_.size()) - n.read_begin;
        const auto index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(n);
        index_.emplace(id, index);
        return index;
    }

    // Makes the parents of node `n` nodes; false when one cannot be read.
    bool expand(std::uint32_t n) {
        if (nodes_[n].expanded) return true;
        const std::uint32_t begin = nodes_[n].read_begin, count = nodes_[n].parent_count;
        std::vector<std::uint32_t> parents;
        for (std::uint32_t p = 0; p < count; ++p) {
            const Parent parent = read_[begin + p];
            auto index = node(parent.id, parent.position);
            if (!index) return false;
            parents.push_back(*index);
        }
        nodes_[n].edges_begin = static_cast<std::uint32_t>(edges_.size());
        edges_.insert(edges_.end(), parents.begin(), parents.end());
        nodes_[n].expanded = true;
        return true;
    }

    Node& at(std::uint32_t n) { return nodes_[n]; }
    std::uint32_t parent(std::uint32_t n, std::uint32_t p) const { return edges_[nodes_[n].edges_begin + p]; }

private:
    struct Parent {
        git_oid id;
        std::uint32_t position;
    };

    bool read_from_graph(Node& n, std::uint32_t position) {
        n.time = graph_->time_at(position);
        if (!graph_->parents_at(position, positions_)) return false;
        for (std::uint32_t p : positions_) read_.push_back({graph_->id_at(p), p});
        return true;
    }

    // The parents come right after the tree line; the time is the committer's.
    bool read_from_object(Node& n) {
        OdbObjectPtr object;
        if (int rc = git_odb_read(out(object), odb_, &n.id); rc < 0) {
            take_last_error(rc);
            return false;
        }
        if (git_odb_object_type(object.get()) != GIT_OBJECT_COMMIT) return false;
        std::string_view rest(static_cast<const char*>(git_odb_object_data(object.get())),
                              git_odb_object_size(object.get()));
        auto next_line = [&rest] {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            return line;
        };
        if (next_line().rfind("tree ", 0) != 0) return false;
        std::string_view line = next_line();
        for (; line.rfind("parent ", 0) == 0; line = next_line()) {
            git_oid parent;
            if (line.size() != 7 + GIT_OID_HEXSZ || git_oid_fromstrn(&parent, line.data() + 7, GIT_OID_HEXSZ) < 0) {
                git_error_clear();
                return false;
            }
            read_.push_back({parent, kNotInGraph});
        }
        for (; !line.empty(); line = next_line()) {
            if (line.rfind("committer ", 0) != 0) continue;
            const std::size_t email_end = line.rfind('>');
            if (email_end == std::string_view::npos) return false;
            std::string_view when = line.substr(email_end + 1);
            while (!when.empty() && when.front() == ' ') when.remove_prefix(1);
            return std::from_chars(when.data(), when.data() + when.size(), n.time).ec == std::errc();
        }
        return false;
    }

    git_odb* odb_;
    const CommitGraph* graph_;
    std::vector<Node> nodes_;
    std::vector<Parent> read_;
    std::vector<std::uint32_t> edges_;
    std::vector<std::uint32_t> positions_;
    std::unordered_map<git_oid, std::uint32_t, ObjectIdHash, ObjectIdEqual> index_;
};

// The git program reads the commit-graph unless told not to, and never in a shallow repository, whose cut
// history the graph does not describe.
bool use_commit_graph(git_repository* repo) {
    if (git_repository_is_shallow(repo) == 1) return false;
    ConfigPtr config;
    if (int rc = git_repository_config_snapshot(out(config), repo); rc < 0) {
        take_last_error(rc);
        return true;
    }
    int enabled = 1;
    if (int rc = git_config_get_bool(&enabled, config.get(), "core.commitGraph"); rc < 0) {
        take_last_error(rc);
        return true;
    }
    return enabled != 0;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> count_ahead_behind(git_repository* repo, const git_oid& local,
                                                                          const git_oid& upstream) {
    OdbPtr odb;
    if (int rc = git_repository_odb(out(odb), repo); rc < 0) {
        take_last_error(rc);
        return std::nullopt;
    }
    const std::optional<CommitGraph> graph =
        use_commit_graph(repo) ? CommitGraph::open(std::string(git_repository_commondir(repo)) + "objects")
                               : std::nullopt;
    History history(odb.get(), graph ? &*graph : nullptr);
    const auto local_node = history.node(local);
    const auto upstream_node = history.node(upstream);
    if (!local_node || !upstream_node) return std::nullopt;

    // Newest first; the walk ends when every commit still queued is reached from both tips through a commit
    // reached from both, so that nothing older can belong to one side only.
    struct Queued {
        std::int64_t time;
        std::uint32_t node;
        bool operator<(const Queued& other) const { return time < other.time; }
    };
    std::priority_queue<Queued> queue;
    std::size_t live = 0;  // queued entries not stale
    auto mark = [&](std::uint32_t n, std::uint8_t flags) {
        History::Node& node = history.at(n);
        if (!(node.flags & kStale) && (flags & kStale)) live -= node.queued;
        node.flags |= flags;
        ++node.queued;
        if (!(node.flags & kStale)) ++live;
        queue.push({node.time, n});
    };
    mark(*local_node, kLocal);
    mark(*upstream_node, kUpstream);
    while (live > 0) {
        const Queued top = queue.top();
        queue.pop();
        History::Node& node = history.at(top.node);
        --node.queued;
        if (!(node.flags & kStale)) --live;
        std::uint8_t flags = node.flags & (kBoth | kStale);
        if ((flags & kBoth) == kBoth) flags |= kStale;
        if (!history.expand(top.node)) return std::nullopt;
        const std::uint32_t parents = history.at(top.node).parent_count;
        for (std::uint32_t p = 0; p < parents; ++p) {
            const std::uint32_t parent = history.parent(top.node, p);
            if ((history.at(parent).flags & flags) == flags) continue;
            mark(parent, flags);
        }
    }

    // Count what one tip reaches without passing a commit both reach.
    std::uint32_t ahead = 0, behind = 0;
    std::vector<std::uint32_t> pending = {*local_node, *upstream_node};
    while (!pending.empty()) {
        const std::uint32_t n = pending.back();
        pending.pop_back();
        History::Node& node = history.at(n);
        if ((node.flags & kCounted) || (node.flags & kBoth) == kBoth) continue;
        node.flags |= kCounted;
        if (node.flags & kLocal) ++ahead;
        else if (node.flags & kUpstream) ++behind;
        if (!node.expanded) continue;
        for (std::uint32_t p = 0; p < node.parent_count; ++p) pending.push_back(history.parent(n, p));
    }
    return std::make_pair(ahead, behind);
}

}  // namespace vx::git
