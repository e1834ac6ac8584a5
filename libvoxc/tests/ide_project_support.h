#pragma once
// A project of the standard library and one source of our own, compiled by a fresh IDE service, and
// cursors placed by text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ide_test_support.h"
#include "test_paths.h"

namespace voxc::test {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::filesystem::path standardLibraryFolder() {
    return std::filesystem::path(VOXC_FIXTURES_DIR) / ".." / ".." / ".." / "tests" / "fixtures" / "基本库";
}

// A project of the standard library and one file of our own, compiled by a fresh IDE service.
struct IDEProject {
    TempProject folder;
    std::shared_ptr<IDEServiceImpl> service;
    Uri uri;
    std::string text;

    // `others`: further files of the project (name, text), compiled once and never recompiled here.
    explicit IDEProject(const std::string& source, const std::vector<std::pair<std::string, std::string>>& others = {})
        : IDEProject(ideService(), standardLibraryFolder(), source, others) {}

    // The same with the .vx files of another library folder as the project's 基本库, compiled by `ide`.
    IDEProject(std::shared_ptr<IDEServiceImpl> ide, const std::filesystem::path& library, const std::string& source,
               const std::vector<std::pair<std::string, std::string>>& others = {})
        : service(std::move(ide)), text(source) {
        SourceList sources;
        for (const auto& entry : std::filesystem::directory_iterator(library))
            if (entry.path().extension() == ".vx")
                sources.push_back(folder.write("基本库/" + entry.path().filename().string(), readText(entry.path())));
        for (const auto& [name, content] : others) sources.push_back(folder.write(name, content));
        sources.push_back(folder.write("程序.vx", source));
        uri = folder.uri("程序.vx");
        service->compileSources(sources);
    }

    Position positionOf(size_t offset) const {
        Position p;
        for (size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n') ++p.line, p.column = 0;
            else if ((uint8_t(text[i]) & 0xC0) != 0x80) ++p.column;
        }
        return p;
    }

    // The cursor at the start of the first occurrence of `marker`.
    CursorParams at(const std::string& marker) const {
        size_t offset = text.find(marker);
        EXPECT_NE(offset, std::string::npos) << marker;
        CursorParams params;
        params.uri = uri;
        params.position = positionOf(offset);
        return params;
    }

    size_t diagnosticsOf(const std::string& source) {
        service->didChangeSource(uri, source);
        return lintFile(*service, uri).diagnostics.size();
    }
};

}  // namespace voxc::test
