// Completion latency natively: a project compiled once by the IDE service, then one completion request
// at each given position of one file (each request recompiles that file, as the page's requests do).
//   completion_native ROOT TARGET LINE:COLUMN,… FILE…
// Prints on standard error (standard output carries the module's trace lines): p50 and p95 of the
// completion requests and of lint requests on the same file (its recompilation alone) in milliseconds,
// and the number of items of all completions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/ide_service_impl.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"

namespace {

double percentile(std::vector<double> times, double p) {
    std::sort(times.begin(), times.end());
    size_t i = std::min(times.size() - 1, size_t(p * double(times.size() - 1) + 0.5));
    return times[i];
}

template <class F>
double millis(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace voxc;
    if (argc < 5) {
        std::fprintf(stderr, "usage: completion_native ROOT TARGET LINE:COLUMN,... FILE...\n");
        return 2;
    }
    const std::string root = argv[1], target = argv[2];
    std::vector<Position> positions;
    std::istringstream list(argv[3]);
    for (std::string item; std::getline(list, item, ',');) {
        Position p;
        std::sscanf(item.c_str(), "%u:%u", &p.line, &p.column);
        positions.push_back(p);
    }

    auto options = std::make_shared<Options>();
    options->ideMode = true;
    options->logLevel = LogLevel::WARNING;
    IDEServiceImpl service(Context::create(options));
    SourceList sources;
    SourcePtr targetSource;
    for (int i = 4; i < argc; ++i) {
        std::ifstream in(root + "/" + argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        sources.push_back(defineSource(std::string("file:///") + argv[i], text.str()));
        if (target == argv[i]) targetSource = sources.back();
    }
    if (!targetSource) {
        std::fprintf(stderr, "completion_native: %s is not among the files\n", target.c_str());
        return 2;
    }
    service.compileSources(sources);

    std::vector<double> completion, recompile;
    size_t items = 0;
    for (const Position& p : positions) {
        CompletionParams params;
        params.uri = targetSource->getUri();
        params.position = p;
        CompletionResult result;
        completion.push_back(millis([&] { service.complete(params, result); }));
        items += result.items.size();
        LintResult lint;
        recompile.push_back(millis([&] { service.lintFile(params.uri, lint); }));
    }
    std::fprintf(stderr, "%.3f %.3f %.3f %.3f %zu\n", percentile(completion, 0.5), percentile(completion, 0.95),
                 percentile(recompile, 0.5), percentile(recompile, 0.95), items);
    return 0;
}
