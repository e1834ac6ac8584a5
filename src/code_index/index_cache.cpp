/*
 * A lookup stats the file, answers from a kept entry when identity alone can decide, and otherwise
 * reads the text and either recognises it by hash or parses it afresh. Parsed records go out as
 * shared pointers, so a caller's index outlives its entry. One mutex is held through reading and
 * parsing. A failed stat, read or parse leaves no entry for the file.
 */
#include "code_index/index_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <string_view>
#include <variant>

#include "lib/json_reader.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/text.h"

namespace vx::code_index {

namespace {

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

long long now_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

std::shared_ptr<const LoadedIndex> loaded(CodeIndex index) {
    auto out = std::make_shared<LoadedIndex>();
    out->folded.reserve(index.snippets.size());
    for (const CodeSnippet& s : index.snippets)
        out->folded.push_back({lower_case(s.name), lower_case(s.content), lower_case(s.file_path)});
    // Moved last, since the folding loop above still reads the snippets; folded[i] belongs to
    // snippets[i].
    out->index = std::move(index);
    return out;
}

}  // namespace

IndexLookup IndexCache::lookup(const std::string& file) {
    std::lock_guard lock(mutex_);
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
        forget_locked(file);
        IndexLookup missing;
        missing.failure = IndexLookup::Failure::Missing;
        return missing;
    }
    const FileIdentity identity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    auto entry = entries_.begin();
    while (entry != entries_.end() && entry->file != file) ++entry;
    if (entry != entries_.end() && entry->identity == identity && entry->settled) {
        entries_.splice(entries_.begin(), entries_, entry);
        return {IndexLookup::Failure::None, {}, entry->index};
    }

    // Taken before the read, so a write that lands during the read cannot look older than it.
    const long long read_at = now_ns();
    auto text = read_text_file(file, kMaxReadBytes);
    if (!text) {
        forget_locked(file);
        return {IndexLookup::Failure::Unreadable, text.error(), nullptr};
    }
    const std::size_t hash = std::hash<std::string_view>{}(text.value());
    // With a window of 2 s, a file changed at 10.0 s and read at 11.5 s stays unsettled and is
    // read again next time; read at 12.5 s it is settled.
    const bool settled = read_at - std::max(identity.modified_ns, identity.changed_ns) > timestamp_window_ns_;
    if (entry != entries_.end() && entry->identity == identity && entry->content_hash == hash) {
        // The same bytes as before: keep the parsed records.
        entry->settled = settled;
        entries_.splice(entries_.begin(), entries_, entry);
        return {IndexLookup::Failure::None, {}, entry->index};
    }
    // The stale entry goes before parsing, so an unparsable file leaves nothing behind and a file
    // has one entry at most.
    if (entry != entries_.end()) entries_.erase(entry);

    auto parsed = read_json_strict<CodeIndex>(text.value());
    if (auto* e = std::get_if<JsonReadError>(&parsed))
        return {IndexLookup::Failure::Unparsable, format_json_error(*e), nullptr};
    auto index = loaded(std::move(std::get<CodeIndex>(parsed)));
    entries_.push_front({file, identity, hash, settled, index});
    // The list is kept in order of use, so the last entry is the least recently used.
    if (entries_.size() > capacity_) entries_.pop_back();
    return {IndexLookup::Failure::None, {}, std::move(index)};
}

void IndexCache::forget(const std::string& file) {
    std::lock_guard lock(mutex_);
    forget_locked(file);
}

void IndexCache::forget_locked(const std::string& file) {
    entries_.remove_if([&](const Entry& e) { return e.file == file; });
}

IndexCache& shared_index_cache() {
    static IndexCache cache;
    return cache;
}

}  // namespace vx::code_index
