// One full check of a project natively: in a fresh context in IDE mode, every file is parsed, then all
// are entered and attributed.
//   check_native RUNS ROOT FILE...
// Prints, on standard error (standard output carries the module's trace lines): the median time of a
// check in milliseconds, the number of diagnostics, and the peak resident memory in KiB.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "attr/attributor.h"
#include "compiler/context_setup.h"
#include "diag/diagnostic_handler.h"
#include "diag/messages.h"
#include "enter/enter.h"
#include "parse/parser.h"
#include "tree/tree_table.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace {

size_t check(const std::vector<std::pair<std::string, std::string>>& files) {
    using namespace voxc;
    auto options = std::make_shared<Options>();
    options->ideMode = true;
    options->logLevel = LogLevel::WARNING;
    auto context = Context::create(options);
    setUpContext(context);
    auto sink = std::make_shared<MockingDiagnosticHandler>();
    Messages::instance(context)->setHandler(sink);
    std::vector<std::shared_ptr<CompilationUnitTree>> units;
    for (const auto& [path, text] : files) {
        auto source = defineSource("file:///" + path, text);
        SourceManager::instance(context)->addSources({source});
        auto unit = SourceParser(context, source).parseCompilationUnit();
        CompilationUnitMerger::instance(context)->merge(unit);
        TreeTable::instance(context)->putUnit(source, unit);
        units.push_back(unit);
    }
    Enter::instance(context)->enterSymbols(units);
    if (!Messages::instance(context)->hasFatalError()) Attributor::instance(context)->attribute(units);
    // CHECK_LIST=1 lists the findings of the project's own files (the library's are left out).
    if (std::getenv("CHECK_LIST"))
        for (auto& d : sink->diagnostics)
            if (d.uri.toString().find("/基本库/") == std::string::npos)
                std::fprintf(stderr, "%s\n", StdOutDiagnosticHandler::line(d).c_str());
    return sink->diagnostics.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: check_native RUNS ROOT FILE...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string root = argv[2];
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(root + "/" + argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.emplace_back(argv[i], text.str());
    }
    size_t diagnostics = 0;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        diagnostics = check(files);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "%.3f %zu %ld\n", times[times.size() / 2], diagnostics, usage.ru_maxrss);
    return 0;
}
