// The commit-graph files the git program keeps beside the objects (objects/info/commit-graph, or a chain of
// layers in objects/info/commit-graphs): the parents, the commit time and the generation of every commit they
// hold, read without inflating a single object. This version of the library has no reader for them.
#pragma once

#include <git2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::git {

class CommitGraph {
public:
    // The graph the git program would use for `repo`: none when it is turned off (core.commitGraph) or the
    // repository is shallow, whose cut history the graph does not describe.
    static std::optional<CommitGraph> of_repository(git_repository* repo);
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
    // The commit's generation (its topological level): above the generation of each of its parents.
    std::uint32_t generation_at(std::uint32_t position) const;
    // Whether every commit has a generation above its parents'. Files of old git versions hold zeros instead,
    // and a file that does not hold together cannot be trusted with them either; checked once, when asked.
    bool generations_hold() const;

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
    mutable std::optional<bool> generations_hold_;
};

}  // namespace vx::git
