/*
 * Maps commit-graph files into memory and answers questions about commits by position, a number
 * that runs through all layers from the base upwards. Opening checks the tables' bounds and their
 * agreement once, so the lookups can index the mapped bytes directly. A caller turns an id into a
 * position with find, then walks parents by position and turns positions back into ids. The layers
 * hold raw pointers into the mappings, which the graph owns and unmaps when it is destroyed.
 */
#include "git/commit_graph.h"

#include <cstring>
#include <fstream>

#include "git/errors.h"
#include "git/handles.h"
#include "git/mapped_file.h"

namespace vx::git {

namespace {

// The file format: a header, a table of chunks, the chunks, a trailing checksum; numbers big-endian.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kHash = GIT_OID_RAWSZ;
constexpr std::size_t kCommitData = kHash + 16;  // tree, two parents, generation and time
// Stands in a parent field for "no parent"; loading keeps all real positions below it.
constexpr std::uint32_t kNoParent = 0x70000000;
constexpr std::uint32_t kMoreParents = 0x80000000;  // the second parent names the start of an edge list
constexpr std::uint32_t kLastEdge = 0x80000000;
// Four letters and the closing NUL make the array of five. "OIDF" becomes 0x4F494446, the value
// be32 reads from the file; being constexpr, it can serve as a case label.
constexpr std::uint32_t chunk_id(const char (&id)[5]) {
    return std::uint32_t(std::uint8_t(id[0])) << 24 | std::uint32_t(std::uint8_t(id[1])) << 16 |
           std::uint32_t(std::uint8_t(id[2])) << 8 | std::uint32_t(std::uint8_t(id[3]));
}

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
std::uint64_t be64(const unsigned char* p) { return std::uint64_t(be32(p)) << 32 | be32(p + 4); }

}  // namespace

// A missing setting, or a configuration that cannot be read, counts as turned on. The common
// directory is used so that linked work trees find the objects they share.
std::optional<CommitGraph> CommitGraph::of_repository(git_repository* repo) {
    if (git_repository_is_shallow(repo) == 1) return std::nullopt;
    int enabled = 1;
    ConfigPtr config;
    if (int rc = git_repository_config_snapshot(out(config), repo); rc < 0) {
        take_last_error(rc);
    } else if (int r = git_config_get_bool(&enabled, config.get(), "core.commitGraph"); r < 0) {
        take_last_error(r);
        enabled = 1;
    }
    if (!enabled) return std::nullopt;
    return open(std::string(git_repository_commondir(repo)) + "objects");
}

std::optional<CommitGraph> CommitGraph::open(const std::string& objects_dir) {
    {
        // The inner scope unmaps a rejected single file before the chain is tried.
        CommitGraph single;
        if (single.add_layer(objects_dir + "/info/commit-graph", {})) return single;
    }
    CommitGraph graph;
    const std::string chain_dir = objects_dir + "/info/commit-graphs/";
    std::ifstream chain(chain_dir + "commit-graph-chain");
    if (!chain) return std::nullopt;
    std::vector<git_oid> bases;
    // One layer id per line, base first. One bad line or layer rejects the whole chain, since
    // positions in upper layers depend on the sizes of all layers below.
    for (std::string line; std::getline(chain, line);) {
        git_oid layer_id;
        if (line.size() != GIT_OID_HEXSZ || git_oid_fromstr(&layer_id, line.c_str()) < 0) {
            git_error_clear();
            return std::nullopt;
        }
        if (!graph.add_layer(chain_dir + "graph-" + line + ".graph", bases)) return std::nullopt;
        bases.push_back(layer_id);
    }
    if (graph.layers_.empty()) return std::nullopt;
    return graph;
}

CommitGraph::CommitGraph(CommitGraph&& other) noexcept
    : layers_(std::move(other.layers_)), generations_hold_(other.generations_hold_) {
    // Both objects would otherwise unmap the same memory. The copied layer pointers stay valid, as
    // the mapping itself does not move.
    other.layers_.clear();
}

CommitGraph::~CommitGraph() {
    for (const Layer& l : layers_) unmap_file(l.data, l.size);
}

// On failure the half-read layer stays in the list so that the destructor unmaps it; the graph
// must then be discarded, not queried.
bool CommitGraph::add_layer(const std::string& file, const std::vector<git_oid>& bases) {
    Layer layer;
    if (!map_file(file, layer.data, layer.size)) return false;
    layers_.push_back(layer);  // unmapped with the graph, whatever follows

    const unsigned char* d = layer.data;
    const std::size_t n = layer.size;
    // The size test comes first: it makes the header readable and keeps n - kHash from wrapping
    // below zero.
    if (n < kHeader + kHash || std::memcmp(d, "CGPH", 4) != 0 || d[4] != 1 || d[5] != 1) return false;
    const std::size_t chunks = d[6];
    // The table has one closing entry beyond the named chunks. With 4 chunks it takes 60 bytes
    // after the 8 of the header, so no chunk may begin before byte 68.
    if (d[7] != bases.size() || kHeader + (chunks + 1) * 12 > n - kHash) return false;
    const unsigned char* base_ids = nullptr;
    std::size_t commit_rows = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        const unsigned char* entry = d + kHeader + c * 12;
        // A chunk ends where the next entry's chunk begins; the closing entry supplies the end of
        // the last one.
        const std::uint64_t begin = be64(entry + 4), end = be64(entry + 16);
        if (begin < kHeader + (chunks + 1) * 12 || begin > end || end > n - kHash) return false;
        const std::size_t length = static_cast<std::size_t>(end - begin);
        const unsigned char* chunk = d + begin;
        switch (be32(entry)) {
            case chunk_id("OIDF"):
                if (length != 256 * 4) return false;
                layer.fanout = chunk;
                break;
            case chunk_id("OIDL"):
                layer.ids = chunk;
                layer.count = static_cast<std::uint32_t>(length / kHash);
                break;
            case chunk_id("CDAT"):
                layer.commits = chunk;
                commit_rows = length / kCommitData;
                break;
            case chunk_id("EDGE"):
                layer.edges = chunk;
                layer.edge_count = static_cast<std::uint32_t>(length / 4);
                break;
            case chunk_id("BASE"):
                if (length != bases.size() * kHash) return false;
                base_ids = chunk;
                break;
            default: break;  // generation data, change filters: not needed here
        }
    }
    if (!layer.fanout || !layer.ids || !layer.commits) return false;
    // The fanout counts ids by first byte and must agree with the id and commit tables.
    std::uint32_t previous = 0;
    for (int b = 0; b < 256; ++b) {
        const std::uint32_t f = be32(layer.fanout + b * 4);
        if (f < previous) return false;
        previous = f;
    }
    // Together with the rising order checked above, this keeps each range that find takes from the
    // fanout inside the id table.
    if (previous != layer.count || commit_rows != layer.count) return false;
    // The base ids stored in the file must match the layers already loaded, in order; otherwise
    // its parent positions would point at other commits.
    for (std::size_t i = 0; i < bases.size(); ++i)
        if (!base_ids || std::memcmp(base_ids + i * kHash, bases[i].id, kHash) != 0) return false;
    // The current layer is already in the list, so the one below is second from the end.
    const Layer* below = layers_.size() > 1 ? &layers_[layers_.size() - 2] : nullptr;
    layer.base = below ? below->base + below->count : 0;
    // Added in 64 bits so the sum cannot wrap. Staying below kNoParent keeps a position from being
    // mistaken for that mark or for a flag bit.
    if (std::uint64_t(layer.base) + layer.count >= kNoParent) return false;
    // Replaces the entry stored earlier, which held just the mapping, with the complete one.
    layers_.back() = layer;
    return true;
}

