#include "git/ahead_behind.h"

#include <queue>
#include <unordered_map>
#include <vector>

#include "git/commit_graph.h"
#include "git/commit_text.h"
#include "git/errors.h"
#include "git/handles.h"

namespace vx::git {

namespace {

constexpr std::uint8_t kLocal = 1, kUpstream = 2, kBoth = kLocal | kUpstream;
constexpr std::uint8_t kStale = 4;    // reached from both tips through a commit reached from both
constexpr std::uint8_t kCounted = 8;  // the second pass has been here
constexpr std::uint32_t kNotInGraph = UINT32_MAX;

// The commits met so far, each read once: from the commit-graph when it holds the commit, else from the
// object's text.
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

    History(git_repository* repo, const CommitGraph* graph) : commits_(repo), graph_(graph) {}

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

    bool read_from_object(Node& n) {
        if (int rc = commits_.read(n.id, fields_); rc < 0) {
            take_last_error(rc);
            return false;
        }
        n.time = fields_.time;
        for (const git_oid& parent : fields_.parents) read_.push_back({parent, kNotInGraph});
        return true;
    }

    CommitReader commits_;
    CommitFields fields_;  // of the commit last read, reused
    const CommitGraph* graph_;
    std::vector<Node> nodes_;
    std::vector<Parent> read_;
    std::vector<std::uint32_t> edges_;
    std::vector<std::uint32_t> positions_;
    std::unordered_map<git_oid, std::uint32_t, ObjectIdHash, ObjectIdEqual> index_;
};

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> count_ahead_behind(git_repository* repo, const git_oid& local,
                                                                          const git_oid& upstream) {
    const std::optional<CommitGraph> graph = CommitGraph::of_repository(repo);
    History history(repo, graph ? &*graph : nullptr);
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
