/*
 * Turns source texts held in memory into attributed trees that a test can inspect. A call to
 * compileProject builds a fresh context, feeds the library and then the project's files through
 * the parser, enters the symbols of the whole set together and attributes them; compileText wraps
 * it for a single text. The Compiled result keeps the context, so later component lookups reach
 * the same run, together with the diagnostics handler and the project's own units.
 */
#pragma once
// Compiling small projects against the standard library fixture through parse, enter and
// attribution, with every diagnostic collected.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "attr/attributor.h"
#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "enter/enter.h"
#include "parse/parser.h"
#include "tree/tree_table.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"
#include "util/source_manager.h"
#include "test_paths.h"

namespace voxc::attrtest {

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened yields an empty
// string.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::filesystem::path stdlibDir() {
    return std::filesystem::path(VOXC_FIXTURES_DIR) / ".." / ".." / ".." / "tests" / "fixtures" / "基本库";
}

struct FileText {
    std::string uri;
    std::string text;
};

// The standard library's files, sorted by name.
inline const std::vector<FileText>& stdlibFiles() {
    // Read once per test process and shared by later compilations; the sort removes the
    // unspecified order of the directory iterator.
    static const std::vector<FileText> files = [] {
        std::vector<FileText> out;
        for (auto& e : std::filesystem::directory_iterator(stdlibDir()))
            if (e.path().extension() == ".vx")
                out.push_back({"file:///基本库/" + e.path().filename().string(), readText(e.path())});
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.uri < b.uri; });
        return out;
    }();
    return files;
}

struct Compiled {
    ContextPtr context;
    std::shared_ptr<MockingDiagnosticHandler> diagnostics = std::make_shared<MockingDiagnosticHandler>();
    std::vector<std::shared_ptr<CompilationUnitTree>> units;  // the project's, without the library

    // Diagnostics of the project's own files.
    std::vector<Diagnostic> own() const {
        // Library files are told apart by their URI, not by how they were passed in, so a library
        // file given as a project file is left out too.
        std::vector<Diagnostic> out;
        for (auto& d : diagnostics->diagnostics)
            if (d.uri.toString().find("/基本库/") == std::string::npos) out.push_back(d);
        return out;
    }
    // Lines and columns are printed as the ranges hold them, counted from 0.
    std::string listing(const std::vector<Diagnostic>& list) const {
        std::string s;
        for (auto& d : list)
            s += d.uri.toString() + ":" + std::to_string(d.range.start.line) + ":" +
                 std::to_string(d.range.start.column) + "-" + std::to_string(d.range.end.line) + ":" +
                 std::to_string(d.range.end.column) + " " + d.key + " " + d.message + "\n";
        return s;
    }
};

using OptionsSetter = void (*)(Options&);
// Runs on the set-up context before anything is parsed (to register components of its own).
using ContextSetter = void (*)(const ContextPtr&);

// Parses the library (unless `withLibrary` is false) and the files, enters and attributes them all.
inline Compiled compileProject(const std::vector<FileText>& files, OptionsSetter configure = nullptr,
                               bool withLibrary = true, ContextSetter prepare = nullptr) {
    Compiled out;
    auto options = std::make_shared<Options>();
    if (configure) configure(*options);
    out.context = Context::create(options);
    setUpContext(out.context);
    if (prepare) prepare(out.context);
    // Installed before the first parse, so that syntax errors are collected too.
    Messages::instance(out.context)->setHandler(out.diagnostics);
    auto trees = TreeTable::instance(out.context);
    std::vector<std::shared_ptr<CompilationUnitTree>> all;
    auto add = [&](const FileText& f, bool own) {
        auto source = defineSource(f.uri, f.text);
        SourceManager::instance(out.context)->addSources({source});
        auto unit = SourceParser(out.context, source).parseCompilationUnit();
        CompilationUnitMerger::instance(out.context)->merge(unit);
        trees->putUnit(source, unit);
        all.push_back(unit);
        if (own) out.units.push_back(unit);
    };
    if (withLibrary)
        for (auto& f : stdlibFiles()) add(f, false);
    for (auto& f : files) add(f, true);
    // Entering waits until the whole set is parsed, so files may refer to each other in either
    // direction.
    Enter::instance(out.context)->enterSymbols(all);
    // After a fatal error the trees stay unattributed, so types and symbols may be unset.
    if (!Messages::instance(out.context)->hasFatalError()) Attributor::instance(out.context)->attribute(all);
    return out;
}

inline Compiled compileText(const std::string& text, OptionsSetter configure = nullptr) {
    return compileProject({{"file:///测试/程序.vx", text}}, configure);
}

}  // namespace voxc::attrtest
