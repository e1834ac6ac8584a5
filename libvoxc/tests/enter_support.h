/*
 * Sets up a compiler context for tests and runs source texts through parsing and entering, without
 * the later phases. newProject creates the context and connects a collecting diagnostic handler;
 * compile then parses the files, stores their units in the tree table and lets Enter build the
 * symbols from there. Tests afterwards read symbols and diagnostics from the Project. Sources are
 * held in memory as URI and text, so a test can alter or drop library files before compiling.
 */
#pragma once
// Compiling real files through parse and enter in a fresh context, with every diagnostic collected.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "code/symbol_table.h"
#include "compiler/context_setup.h"
#include "diag/messages.h"
#include "enter/enter.h"
#include "parse/parser.h"
#include "tree/tree_table.h"
#include "util/context.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source.h"
#include "test_paths.h"

namespace voxc::test {

namespace fs = std::filesystem;

inline fs::path stdlibDir() {
    return fs::path(VOXC_FIXTURES_DIR) / ".." / ".." / ".." / "tests" / "fixtures" / "基本库";
}
inline fs::path enterFixture(const std::string& name) { return fs::path(VOXC_FIXTURES_DIR) / "enter" / name; }

// A file that cannot be opened gives an empty string rather than an error, so a mistyped name
// compiles as an empty source.
inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct SourceFile {
    std::string uri, text;
};

// Every .vx file of the standard library, as the page hands them over ("file:///基本库/NAME").
inline std::vector<SourceFile> stdlibFiles() {
    std::vector<fs::path> paths;
    for (const auto& e : fs::recursive_directory_iterator(stdlibDir()))
        if (e.path().extension() == ".vx") paths.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the order of compilation, and with it
    // that of the diagnostics, the same on each run.
    std::sort(paths.begin(), paths.end());
    std::vector<SourceFile> out;
    for (auto& p : paths) out.push_back({"file:///基本库/" + p.filename().string(), readText(p)});
    return out;
}

// The /src/ prefix is what tells a fixture's diagnostics from those of the library.
inline SourceFile fixture(const std::string& name) { return {"file:///src/" + name, readText(enterFixture(name))}; }

// The handler is shared with the context's Messages, so a test can read or clear the collected
// diagnostics here, and returning the Project by value keeps that link.
struct Project {
    ContextPtr context;
    std::shared_ptr<MockingDiagnosticHandler> diagnostics = std::make_shared<MockingDiagnosticHandler>();
    std::vector<std::shared_ptr<CompilationUnitTree>> units;

    std::shared_ptr<SymbolTable> symbols() const { return SymbolTable::instance(context); }
    std::shared_ptr<NameTable> names() const { return NameTable::instance(context); }
    NamePtr name(const std::string& text) const { return names()->intern(text); }
    std::shared_ptr<ClassSymbol> cls(const std::string& fullName) const {
        return symbols()->findClassByFullName(fullName);
    }
    // Parses the files and stores their units, replacing earlier units of the same sources.
    void parse(const std::vector<SourceFile>& files) {
        units.clear();
        for (auto& f : files) {
            auto source = defineSource(f.uri, f.text);
            auto unit = SourceParser(context, source).parseCompilationUnit();
            // enterSymbols takes no units as arguments; it works on those stored here.
            TreeTable::instance(context)->putUnit(source, unit);
            units.push_back(unit);
        }
    }
    // Parse and enter, the way the pipeline runs the two phases.
    void compile(const std::vector<SourceFile>& files) {
        Messages::instance(context)->beginCompilation();
        parse(files);
        Enter::instance(context)->enterSymbols();
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (auto& d : diagnostics->diagnostics) out.push_back(d.key);
        return out;
    }
};

inline Project newProject(const std::function<void(Options&)>& configure = {}) {
    Project p;
    auto options = std::make_shared<Options>();
    // The options are configured before the context exists, so the set-up already sees them.
    if (configure) configure(*options);
    p.context = Context::create(options);
    setUpContext(p.context);
    Messages::instance(p.context)->setHandler(p.diagnostics);
    return p;
}

// The standard library followed by `files`.
inline std::vector<SourceFile> withStdlib(std::vector<SourceFile> files) {
    auto all = stdlibFiles();
    all.insert(all.end(), files.begin(), files.end());
    return all;
}

}  // namespace voxc::test
