/*
 * Checks the asset tables and the serving built on them. The table tests compare a compiled table
 * with the folder it came from, then probe lookup, script hashes and a damaged stream. The serving
 * tests feed request strings through path decoding, the choice of file and the choice of content
 * type. Most of them use the small fixture table, with the files on disk as the expected bytes, so
 * table and folder must come from the same build.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/assets.h"

namespace vx::host {
// A const object at namespace scope has internal linkage by default; extern makes this name refer
// to the table defined in another translation unit.
extern const AssetTable vx_fixture_assets_table;
}

namespace {

namespace fs = std::filesystem;
using vx::host::AssetTable;

// Binary mode keeps CRLF and other bytes as stored, which the byte comparisons need. A file that
// can't be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of `dir`, by key.
std::map<std::string, std::string> files_of(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // A missing folder counts as one without files, so the comparison then passes only for an
    // empty table.
    if (!fs::is_directory(dir)) return out;
    // Keys are the paths relative to the folder with a leading slash, so DIR/assets/a.js becomes
    // "/assets/a.js", the form the table uses.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out["/" + fs::relative(e.path(), dir).generic_string()] = read(e.path());
    return out;
}

// The table holds exactly the folder's files, each decoding to the file's bytes.
void expect_table_equals_folder(const AssetTable& table, const fs::path& dir) {
    const auto files = files_of(dir);
    // With equal counts, finding each file under its own key also proves that the table has no
    // extra entry. The ASSERT macros leave only this helper, not the test that called it.
    ASSERT_EQ(table.entries.size(), files.size());
    std::size_t scripts = 0;
    for (const auto& [key, content] : files) {
        SCOPED_TRACE(key);
        const auto* entry = table.find(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, key);
        EXPECT_EQ(vx::host::asset_content(table, key), content);
        if (key.ends_with(".js")) ++scripts;
    }
    // One hash is expected for each .js file and none for other types; the count alone is compared
    // here, not the hash values.
    EXPECT_EQ(table.hashes.size(), scripts);
}

TEST(AssetTable, FixtureTableEqualsItsFolder) {
    expect_table_equals_folder(vx::host::vx_fixture_assets_table, VX_FIXTURE_DIST);
}

TEST(AssetTable, EmbeddedTableEqualsTheBuiltPage) {
    expect_table_equals_folder(vx::host::embedded_assets(), VX_EMBEDDED_DIST);
}

TEST(AssetTable, LookupIsExactAndEntriesAreInByteOrder) {
    const auto& t = vx::host::vx_fixture_assets_table;
    // Near misses of "/index.html": other case, no leading slash, a shortened name, a trailing
    // space, a folder and the empty key. Lookup does none of the fallbacks that serving adds.
    for (const char* absent : {"/INDEX.HTML", "index.html", "/index.htm", "/index.html ", "/assets", ""}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(t.find(absent), nullptr);
    }
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL and the x after it, 13 characters in all. As a plain C string
    // the key would end at the NUL and match "/index.html".
    EXPECT_EQ(t.find("/index.html\0x"sv), nullptr);
    // The comparison is strict, so two entries with the same key fail as well as two in the wrong
    // order.
    for (std::size_t i = 1; i < t.entries.size(); ++i) EXPECT_LT(t.entries[i - 1].key, t.entries[i].key);
}

TEST(AssetTable, ScriptHashesNormaliseLineEndingsAndSortWithoutCase) {
    // The expected values have the form of a Content-Security-Policy hash source, single quotes
    // included. They are tied to the fixture's text: editing either script means working out its
    // digest again.
    const auto& h = vx::host::vx_fixture_assets_table.hashes;
    ASSERT_EQ(h.size(), 2u);
    // "crlf-…" before "Upper-…" although 'U' < 'c' in byte order.
    EXPECT_EQ(h[0].key, "/assets/crlf-Ab12_x-9.js");
    // The digest of the text with LF line ends, not of the stored CRLF bytes (FDDqGULD…).
    EXPECT_EQ(h[0].value, "'sha256-+/vPFSKA9EkyTetR9gdo2NqGpHhxWikp6ipd4xasw7M='");
    EXPECT_EQ(h[1].key, "/assets/Upper-abcdefgh.js");
    EXPECT_EQ(h[1].value, "'sha256-Ik0PReKlk3+fVRWN950JOuR3nUBmnMKkyiKxkIycGT0='");
}

TEST(AssetTable, CorruptStreamCountsAsMissing) {
    const auto& t = vx::host::vx_fixture_assets_table;
    const auto* e = t.find("/index.html");
    ASSERT_NE(e, nullptr);
    // The compiled blob is const, so the damage is done to a copy. The explicit size is needed
    // because compressed data can contain NUL bytes.
    std::string blob(reinterpret_cast<const char*>(t.blob), t.blob_size);
    // XOR with a nonzero mask is certain to change the byte, whatever the fixture holds. One hit
    // lands in the middle of the stream and one near its start.
    blob[e->offset + e->stream_size / 2] ^= 0x5a;
    blob[e->offset + 1] ^= 0x33;
    AssetTable broken = t;
    // Only the blob pointer is swapped; offsets and sizes stay those of the real table. The string
    // must stay alive and unchanged while the broken table is in use.
    broken.blob = reinterpret_cast<const unsigned char*>(blob.data());
    EXPECT_EQ(vx::host::asset_content(broken, "/index.html"), std::nullopt);
}

struct ServeCase {
    const char* request;
    const char* served_key;  // which file answers
    const char* type;
};

TEST(AssetServing, MappingCandidatesAndTypes) {
    const auto& t = vx::host::vx_fixture_assets_table;
    const auto files = files_of(VX_FIXTURE_DIST);
    // The groups are: origins, queries and fragments that are dropped, repeated or trailing
    // slashes, names completed with ".html" or "/index.html", escapes, and unknown paths. An
    // unknown path gets the index page with status 200, even when it ends in ".js".
    const ServeCase cases[] = {
        {"/", "/index.html", "text/html; charset=utf-8"},
        {"", "/index.html", "text/html; charset=utf-8"},
        {"vexorin://localhost/", "/index.html", "text/html; charset=utf-8"},
        {"http://127.0.0.1:5000", "/index.html", "text/html; charset=utf-8"},
        {"/index", "/index.html", "text/html; charset=utf-8"},
        {"/assets/crlf-Ab12_x-9.js?v=3#top", "/assets/crlf-Ab12_x-9.js", "text/javascript"},
        {"vexorin://localhost/assets/Upper-abcdefgh.js", "/assets/Upper-abcdefgh.js", "text/javascript"},
        {"//assets/Upper-abcdefgh.js", "/assets/Upper-abcdefgh.js", "text/javascript"},
        {"/guide", "/guide.html", "text/html; charset=utf-8"},
        {"/docs", "/docs/index.html", "text/html; charset=utf-8"},
        {"/docs/", "/docs/index.html", "text/html; charset=utf-8"},
        {"/icon.svg", "/icon.svg", "image/svg+xml"},
        {"/logo.png", "/logo.png", "image/png"},
        {"/mod.wasm", "/mod.wasm", "application/wasm"},
        {"/types.d.ts", "/types.d.ts", "text/html; charset=utf-8"},
        {"/with%20space/a%2Cb.json", "/with space/a,b.json", "application/json"},
        {"/empty.txt", "/empty.txt", "text/plain"},
        {"/no/such/file.js", "/index.html", "text/html; charset=utf-8"},
        {"/%FF%FE", "/index.html", "text/html; charset=utf-8"},
        {"/assets/crlf-Ab12_x-9.js/", "/assets/crlf-Ab12_x-9.js", "text/javascript"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto served =
            vx::host::serve_from(c.request, [&](std::string_view key) { return vx::host::asset_content(t, key); });
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(served.content_type, c.type);
        // The body is compared with the file on disk, not with the table; at() throws if the
        // expected key is not in the fixture folder, so a mistyped case can't pass.
        EXPECT_EQ(served.body, files.at(c.served_key));
    }
}

TEST(AssetServing, PathDecoding) {
    // The query must be cut before escapes are decoded: "/a%3Fb?c" loses "?c" and then becomes
    // "/a?b". Decoding first would leave a cut at the wrong question mark, giving "/a".
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/?q=1", "/a/b"},
        {"/a%2Fb", "/a/b"},
        {"/%E5%B2%9A", "/岚"},
        {"/%FFx", "/\xEF\xBF\xBDx"},   // invalid UTF-8 becomes U+FFFD
        {"/%E5%B2", "/\xEF\xBF\xBD"},  // a truncated sequence is one replacement
        {"/100%", "/100%"},            // a malformed escape stays
        {"/%zz", "/%zz"},
        {"/a%3Fb?c", "/a?b"},  // an escaped '?' is part of the path
    };
    for (const auto& [request, path] : cases) {
        SCOPED_TRACE(request);
        EXPECT_EQ(vx::host::request_path(request), path);
    }
}

TEST(AssetServing, SignatureDecidesOverExtensionExceptForSvg) {
    // Content holding NUL bytes is built with an explicit length; without it the font signature,
    // which begins with a NUL, would be an empty string. Where no signature is recognised the
    // extension decides, and an unknown extension falls back to HTML.
    const struct {
        const char* key;
        std::string content;
        const char* type;
    } cases[] = {
        {"/x.js", "<!DOCTYPE html><html>", "text/html; charset=utf-8"},  // the document's own signature
        {"/x.bin", std::string("\x89PNG\r\n\x1a\n", 8), "image/png"},
        {"/x.svg", "<html>", "image/svg+xml"},
        {"/x.ttf", std::string("\0\1\0\0\0", 5), "application/font-sfnt"},
        {"/x.css", "body{}", "text/css"},
        {"/libvoxc/libvoxc.wasm.gz", std::string("\x1f\x8b\x08\0", 4), "application/gzip"},
        {"/x.unknown", "plain words", "text/html; charset=utf-8"},
        {"/stdlib/web/数值.vx", "类 数值\n结束 类\n", "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(vx::host::content_type_for(c.key, c.content), c.type);
    }
}

TEST(AssetServing, WithoutAnIndexEverythingIsNotFound) {
    // The transparent comparator std::less<> lets find() take a string_view without building a
    // string first.
    const std::map<std::string, std::string, std::less<>> only_script = {{"/a.js", "1"}};
    auto lookup = [&](std::string_view key) -> std::optional<std::string> {
        auto it = only_script.find(key);
        if (it == only_script.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(vx::host::serve_from("/a.js", lookup).status, 200);
    // The index page is the last resort for unknown paths, so a lookup without one leaves both "/"
    // and "/b.js" with nothing to serve.
    EXPECT_EQ(vx::host::serve_from("/", lookup).status, 404);
    EXPECT_EQ(vx::host::serve_from("/b.js", lookup).status, 404);
}

}  // namespace
