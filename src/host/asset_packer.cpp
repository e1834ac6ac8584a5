// Build-time asset packer: turns the built page folder into an embeddable table.
//
//   vx_asset_packer --dist DIR --out DIR --name NAME --gperf PATH [--quality Q]
//
// Writes, in --out:
//   NAME.blob        every file as one brotli stream (22-bit window), concatenated in key order
//   NAME_blob.S      .incbin of the blob (no giant C array for the compiler to chew through)
//   NAME_table.cpp   the entries, the script hashes and the gperf perfect-hash lookup, defining
//                    `const vx::host::AssetTable vx::host::NAME_table`
// A missing or empty page folder gives an empty table. Compressed streams are cached by content digest,
// so re-running over an unchanged page (whose files the page build rewrites) is quick.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <brotli/encode.h>
#include <glib.h>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path dist, out;
    std::string name, gperf;
    int quality = 11;
};

struct File {
    std::string key;  // "/assets/x.js"
    std::string content;
    std::string stream;
    std::uint64_t offset = 0;
};

[[noreturn]] void die(const std::string& text) {
    std::cerr << "vx_asset_packer: " << text << "\n";
    std::exit(1);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) die("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes only when the content differs, so unchanged outputs keep their times and nothing recompiles.
void write_if_changed(const fs::path& p, const std::string& content) {
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) == content.size() && read_file(p) == content) return;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) die("cannot write " + p.string());
}

std::string sha256_hex(const std::string& data) {
    gchar* hex =
        g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(data.data()), data.size());
    std::string out(hex);
    g_free(hex);
    return out;
}

// The script-hash text: SHA-256 of the content with CRLF pairs turned into LF, in base64.
std::string script_hash(const std::string& content) {
    std::string normalised;
    normalised.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
        normalised.push_back(content[i]);
    }
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(normalised.data()), normalised.size());
    guint8 digest[32];
    gsize len = sizeof digest;
    g_checksum_get_digest(sum, digest, &len);
    g_checksum_free(sum);
    gchar* b64 = g_base64_encode(digest, len);
    std::string out = "'sha256-" + std::string(b64) + "'";
    g_free(b64);
    return out;
}

std::string compress(const std::string& content, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, content.size(),
                               reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        die("brotli compression failed");
    out.resize(size);
    return out;
}

std::string cached_compress(const fs::path& cache, const std::string& content, int quality) {
    const fs::path entry = cache / (sha256_hex(content) + "-q" + std::to_string(quality) + ".br");
    std::error_code ec;
    if (fs::exists(entry, ec)) return read_file(entry);
    std::string stream = compress(content, quality);
    // Two files with the same content may be compressed at once: each writes its own temporary file.
    const fs::path tmp =
        entry.string() + "." + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << stream;
    }
    fs::rename(tmp, entry, ec);
    return stream;
}

// A C/C++ string literal (also valid as a quoted gperf keyword).
std::string literal(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);  // octal never swallows the next character
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string run_gperf(const Options& o, const std::vector<File>& files) {
    std::string input =
        "%language=C++\n%struct-type\n%readonly-tables\n%compare-lengths\n"
        "%define class-name " +
        o.name +
        "_hash\n%define lookup-function-name find\n"
        "struct " +
        o.name + "_key { const char* name; int index; };\n%%\n";
    for (std::size_t i = 0; i < files.size(); ++i) input += literal(files[i].key) + ", " + std::to_string(i) + "\n";
    input += "%%\n";
    const fs::path in_path = o.out / (o.name + ".gperf");
    write_if_changed(in_path, input);
    const fs::path out_path = o.out / (o.name + "_lookup.inc.tmp");
    const std::string cmd = "'" + o.gperf + "' '" + in_path.string() + "' > '" + out_path.string() + "'";
    if (std::system(cmd.c_str()) != 0) die("gperf failed: " + cmd);
    std::string code = read_file(out_path);
    fs::remove(out_path);
    return code;
}

