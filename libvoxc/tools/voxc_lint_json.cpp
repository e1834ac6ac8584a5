// Test tool: compiles files with the IDE service and prints the JSON of each file's lint result, so that
// the native build and the WebAssembly module can be compared byte for byte.
//   voxc_lint_json OUT ROOT FILE...   (FILE relative to ROOT; its address is "file:///" + FILE)
// Writes to OUT the result of compileSources ("true" or "false"), then one lintFile(...).toJson() line per
// file, in argument order; the module's trace lines stay on standard output.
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

  auto options = std::make_shared<Options>();
  options->ideMode = true;
  options->logLevel = LogLevel::WARNING;
  auto service = IDEService::create(Context::create(options));

  SourceList sources;
  for (const auto& file : files) {
    std::ifstream in(root + "/" + file, std::ios::binary);
    if (!in) {
      std::cerr << "cannot read " << root << "/" << file << "\n";
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back(defineSource("file:///" + file, text.str()));
  }
  std::string out = service->compileSources(sources) ? "true\n" : "false\n";
  for (const auto& file : files) {
    LintResult result;
    service->lintFile(Uri::fromString("file:///" + file), result);
    out += result.toJson() + "\n";
  }
  std::ofstream json(outPath, std::ios::binary);
  json << out;
  return json ? 0 : 1;
}
