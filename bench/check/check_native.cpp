// One full check of a project natively: a fresh IDE service parses, enters and attributes every file.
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

#include "diag/diagnostic_handler.h"
#include "ide/ide_service.h"
#include "util/options.h"

namespace {

size_t check(const std::vector<std::pair<std::string, std::string>>& files) {
  using namespace voxc;
  auto options = std::make_shared<Options>();
  options->ideMode = true;
  options->logLevel = LogLevel::WARNING;
  auto service = IDEService::create(Context::create(options));
  auto sink = std::make_shared<MockingDiagnosticHandler>();
  service->setDiagnosticHandler(sink);
  SourceList sources;
  for (const auto& [path, text] : files) sources.push_back(defineSource("file:///" + path, text));
  service->compileSources(sources);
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
