#pragma once
// compileFiles of the bound compilers: a script array of paths becomes file sources.
#include <emscripten/val.h>

#include <cstdio>
#include <memory>
#include <string>

#include "compiler/compiler.h"

namespace voxc::bind {

inline bool compileFiles(Compiler& compiler, const emscripten::val& files) {
  SourceList sources;
  const unsigned count = files["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) {
    std::string path = files[i].as<std::string>();
    std::printf("添加源文件: %s\n", path.c_str());
    sources.push_back(std::make_shared<FileSource>(std::move(path)));
  }
  std::fflush(stdout);
  return compiler.compileSources(sources);
}

}  // namespace voxc::bind
