/*
 * Looks up objects by id in mapped pack indexes and inflates them from the mapped packs. The
 * constructor maps each index with its pack and checks the sizes of the fixed tables, so lookups
 * can index those without further bounds checks. A read goes from locate, which yields a pack and
 * an offset, to inflate_at, which has entry_at decode the entry's header first. Lookups update
 * last_hit_ and reads share one inflate stream, so two threads must not use the same instance at
 * once.
 */
#include "git/pack_objects.h"

#include <dirent.h>
#include <zlib.h>

#include <climits>
#include <cstring>

#include "git/mapped_file.h"

namespace vx::git {

namespace {

// Index files of version 2: magic and version, a fanout of 256 counts, the ids, their checksums, their offsets
// (31 bits, or with the top bit set the number of an entry in a table of 64-bit offsets), then two hashes.
constexpr unsigned char kIdxMagic[4] = {0xff, 't', 'O', 'c'};
constexpr std::size_t kIdxHeader = 8, kFanout = 256 * 4, kTrailer = 2 * GIT_OID_RAWSZ;
constexpr std::size_t kPackHeader = 12;
constexpr std::uint32_t kLargeOffset = 0x80000000u;

std::uint32_t be32(const unsigned char* p) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
    // fit the int it is promoted to.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

}  // namespace

PackObjects::PackObjects(const std::string& objects_dir) {
    const std::string dir = objects_dir + "/pack/";
    DIR* listing = ::opendir(dir.c_str());
    // Without a pack folder the list stays empty and every lookup answers false.
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // The length is tested first: for a name such as ".." the subtraction would wrap round and
        // compare would throw.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".idx") != 0) continue;
        const std::string stem = dir + name.substr(0, name.size() - 4);
        Pack p;
        // Pack holds bare pointers and its copies share the mappings; the destructor gives back
        // just the ones kept in packs_.
        if (map_pack(stem + ".idx", stem + ".pack", p)) packs_.push_back(p);
    }
    ::closedir(listing);
}

PackObjects::~PackObjects() {
    for (const Pack& p : packs_) {
        unmap_file(p.idx, p.idx_size);
        unmap_file(p.pack, p.pack_size);
    }
    if (zs_) inflateEnd(zs_.get());
}

bool PackObjects::map_pack(const std::string& idx_path, const std::string& pack_path, Pack& out) {
    Pack p;
    if (!map_file(idx_path, p.idx, p.idx_size)) return false;
    // Works at any stage of the checks, because a pack not yet mapped is still null and unmap_file
    // passes over null.
    auto give_up = [&p] {
        unmap_file(p.idx, p.idx_size);
        unmap_file(p.pack, p.pack_size);
        return false;
    };
    // Version 1 indexes (without the magic) are left to the library.
    if (p.idx_size < kIdxHeader + kFanout + kTrailer || std::memcmp(p.idx, kIdxMagic, 4) != 0 || be32(p.idx + 4) != 2)
        return give_up();
    std::uint32_t previous = 0;
    for (int b = 0; b < 256; ++b) {
        const std::uint32_t f = be32(p.idx + kIdxHeader + b * 4);
        // Counts that never fall keep each one at or below the last, which is the object total.
        // The binary search in find() relies on this to stay inside the id table.
        if (f < previous) return give_up();
        previous = f;
    }
    p.count = previous;
    // An object takes 28 bytes: 20 for the id, 4 for the checksum, 4 for the offset. For 1000
    // objects that is 8 + 1024 + 28000 + 40 = 29072 bytes, and what is left over must be whole
    // 8-byte offsets. The sum is made in 64 bits, so a huge count cannot wrap it.
    const std::uint64_t fixed = kIdxHeader + kFanout + std::uint64_t(p.count) * (GIT_OID_RAWSZ + 8) + kTrailer;
    if (fixed > p.idx_size || (p.idx_size - fixed) % 8 != 0) return give_up();
    if (!map_file(pack_path, p.pack, p.pack_size)) return give_up();
    if (p.pack_size < kPackHeader + GIT_OID_RAWSZ || std::memcmp(p.pack, "PACK", 4) != 0 ||
        (be32(p.pack + 4) != 2 && be32(p.pack + 4) != 3) || be32(p.pack + 8) != p.count)
        return give_up();
    out = p;
    return true;
}

bool PackObjects::find(const Pack& p, const git_oid& id, std::uint64_t& offset) {
    const unsigned char* fanout = p.idx + kIdxHeader;
    const unsigned char* ids = fanout + kFanout;
    const unsigned first = id.id[0];
    // A fanout entry counts the ids whose first byte is at most its own number, so ids starting
    // with 5 lie from entry 4's count up to, but not including, entry 5's.
    std::uint32_t lo = first == 0 ? 0 : be32(fanout + (first - 1) * 4);
    std::uint32_t hi = be32(fanout + first * 4);
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const int cmp = std::memcmp(ids + std::size_t(mid) * GIT_OID_RAWSZ, id.id, GIT_OID_RAWSZ);
        if (cmp == 0) {
            const unsigned char* offsets = ids + std::size_t(p.count) * (GIT_OID_RAWSZ + 4);
            const std::uint32_t small = be32(offsets + std::size_t(mid) * 4);
            if (!(small & kLargeOffset)) {
                offset = small;
                return true;
            }
            const unsigned char* large = offsets + std::size_t(p.count) * 4;
            // For example, 0x80000002 means entry 2 of the large table, at byte 16. That number
            // comes from the file and was not checked on mapping, hence the bounds test below.
            const std::size_t at = std::size_t(small & ~kLargeOffset) * 8;
            if (large + at + 8 > p.idx + p.idx_size - kTrailer) return false;
            offset = std::uint64_t(be32(large + at)) << 32 | be32(large + at + 4);
            return true;
        }
        if (cmp < 0) lo = mid + 1;
        else hi = mid;
    }
    return false;
}

