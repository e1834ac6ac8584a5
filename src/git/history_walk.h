// The history of one commit in the log's order: newest first by commit time, and no commit before all of its
// children (the order of the library's walk sorted topologically and by time, commit for commit, ties included).
//
// The library's walk reads every commit of the history before it gives the first one. Here a commit is given as
// soon as its place is certain: with a commit-graph file, whose generations tell when every child of a commit has
// been seen, after looking at only the commits down to the generation of the ones given (in the file, without
// reading an object); without one, after a walk of the whole history that reads each commit's parents and time
// once. Commits are nodes in flat arrays, not allocations of their own; their texts are not kept (read again for
// a row, a commit costs less than the memory that would hold all of them).
#pragma once

#include <git2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "git/commit_graph.h"
#include "git/commit_text.h"

namespace vx::git {

class HistoryWalk {
public:
    struct Commit {
        git_oid id;
        std::int64_t time = 0;
        std::vector<git_oid> parents;  // in the commit's parent order
    };

    // `graph`, when given, must outlive the walk; its generations are used when they hold.
    HistoryWalk(CommitReader& reader, const CommitGraph* graph);

    // Starts at `tip`. The library error code when the tip cannot be read.
    int start(const git_oid& tip);
    // The next commit into `out` (its views valid until the next call): 0, GIT_ITEROVER at the end, or the library
    // error code of a commit that cannot be read.
    int next(Commit& out);

private:
    // A growing array in blocks that never move: appending copies nothing that is already there.
    template <class T>
    class Blocks {
    public:
        T& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
        const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
        std::size_t size() const { return size_; }
        void push_back(const T& value) {
            if (size_ >> kShift == blocks_.size()) blocks_.push_back(std::make_unique<T[]>(kBlock));
            (*this)[size_++] = value;
        }

    private:
        static constexpr std::size_t kShift = 14, kBlock = std::size_t(1) << kShift, kMask = kBlock - 1;
        std::vector<std::unique_ptr<T[]>> blocks_;
        std::size_t size_ = 0;
    };

    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::uint32_t kUnknownGeneration = UINT32_MAX;  // above every generation of the graph

    struct Node {
        git_oid id;
        std::int64_t time = 0;
        std::uint32_t generation = kUnknownGeneration;
        std::uint32_t position = kNone;  // in the graph
        std::uint32_t read_begin = 0;    // the parents as read from the object, in `read_parents_`
        std::uint32_t read_count = 0;
        std::uint32_t edges_begin = 0;  // the parents as nodes, in `edges_`, once counted
        std::uint32_t edge_count = 0;
        std::uint32_t children_left = 0;  // counted children not yet given
        bool counted = false;             // its edges are in its parents' `children_left`
    };

    // The node of `id`, read when first met; kNone when it cannot be read (`error_` says why).
    std::uint32_t node(git_oid id, std::uint32_t position);
    // Counts `n`'s edges into its parents, making their nodes.
    bool count(std::uint32_t n);
    // Counts every node of generation `generation` or above, so that the children of a commit of that
    // generation are all counted.
    bool count_down_to(std::uint32_t generation);

    // The order of commits whose children were all given: newest first; between equal times, the order of the
    // library's binary heap, element for element, so ties come out as they always did.
    void push_ready(std::uint32_t n);
    std::uint32_t pop_ready();
    bool newer(std::uint32_t a, std::uint32_t b) const { return nodes_[a].time > nodes_[b].time; }

    // Node indexes by id: open addressing over a power-of-two table.
    std::uint32_t* slot(const git_oid& id);
    void grow_index();

    CommitReader& reader_;
    const CommitGraph* graph_;
    bool generations_ = false;
    int error_ = 0;
    Blocks<Node> nodes_;
    std::vector<std::uint32_t> index_;
    Blocks<git_oid> read_parents_;
    std::vector<std::uint32_t> edges_;
    std::vector<std::uint32_t> positions_;     // scratch for the graph's parent lists
    std::vector<std::uint32_t> parent_nodes_;  // scratch
    // Met but not counted, largest generation first (a binary heap of (generation, node)).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> uncounted_;
    std::vector<std::uint32_t> ready_;
    std::string text_;  // of the commit being read
    CommitFields fields_;
};

}  // namespace vx::git
