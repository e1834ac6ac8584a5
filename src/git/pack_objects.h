// Whole objects read straight from the repository's pack files, with one inflate stream for all of them.
//
// The library inflates every object it reads with a stream made and freed for that object, checks its hash and
// keeps it in the repository's cache; for the commits of a long history those steps cost more than the
// inflating itself. Only objects stored whole in a pack are read here; a delta, a loose object, an object of
// another object folder or a pack without its index is left to the library (read() answers false).
#pragma once

#include <git2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

namespace vx::git {

class PackObjects {
public:
    // The packs of an objects folder (objects/pack/*.pack with their .idx files); packs that do not hold together
    // are left out.
    explicit PackObjects(const std::string& objects_dir);
    ~PackObjects();
    PackObjects(const PackObjects&) = delete;
    PackObjects& operator=(const PackObjects&) = delete;

    // Appends the object's data to `out` and sets its type. False, with `out` as it was, when the object is not
    // stored whole in one of the packs or its data does not inflate to the size the pack gives.
    bool read(const git_oid& id, std::string& out, git_object_t& type);
    // The same, but the data may end early, at the first empty line (for a commit: right after its header).
    bool read_head(const git_oid& id, std::string& out, git_object_t& type);
    // The type of an object stored whole, without inflating it.
    bool type_of(const git_oid& id, git_object_t& type);

private:
    struct Pack {
        const unsigned char* idx = nullptr;
        std::size_t idx_size = 0;
        const unsigned char* pack = nullptr;
        std::size_t pack_size = 0;
        std::uint32_t count = 0;
    };
    static bool map_pack(const std::string& idx_path, const std::string& pack_path, Pack& out);
    static bool find(const Pack& p, const git_oid& id, std::uint64_t& offset);
    bool locate(const git_oid& id, const Pack*& pack, std::uint64_t& offset);
    // The entry's kind and size, and where its data begins; false when the entry does not hold together.
    static bool entry_at(const Pack& p, std::uint64_t offset, unsigned& kind, std::uint64_t& size, std::size_t& data);
    bool inflate_at(const Pack& p, std::uint64_t offset, bool head_only, std::string& out, git_object_t& type);

    std::vector<Pack> packs_;
    std::size_t last_hit_ = 0;        // a history's commits tend to sit in one pack
    std::unique_ptr<z_stream_s> zs_;  // made with the first object, reset for each further one
};

}  // namespace vx::git