bool PackObjects::entry_at(const Pack& p, std::uint64_t offset, unsigned& kind, std::uint64_t& size,
                           std::size_t& data) {
    const std::size_t end = p.pack_size - GIT_OID_RAWSZ;  // the pack's own checksum follows the last object
    if (offset < kPackHeader || offset >= end) return false;
    std::size_t at = static_cast<std::size_t>(offset);
    unsigned c = p.pack[at++];
    // The first byte holds a continuation bit, three bits of kind and the low four bits of the
    // size; further bytes add seven bits each. With 0x95 0x0a the kind is 1, a commit, and the
    // size is 5 + (10 << 4) = 165.
    kind = (c >> 4) & 7;
    size = c & 15;
    for (unsigned shift = 4; c & 0x80; shift += 7) {
        // Stops a header that runs into the pack's checksum, or whose next seven bits would not
        // fit in 64.
        if (at >= end || shift > 57) return false;
        c = p.pack[at++];
        size |= std::uint64_t(c & 0x7f) << shift;
    }
    data = at;
    // Whole objects only; deltas are rebuilt by the library.
    return kind >= GIT_OBJECT_COMMIT && kind <= GIT_OBJECT_TAG && size < UINT_MAX;
}

bool PackObjects::inflate_at(const Pack& p, std::uint64_t offset, bool head_only, std::string& out,
                             git_object_t& type) {
    unsigned kind = 0;
    std::uint64_t size = 0;
    std::size_t at = 0;
    if (!entry_at(p, offset, kind, size, at)) return false;
    const std::size_t end = p.pack_size - GIT_OID_RAWSZ;
    if (!zs_) {
        auto fresh = std::make_unique<z_stream>();
        if (inflateInit(fresh.get()) != Z_OK) return false;
        // Stored only once inflateInit has succeeded, so the destructor never ends a stream that
        // was not set up.
        zs_ = std::move(fresh);
    } else if (inflateReset(zs_.get()) != Z_OK) {
        return false;
    }
    z_stream& zs = *zs_;
    const std::size_t before = out.size();
    // One byte more than the object needs, so a stream that would run past its size is caught.
    out.resize(before + static_cast<std::size_t>(size) + 1);
    unsigned char* data = reinterpret_cast<unsigned char*>(out.data() + before);
    zs.next_in = const_cast<unsigned char*>(p.pack + at);
    // The entry does not give its compressed length, so all bytes up to the pack's checksum are
    // offered and the stream marks its own end.
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(end - at, UINT_MAX));
    zs.next_out = data;
    // A head is inflated a piece at a time until it holds an empty line.
    constexpr uInt kHeadPiece = 512;
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(size) + 1 - zs.total_out;
        zs.avail_out = static_cast<uInt>(head_only ? std::min<std::size_t>(room, kHeadPiece) : room);
        const uLong from = zs.total_out;
        const int rc = inflate(&zs, head_only ? Z_NO_FLUSH : Z_FINISH);
        if (rc == Z_STREAM_END) break;
        // A whole object has all its room from the start, so anything but the stream's end is a
        // failure. For a head, Z_OK means more is to come, as long as the output has not passed
        // the stated size.
        if (!head_only || rc != Z_OK || zs.total_out > size) {
            out.resize(before);
            return false;
        }
        // An empty line: a new line at the start of this piece after one at the end of the last, or two here.
        const std::string_view piece(reinterpret_cast<const char*>(data) + (from > 0 ? from - 1 : 0),
                                     zs.total_out - (from > 0 ? from - 1 : 0));
        if (piece.find("\n\n") != std::string_view::npos) {
            out.resize(before + zs.total_out);
            type = static_cast<git_object_t>(kind);
            return true;
        }
    }
    // A head whose stream ends before an empty line was found also arrives here, and is then
    // returned whole.
    if (zs.total_out != size) {
        out.resize(before);
        return false;
    }
    out.resize(before + static_cast<std::size_t>(size));
    type = static_cast<git_object_t>(kind);
    return true;
}

bool PackObjects::locate(const git_oid& id, const Pack*& pack, std::uint64_t& offset) {
    for (std::size_t n = 0; n < packs_.size(); ++n) {
        // Tries the pack of the last hit first, then the others in order without repeating it:
        // with four packs and last_hit_ at 2 the order is 2, 0, 1, 3.
        const std::size_t i = n == 0 ? last_hit_ : (n <= last_hit_ ? n - 1 : n);
        if (!find(packs_[i], id, offset)) continue;
        last_hit_ = i;
        // The pointer stays good because packs_ does not change after the constructor.
        pack = &packs_[i];
        return true;
    }
    return false;
}

bool PackObjects::type_of(const git_oid& id, git_object_t& type) {
    const Pack* pack = nullptr;
    std::uint64_t offset = 0, size = 0;
    unsigned kind = 0;
    std::size_t data = 0;
    if (!locate(id, pack, offset) || !entry_at(*pack, offset, kind, size, data)) return false;
    type = static_cast<git_object_t>(kind);
    return true;
}

// An object is in one pack whole or as a delta; a copy in another pack would read the same.
bool PackObjects::read(const git_oid& id, std::string& out, git_object_t& type) {
    const Pack* pack = nullptr;
    std::uint64_t offset = 0;
    return locate(id, pack, offset) && inflate_at(*pack, offset, false, out, type);
}

bool PackObjects::read_head(const git_oid& id, std::string& out, git_object_t& type) {
    const Pack* pack = nullptr;
    std::uint64_t offset = 0;
    return locate(id, pack, offset) && inflate_at(*pack, offset, true, out, type);
}

}  // namespace vx::git
