/*
 * Gives commits one at a time from a heap of ready ones, those with no child still to be given.
 * start() puts the tip there; next() takes the newest, makes sure the children of its parents are
 * counted, and moves a parent to the heap when its last child is given. node() turns an id into an
 * index into the flat arrays, from the graph or by reading the object, and queues it in
 * `uncounted_` until count() adds its edges. Failures leave their code in `error_`, which start()
 * and next() return.
 */
#include "git/history_walk.h"

#include <algorithm>
#include <cstring>

#include "git/errors.h"

namespace vx::git {

namespace {

std::size_t hash_of(const git_oid& id) {
    std::uint64_t h;
    std::memcpy(&h, id.id, sizeof h);
    return static_cast<std::size_t>(h);
}

}  // namespace

HistoryWalk::HistoryWalk(CommitReader& reader, const CommitGraph* graph)
    : reader_(reader), graph_(graph), generations_(graph && graph->generations_hold()), index_(1024, kNone) {}

std::uint32_t* HistoryWalk::slot(const git_oid& id) {
    // Masking stands in for a modulo because the size starts at 1024 and only doubles. The probe
    // ends because node() keeps the table at most half full.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash_of(id) & mask;; i = (i + 1) & mask) {
        std::uint32_t& s = index_[i];
        if (s == kNone || std::memcmp(nodes_[s].id.id, id.id, GIT_OID_RAWSZ) == 0) return &s;
    }
}

void HistoryWalk::grow_index() {
    std::vector<std::uint32_t> old(index_.size() * 2, kNone);
    old.swap(index_);
    const std::size_t mask = index_.size() - 1;
    for (std::uint32_t n : old) {
        if (n == kNone) continue;
        // Ids in the table are distinct, so a free slot is all that is looked for, without
        // comparing ids.
        std::size_t i = hash_of(nodes_[n].id) & mask;
        while (index_[i] != kNone) i = (i + 1) & mask;
        index_[i] = n;
    }
}

std::uint32_t HistoryWalk::node(git_oid id, std::uint32_t position) {
    // `id` is a copy: the parent lists it may come from grow while the commit is read.
    if (std::uint32_t* known = slot(id); *known != kNone) return *known;
    Node n;
    n.id = id;
    // A caller that knows the position passes it and spares this search; a commit the graph lacks
    // is read from its object.
    if (graph_ && position == kNone) position = graph_->find(id).value_or(kNone);
    if (position != kNone) {
        n.position = position;
        n.time = graph_->time_at(position);
        if (generations_) n.generation = graph_->generation_at(position);
    } else {
        text_.clear();
        if (int rc = reader_.read_head(id, text_); rc < 0) {
            error_ = rc;
            return kNone;
        }
        if (int rc = reader_.parse(id, text_, fields_); rc < 0) {
            error_ = rc;
            return kNone;
        }
        n.time = fields_.time;
        // Parents are kept as ids for now; making nodes of them here would read the whole ancestry
        // at once.
        n.read_begin = static_cast<std::uint32_t>(read_parents_.size());
        n.read_count = static_cast<std::uint32_t>(fields_.parents.size());
        for (const git_oid& parent : fields_.parents) read_parents_.push_back(parent);
    }
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(n);
    *slot(id) = index;
    // The 513th node doubles 1024 slots to 2048.
    if (nodes_.size() * 2 > index_.size()) grow_index();
    uncounted_.emplace_back(n.generation, index);
    std::push_heap(uncounted_.begin(), uncounted_.end());
    return index;
}

