#pragma once
// A project of real .vx files in a fresh temp folder, an IDE service over it, and edits applied as the
// editor applies them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ide/ide_service_impl.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"

namespace voxc::test {

class TempProject {
public:
    TempProject() {
        root_ = std::filesystem::temp_directory_path() /
                ("voxc-ide-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(root_);
    }
    ~TempProject() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Writes the file and answers its source.
    SourcePtr write(const std::string& relative, const std::string& text) {
        auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return std::make_shared<FileSource>(path.string());
    }
    Uri uri(const std::string& relative) const { return FileSource((root_ / relative).string()).getUri(); }
    const std::filesystem::path& root() const { return root_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path root_;
};

// The repository's standard library written into the project's 基本库 folder, followed by `sources`:
// every compilation that reaches the enter phase needs it.
inline SourceList withLibrary(TempProject& project, const SourceList& sources) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e :
         fs::directory_iterator(fs::path(VOXC_FIXTURES_DIR) / ".." / ".." / ".." / "tests" / "fixtures" / "基本库"))
        if (e.path().extension() == ".vx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    SourceList out;
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.push_back(project.write("基本库/" + f.filename().string(), text));
    }
    out.insert(out.end(), sources.begin(), sources.end());
    return out;
}

inline std::shared_ptr<IDEServiceImpl> ideService(bool ideMode = true,
                                                  TargetPlatform platform = TargetPlatform::UNDEFINED) {
    auto options = std::make_shared<Options>();
    options->ideMode = ideMode;
    options->platform = platform;
    return std::make_shared<IDEServiceImpl>(Context::create(options));
}

inline LintResult lintFile(IDEService& service, const Uri& uri) {
    LintResult r;
    service.lintFile(uri, r);
    return r;
}

inline LintResult lintAll(IDEService& service) {
    LintResult r;
    service.lintAll(r);
    return r;
}

// The byte offset of a position (columns in code points) in the text.
inline size_t offsetOf(const std::vector<size_t>& lineStarts, const std::string& text, const Position& p) {
    size_t at = lineStarts[std::min<size_t>(p.line, lineStarts.size() - 1)];
    for (uint32_t seen = 0; at < text.size() && text[at] != '\n'; ++at) {
        if ((uint8_t(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == p.column) break;
    }
    while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// Applies edits the way the editor does: all against the original text, none overlapping.
inline std::string applyEdits(const std::string& text, std::vector<TextEdit> edits) {
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts.push_back(i + 1);
    std::vector<std::pair<size_t, size_t>> spans;
    for (const auto& e : edits)
        spans.emplace_back(offsetOf(lineStarts, text, e.range.start), offsetOf(lineStarts, text, e.range.end));
    std::vector<size_t> order(edits.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].first > spans[b].first; });
    std::string out = text;
    size_t limit = std::string::npos;
    for (size_t i : order) {
        EXPECT_LE(spans[i].second, limit) << "overlapping edits";
        limit = spans[i].first;
        out.replace(spans[i].first, spans[i].second - spans[i].first, edits[i].newText);
    }
    return out;
}

}  // namespace voxc::test
