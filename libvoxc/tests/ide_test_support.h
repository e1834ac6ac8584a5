#pragma once
// A project of real .vx files in a fresh temp folder, and an IDE service over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

inline std::shared_ptr<IDEServiceImpl> ideService(bool ideMode = true) {
    auto options = std::make_shared<Options>();
    options->ideMode = ideMode;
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

}  // namespace voxc::test
