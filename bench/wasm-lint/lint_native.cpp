// One lint pass over a corpus, natively: a fresh IDE service compiles every file, then lints each one.
//   wasm_lint_native RUNS WARMUPS ROOT FILE...
// Prints the median time of RUNS passes in milliseconds, after WARMUPS passes, and the size of the lint
// JSON of a pass, on standard error (the module's trace lines go to standard output).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/ide_service.h"
#include "util/options.h"

namespace {

size_t lintPass(const std::vector<std::pair<std::string, std::string>>& files) {
    using namespace voxc;
    auto options = std::make_shared<Options>();
    options->ideMode = true;
    options->logLevel = LogLevel::WARNING;
    auto service = IDEService::create(Context::create(options));
    SourceList sources;
    for (const auto& [path, text] : files) sources.push_back(defineSource("file:///" + path, text));
    service->compileSources(sources);
    size_t count = 0;
    for (const auto& [path, text] : files) {
        LintResult result;
        service->lintFile(Uri::fromString("file:///" + path), result);
        count += result.toJson().size();
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: wasm_lint_native RUNS WARMUPS ROOT FILE...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const int warmups = std::max(0, std::atoi(argv[2]));
    const std::string root = argv[3];
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 4; i < argc; ++i) {
        std::ifstream in(root + "/" + argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.emplace_back(argv[i], text.str());
    }
    size_t bytes = 0;
    for (int i = 0; i < warmups; ++i) bytes = lintPass(files);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        bytes = lintPass(files);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::fprintf(stderr, "%.3f %zu\n", times[times.size() / 2], bytes);
    return 0;
}