std::string table_source(const Options& o, const std::vector<File>& files) {
    std::string s = "// Generated by vx_asset_packer from " + o.dist.string() + "; do not edit.\n";
    s += "#include <cstring>\n#include \"host/assets.h\"\n\n";
    s += "extern \"C\" const unsigned char " + o.name + "_blob_start[];\n";
    s += "extern \"C\" const unsigned char " + o.name + "_blob_end[];\n\n";
    s += "namespace {\n\nusing vx::host::AssetEntry;\nusing vx::host::ScriptHash;\n\n";
    s += "constexpr AssetEntry kEntries[] = {\n";
    for (const File& f : files)
        s += "    {std::string_view(" + literal(f.key) + ", " + std::to_string(f.key.size()) + "), " +
             std::to_string(f.offset) + "u, " + std::to_string(f.stream.size()) + "u, " +
             std::to_string(f.content.size()) + "u},\n";
    if (files.empty()) s += "    {std::string_view(), 0u, 0u, 0u},  // keeps the array well-formed\n";
    s += "};\nconstexpr std::size_t kEntryCount = " + std::to_string(files.size()) + ";\n\n";

    std::vector<const File*> scripts;
    for (const File& f : files)
        if (f.key.size() > 3 && f.key.ends_with(".js")) scripts.push_back(&f);
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const File* a, const File* b) { return lower(a->key) < lower(b->key); });
    s += "constexpr ScriptHash kHashes[] = {\n";
    for (const File* f : scripts) s += "    {" + literal(f->key) + ", " + literal(script_hash(f->content)) + "},\n";
    if (scripts.empty()) s += "    {std::string_view(), std::string_view()},\n";
    s += "};\nconstexpr std::size_t kHashCount = " + std::to_string(scripts.size()) + ";\n\n";

    if (files.empty()) {
        s += "const AssetEntry* find(std::string_view) { return nullptr; }\n\n";
    } else {
        s += "#if defined(__GNUC__)\n#pragma GCC diagnostic ignored \"-Wmissing-field-initializers\"\n"
             "#pragma GCC diagnostic ignored \"-Wimplicit-fallthrough\"\n#endif\n";
        s += run_gperf(o, files);
        s += "\nconst AssetEntry* find(std::string_view key) {\n"
             "    // gperf compares C strings; the length check first also rules out embedded NULs.\n"
             "    const std::string copy(key);\n"
             "    const auto* hit = " +
             o.name +
             "_hash::find(copy.c_str(), copy.size());\n"
             "    if (!hit) return nullptr;\n"
             "    const AssetEntry& e = kEntries[hit->index];\n"
             "    return e.key == key ? &e : nullptr;\n}\n\n";
    }
    s += "}  // namespace\n\nnamespace vx::host {\nextern const AssetTable " + o.name + "_table;\n";
    s += "const AssetTable " + o.name +
         "_table = {\n"
         "    std::span<const AssetEntry>(kEntries, kEntryCount),\n"
         "    std::span<const ScriptHash>(kHashes, kHashCount),\n"
         "    " +
         o.name +
         "_blob_start,\n"
         "    static_cast<std::size_t>(" +
         o.name + "_blob_end - " + o.name +
         "_blob_start),\n"
         "    &find,\n};\n}  // namespace vx::host\n";
    return s;
}

std::string blob_assembly(const Options& o) {
    const std::string blob = fs::absolute(o.out / (o.name + ".blob")).string();
    return "/* Generated by vx_asset_packer; do not edit. */\n"
           "    .section .rodata." +
           o.name +
           ",\"a\"\n"
           "    .balign 16\n"
           "    .globl " +
           o.name + "_blob_start\n" + o.name +
           "_blob_start:\n"
           "    .incbin " +
           literal(blob) +
           "\n"
           "    .globl " +
           o.name + "_blob_end\n" + o.name +
           "_blob_end:\n"
           "    .byte 0\n"
           "    .section .note.GNU-stack,\"\",@progbits\n";
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--dist") o.dist = next();
        else if (a == "--out") o.out = next();
        else if (a == "--name") o.name = next();
        else if (a == "--gperf") o.gperf = next();
        else if (a == "--quality") o.quality = std::atoi(next().c_str());
        else die("unknown option " + a);
    }
    if (o.out.empty() || o.name.empty() || o.gperf.empty()) die("usage: --dist DIR --out DIR --name NAME --gperf PATH");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    fs::create_directories(o.out);
    const fs::path cache = o.out / (o.name + "-cache");
    fs::create_directories(cache);

    std::vector<File> files;
    std::error_code ec;
    if (!o.dist.empty() && fs::is_directory(o.dist, ec)) {
        for (auto it = fs::recursive_directory_iterator(o.dist, fs::directory_options::follow_directory_symlink);
             it != fs::recursive_directory_iterator(); ++it) {
            if (!it->is_regular_file()) continue;
            File f;
            f.key = "/" + fs::relative(it->path(), o.dist).generic_string();
            f.content = read_file(it->path());
            files.push_back(std::move(f));
        }
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });

    // Quality 11 is slow on the editor's large workers: compress on a few threads, largest files first.
    std::vector<File*> by_size;
    for (File& f : files) by_size.push_back(&f);
    std::sort(by_size.begin(), by_size.end(), [](File* a, File* b) { return a->content.size() > b->content.size(); });
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < by_size.size();)
                by_size[i]->stream = cached_compress(cache, by_size[i]->content, o.quality);
        });
    for (auto& t : pool) t.join();

    std::string blob;
    for (File& f : files) {
        f.offset = blob.size();
        blob += f.stream;
    }
    write_if_changed(o.out / (o.name + ".blob"), blob);
    write_if_changed(o.out / (o.name + "_blob.S"), blob_assembly(o));
    write_if_changed(o.out / (o.name + "_table.cpp"), table_source(o, files));
    return 0;
}
