// Parse, enter and attribution of any bytes as a 岚枢 file of a project that has the standard library.
// The library is compiled once; each input then replaces the one project file and is linted, which
// recompiles it through every front phase. The diagnostics must lie in the file and their JSON must be
// JSON.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ide/ide_service.h"
#include "util/options.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "voxc attribution: %s\n", what.c_str());
    std::abort();
}

const voxc::Uri& fileUri() {
    static const voxc::Uri uri = voxc::Uri::fromString("file:///project/fuzz.vx");
    return uri;
}

// The service with the standard library and an empty project file, made on the first input.
voxc::IDEService& service() {
    static const std::shared_ptr<voxc::IDEService> made = [] {
        namespace fs = std::filesystem;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(VX_STDLIB_DIR))
            if (e.path().extension() == ".vx") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) fault("no standard library in " + std::string(VX_STDLIB_DIR));
        voxc::SourceList sources;
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            sources.push_back(voxc::defineSource("file:///基本库/" + f.filename().string(), text));
        }
        sources.push_back(voxc::defineSource(fileUri().toString(), ""));
        auto options = std::make_shared<voxc::Options>();
        options->ideMode = true;
        options->logLevel = voxc::LogLevel::WARNING;
        auto s = voxc::IDEService::create(voxc::Context::create(options));
        if (!s->compileSources(sources)) fault("the standard library does not compile");
        return s;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    voxc::IDEService& s = service();
    s.didChangeSource(fileUri(), text);
    voxc::LintResult result;
    s.lintFile(fileUri(), result);
    // Line breaks as the lexer reads them: "\r\n", "\r" or "\n".
    std::uint32_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    for (const auto& d : result.diagnostics) {
        const auto& r = d.range;
        if (r.end.line < r.start.line || (r.end.line == r.start.line && r.end.column < r.start.column))
            fault("a diagnostic that ends before it starts: " + d.key);
        if (r.end.line > lines) fault("a diagnostic past the last line: " + d.key);
    }
    if (!nlohmann::json::accept(result.toJson())) fault("lint JSON that is not JSON");
    return 0;
}
