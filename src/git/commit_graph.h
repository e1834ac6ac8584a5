// The commit-graph files the git program keeps beside the objects (objects/info/commit-graph, or a chain of
// layers in objects/info/commit-graphs): the parents and the commit time of every commit they hold, read
// without inflating a single object. This version of the library has no reader for them.
#pragma once

#include <git2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::git {

class CommitGraph {
public:
    // The graph of an objects folder: the single file, else the chain, as the git program looks for them.
    // Nothing when there is neither or the file does not hold together (it is then simply not used).
    static std::optional<CommitGraph> open(const std::string& objects_dir);

    CommitGraph(CommitGraph&& other) noexcept;
    CommitGraph& operator=(CommitGraph&&) = delete;
    CommitGraph(const CommitGraph&) = delete;
    ~CommitGraph();

    // The position of a commit in the graph.
    std::optional<std::uint32_t> find(const git_oid& id) const;
    git_oid id_at(std::uint32_t position) const;
    // The committer time, in seconds since the epoch.
    std::int64_t time_at(std::uint32_t position) const;
    // The parents' positions in parent order; false when the file contradicts itself.
    bool parents_at(std::uint32_t position, std::vector<std::uint32_t>& out) const;

private:
    struct Layer {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        std::uint32_t base = 0;   // positions of the layers below
        std::uint32_t count = 0;  // commits in this layer
        const unsigned char* fanout = nullptr;
        const unsigned char* ids = nullptr;
        const unsigned char* commits = nullptr;
        const unsigned char* edges = nullptr;
        std::uint32_t edge_count = 0;
    };
    CommitGraph() = default;
    bool add_layer(const std::string& file, const std::vector<git_oid>& bases);
    const Layer* layer_of(std::uint32_t position) const;

    std::vector<Layer> layers_;  // the base layer first
};

}  // namespace vx::git
