// The page, embedded in the executable: brotli streams behind a build-time perfect-hash table, and the one
// serving function both transports use (the window's URI scheme and browser mode's HTTP server).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx::host {

struct ServedAsset {
    int status = 200;          // 200, or 404 when not even "/index.html" is in the table
    std::string content_type;  // e.g. "text/html; charset=utf-8", "text/javascript", "application/wasm"
    std::string body;          // decompressed content
};

// Answers one request of the page from the embedded table. `request` is a URL path ("/assets/x.js?v=1") or
// a whole address ("vexorin://localhost/assets/x.js"); the query, the fragment and the origin are ignored.
ServedAsset serve_asset(std::string_view request);

// ---- the table ----

struct AssetEntry {
    std::string_view key;        // "/assets/index-abc.js": the file's path below the built page folder
    std::uint64_t offset;        // of its brotli stream in the blob
    std::uint64_t stream_size;   // bytes of the stream
    std::uint64_t content_size;  // bytes of the file
};

struct ScriptHash {
    std::string_view key;    // the script's key
    std::string_view value;  // "'sha256-BASE64'" of the content with each CRLF turned into LF
};

// One packed table, as the asset packer generates it.
struct AssetTable {
    std::span<const AssetEntry> entries;  // sorted by key (byte order)
    std::span<const ScriptHash> hashes;   // one per ".js" entry, sorted by key without regard to case
    const unsigned char* blob;
    std::size_t blob_size;
    // The perfect-hash lookup: the entry whose key is exactly `key`, or null.
    const AssetEntry* (*find)(std::string_view key);
};

// The table of the page this executable was built with (empty when the page folder was).
const AssetTable& embedded_assets();

// The decompressed content of one key; nothing when absent or when its stream fails to decode.
std::optional<std::string> asset_content(const AssetTable& table, std::string_view key);
std::optional<std::string> asset_content(const AssetTable& table, const AssetEntry& entry);

// ---- the serving rules, over any lookup (tests use a map) ----

using AssetLookup = std::function<std::optional<std::string>(std::string_view key)>;
ServedAsset serve_from(std::string_view request, const AssetLookup& lookup);

// The path a request names, before the candidates: "/x/y" for "/x/y/?q#f", "" for "/".
std::string request_path(std::string_view request);
// The content type rule: ".svg" by extension, else the content's signature, else the extension.
std::string content_type_for(std::string_view key, std::string_view content);

}  // namespace vx::host