const CommitGraph::Layer* CommitGraph::layer_of(std::uint32_t position) const {
    for (const Layer& l : layers_)
        if (position >= l.base && position - l.base < l.count) return &l;
    return nullptr;
}

std::optional<std::uint32_t> CommitGraph::find(const git_oid& id) const {
    const unsigned first = id.id[0];
    for (const Layer& l : layers_) {
        // The fanout entry for a byte counts the ids whose first byte is at most that value. For
        // first byte 5, the search runs from entry 4 up to, but not including, entry 5; byte 0 has
        // no entry before it and starts at 0.
        std::uint32_t lo = first == 0 ? 0 : be32(l.fanout + (first - 1) * 4);
        std::uint32_t hi = be32(l.fanout + first * 4);
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            const int cmp = std::memcmp(l.ids + std::size_t(mid) * kHash, id.id, kHash);
            if (cmp == 0) return l.base + mid;
            if (cmp < 0) lo = mid + 1;
            else hi = mid;
        }
    }
    return std::nullopt;
}

// A position outside the graph gives an all-zero id.
git_oid CommitGraph::id_at(std::uint32_t position) const {
    git_oid id{};
    if (const Layer* l = layer_of(position))
        std::memcpy(id.id, l->ids + std::size_t(position - l->base) * kHash, kHash);
    return id;
}

