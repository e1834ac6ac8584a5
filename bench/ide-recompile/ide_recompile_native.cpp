// Single-file recompilation in the IDE service natively: the project is compiled once, then the big
// file gets a one-character edit followed by a lint of that file, again and again.
//   ide_recompile_native WARMUPS ROUNDS LINE COLUMN MODE ROOT BIGFILE FILE...
// MODE "replace": the edit replaces the character at (LINE, COLUMN) of BIGFILE by "1" and "0" in turn;
// "type": it types a "1" before that character and deletes it again in turn. WARMUPS edits untimed,
// then ROUNDS timed. Prints, on
// standard error (standard output carries the module's trace lines): p50 and p95 of one edit plus
// recompilation in milliseconds, the full compile's time, and the diagnostics of the last lint.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/ide_service_impl.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace voxc;
    if (argc < 9) {
        std::fprintf(stderr, "usage: ide_recompile_native WARMUPS ROUNDS LINE COLUMN MODE ROOT BIGFILE FILE...\n");
        return 2;
    }
    const int warmups = std::max(0, std::atoi(argv[1])), rounds = std::max(1, std::atoi(argv[2]));
    const uint32_t line = uint32_t(std::atoi(argv[3])), column = uint32_t(std::atoi(argv[4]));
    const bool typing = std::string(argv[5]) == "type";
    const std::string root = argv[6];
    auto options = std::make_shared<Options>();
    options->ideMode = true;
    options->logLevel = LogLevel::WARNING;
    IDEServiceImpl service(Context::create(options));
    SourceList sources;
    for (int i = 7; i < argc; ++i) sources.push_back(std::make_shared<FileSource>(root + "/" + argv[i]));
    const Uri big = sources.front()->getUri();

    auto start = std::chrono::steady_clock::now();
    service.compileSources(sources);
    double compileMs = msSince(start);

    std::vector<double> times;
    size_t diagnostics = 0;
    for (int i = 0; i < warmups + rounds; ++i) {
        start = std::chrono::steady_clock::now();
        TextChange change = !typing ? TextChange{Range{{line, column, 0}, {line, column + 1, 0}}, i % 2 ? "0" : "1"}
                            : i % 2 ? TextChange{Range{{line, column, 0}, {line, column + 1, 0}}, ""}
                                    : TextChange{Range{{line, column, 0}, {line, column, 0}}, "1"};
        service.didChangeSourceIncremental(big, change);
        LintResult result;
        service.lintFile(big, result);
        if (i >= warmups) times.push_back(msSince(start));
        diagnostics = result.diagnostics.size();
    }
    std::fprintf(stderr, "%.3f %.3f %.1f %zu\n", percentile(times, 0.5), percentile(times, 0.95), compileMs,
                 diagnostics);
    return 0;
}