bool HistoryWalk::count(std::uint32_t n) {
    // Both next() and count_down_to() may reach the same node; counting it twice would leave its
    // parents waiting for a child that never comes.
    if (nodes_[n].counted) return true;
    parent_nodes_.clear();
    if (const std::uint32_t position = nodes_[n].position; position != kNone) {
        if (!graph_->parents_at(position, positions_)) {
            git_error_set_str(GIT_ERROR_ODB, "the commit-graph file contradicts itself");
            error_ = GIT_ERROR;
            return false;
        }
        for (std::uint32_t p : positions_) {
            const std::uint32_t parent = node(graph_->id_at(p), p);
            if (parent == kNone) return false;
            parent_nodes_.push_back(parent);
        }
    } else {
        for (std::uint32_t r = 0; r < nodes_[n].read_count; ++r) {
            const std::uint32_t parent = node(read_parents_[nodes_[n].read_begin + r], kNone);
            if (parent == kNone) return false;
            parent_nodes_.push_back(parent);
        }
    }
    Node& counted = nodes_[n];
    counted.edges_begin = static_cast<std::uint32_t>(edges_.size());
    counted.edge_count = static_cast<std::uint32_t>(parent_nodes_.size());
    counted.counted = true;
    edges_.insert(edges_.end(), parent_nodes_.begin(), parent_nodes_.end());
    // Runs only after every parent has its node, so a failure above leaves no count half raised. A
    // parent listed twice is raised twice here and lowered twice in next().
    for (std::uint32_t parent : parent_nodes_) ++nodes_[parent].children_left;
    return true;
}

bool HistoryWalk::count_down_to(std::uint32_t generation) {
    // A child's generation is above its parents', so once every node of this generation and above is counted,
    // nothing met later can be a child of a commit of this generation.
    while (!uncounted_.empty() && uncounted_.front().first >= generation) {
        // count() may push parents onto this heap, so the front is looked at afresh each round.
        // Without generations every node has the highest value, and the first call drains the
        // whole history.
        std::pop_heap(uncounted_.begin(), uncounted_.end());
        const std::uint32_t n = uncounted_.back().second;
        uncounted_.pop_back();
        if (!count(n)) return false;
    }
    return true;
}

// The library's heap keeps the newest on top and moves an element only past a strictly older one.
void HistoryWalk::push_ready(std::uint32_t n) {
    ready_.push_back(n);
    std::size_t el = ready_.size() - 1;
    while (el > 0) {
        const std::size_t parent_el = (el - 1) >> 1;
        if (!newer(n, ready_[parent_el])) break;
        ready_[el] = ready_[parent_el];
        el = parent_el;
    }
    ready_[el] = n;
}

std::uint32_t HistoryWalk::pop_ready() {
    const std::uint32_t top = ready_.front();
    // The last element fills the gap at the top and sinks only below strictly newer ones. With
    // times 9, 7, 7 in the heap, taking the 9 puts the third element on top, ahead of the equal
    // second.
    const std::uint32_t last = ready_.back();
    ready_.pop_back();
    if (ready_.empty()) return top;
    const std::size_t size = ready_.size();
    std::size_t el = 0;
    for (;;) {
        std::size_t kid_el = 2 * el + 1;
        if (kid_el >= size) break;
        // Between equally new kids the left one is taken.
        if (kid_el + 1 < size && newer(ready_[kid_el + 1], ready_[kid_el])) ++kid_el;
        if (!newer(ready_[kid_el], last)) break;
        ready_[el] = ready_[kid_el];
        el = kid_el;
    }
    ready_[el] = last;
    return top;
}

int HistoryWalk::start(const git_oid& tip) {
    const std::uint32_t n = node(tip, kNone);
    if (n == kNone) return error_;
    push_ready(n);
    return 0;
}

int HistoryWalk::next(Commit& out) {
    if (ready_.empty()) return GIT_ITEROVER;
    const std::uint32_t n = pop_ready();
    if (!count(n)) return error_;
    // Each parent's children must all be counted before the last of them hands it on; this row is one of them.
    for (std::uint32_t e = 0; e < nodes_[n].edge_count; ++e) {
        const std::uint32_t parent = edges_[nodes_[n].edges_begin + e];
        // Must come before the decrement. Say M has parents A and B, and A is also a child of B:
        // counting A first raises B to 2, so M leaves it at 1 and B waits for A. Otherwise B would
        // reach 0 and could be given before A.
        if (!count_down_to(nodes_[parent].generation)) return error_;
        if (--nodes_[parent].children_left == 0) push_ready(parent);
    }
    const Node& given = nodes_[n];
    out.id = given.id;
    out.time = given.time;
    out.parents.clear();
    for (std::uint32_t e = 0; e < given.edge_count; ++e)
        out.parents.push_back(nodes_[edges_[given.edges_begin + e]].id);
    return 0;
}

}  // namespace vx::git