std::int64_t CommitGraph::time_at(std::uint32_t position) const {
    const Layer* l = layer_of(position);
    if (!l) return 0;
    const unsigned char* row = l->commits + std::size_t(position - l->base) * kCommitData;
    // The time has 34 bits: the top two are the low bits of the word that also holds the
    // generation. A word of 29 means generation 7 (29 >> 2) and high bits 1, so 2^32 is added to
    // the last word.
    return static_cast<std::int64_t>(std::uint64_t(be32(row + kHash + 8) & 3) << 32 | be32(row + kHash + 12));
}

bool CommitGraph::parents_at(std::uint32_t position, std::vector<std::uint32_t>& out) const {
    out.clear();
    const Layer* l = layer_of(position);
    if (!l) return false;
    // Parents may lie in lower layers, so they are checked against the size of the whole graph and
    // not of this layer.
    const std::uint64_t total = std::uint64_t(layers_.back().base) + layers_.back().count;
    const unsigned char* row = l->commits + std::size_t(position - l->base) * kCommitData;
    const std::uint32_t first = be32(row + kHash), second = be32(row + kHash + 4);
    // A second parent without a first is a contradiction.
    if (first == kNoParent) return second == kNoParent;
    if (first >= total) return false;
    out.push_back(first);
    if (second == kNoParent) return true;
    if (!(second & kMoreParents)) {
        if (second >= total) return false;
        out.push_back(second);
        return true;
    }
    // For three or more parents, the second field without its top bit is an index into this
    // layer's own edge list: 0x80000005 starts at edge 5. The list runs until an edge with the top
    // bit set, which is still a parent.
    for (std::uint32_t e = second & ~kMoreParents; e < l->edge_count; ++e) {
        const std::uint32_t edge = be32(l->edges + std::size_t(e) * 4);
        if ((edge & ~kLastEdge) >= total) return false;
        out.push_back(edge & ~kLastEdge);
        if (edge & kLastEdge) return true;
    }
    return false;  // the list ran past the end of its chunk
}

std::uint32_t CommitGraph::generation_at(std::uint32_t position) const {
    const Layer* l = layer_of(position);
    if (!l) return 0;
    return be32(l->commits + std::size_t(position - l->base) * kCommitData + kHash + 8) >> 2;
}

// Walks the whole graph on the first call and keeps the answer. Generations that fall strictly
// from child to parent also rule out cycles.
bool CommitGraph::generations_hold() const {
    if (generations_hold_) return *generations_hold_;
    bool hold = true;
    std::vector<std::uint32_t> parents;
    const std::uint32_t total = layers_.empty() ? 0 : layers_.back().base + layers_.back().count;
    for (std::uint32_t c = 0; c < total && hold; ++c) {
        const std::uint32_t generation = generation_at(c);
        hold = generation != 0 && parents_at(c, parents);
        for (std::size_t p = 0; hold && p < parents.size(); ++p) hold = generation_at(parents[p]) < generation;
    }
    generations_hold_ = hold;
    return hold;
}

}  // namespace vx::git
