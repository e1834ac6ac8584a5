// Test tool: compiles files with the IDE service and prints the JSON of each file's lint result, so that
// the native build and the WebAssembly module can be compared byte for byte.
//   voxc_lint_json OUT ROOT FILE...   (FILE relative to ROOT; its address is "file:///" + FILE)
// Files under "基本库/" are the standard library. Every other file is compiled by a fresh service together
// with the library, and OUT gets, per file in argument order, the result of compileSources ("true" or
// "false") and the file's lintFile(...).toJson(), one line each; the module's trace lines stay on standard
// output.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/ide_service.h"
#include "util/options.h"

int main(int argc, char** argv) {
    using namespace voxc;
    if (argc < 3) {
        std::cerr << "usage: voxc_lint_json OUT ROOT FILE...\n";
        return 2;
    }
    const std::string outPath = argv[1], root = argv[2];
    std::vector<std::string> files(argv + 3, argv + argc);

    SourceList library;
    std::vector<std::pair<std::string, SourcePtr>> projectFiles;
    for (const auto& file : files) {
        std::ifstream in(root + "/" + file, std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << root << "/" << file << "\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto source = defineSource("file:///" + file, text.str());
        if (file.rfind("基本库/", 0) == 0) library.push_back(source);
        else projectFiles.emplace_back(file, source);
    }
    std::string out;
    for (const auto& [file, source] : projectFiles) {
        auto options = std::make_shared<Options>();
        options->ideMode = true;
        options->logLevel = LogLevel::WARNING;
        auto service = IDEService::create(Context::create(options));
        SourceList sources = library;
        sources.push_back(source);
        out += service->compileSources(sources) ? "true\n" : "false\n";
        LintResult result;
        service->lintFile(Uri::fromString("file:///" + file), result);
        out += result.toJson() + "\n";
    }
    std::ofstream json(outPath, std::ios::binary);
    json << out;
    return json ? 0 : 1;
}
