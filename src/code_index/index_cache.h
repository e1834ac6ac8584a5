// Parsed project indexes kept in memory, so that a search scans records instead of reading and parsing
// index.json again. An entry is used while the file is the one it was read from (device, inode, size,
// modification and change times); a file changed within the file system's timestamp resolution of its
// reading is compared by content until that window has passed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "code_index/code_index_records.h"

namespace vx::code_index {

// An index with what the search compares of each snippet, lower-cased once.
struct LoadedIndex {
    struct Folded {
        std::string name;
        std::string content;
        std::string path;
    };
    CodeIndex index;
    std::vector<Folded> folded;  // one per snippet, in order
};

// The outcome of reading a project's index.
struct IndexLookup {
    enum class Failure { None, Missing, Unreadable, Unparsable } failure = Failure::None;
    std::string cause;
    std::shared_ptr<const LoadedIndex> index;
};

class IndexCache {
public:
    // `timestamp_window_ns`: longer than any file system's timestamp step, so that a file last changed
    // this long before it was read gets a new modification time from any later write.
    explicit IndexCache(std::size_t capacity = 4, long long timestamp_window_ns = 2'000'000'000)
        : capacity_(capacity), timestamp_window_ns_(timestamp_window_ns) {}

    // The index stored in `file`, read again only when the file changed.
    IndexLookup lookup(const std::string& file);
    // Drops what is kept of `file` (after it was rebuilt or removed).
    void forget(const std::string& file);

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified_ns = 0;
        long long changed_ns = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Entry {
        std::string file;
        FileIdentity identity;
        std::size_t content_hash = 0;
        bool settled = false;  // read after the timestamp window: the identity alone decides
        std::shared_ptr<const LoadedIndex> index;
    };

    void forget_locked(const std::string& file);

    std::mutex mutex_;
    std::size_t capacity_;
    long long timestamp_window_ns_;
    std::list<Entry> entries_;  // most recently used first
};

// The cache the commands share.
IndexCache& shared_index_cache();

}  // namespace vx::code_index
