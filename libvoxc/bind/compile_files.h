#pragma once
// compileFiles of the bound compilers: a script array of paths becomes file sources.
#include <emscripten/val.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace voxc::bind {

// Anything but an array of texts is refused before a path is printed or a source made.
inline bool compileFiles(Compiler& compiler, const emscripten::val& files) {
    if (!emscripten::val::global("Array").call<bool>("isArray", files))
        throw std::invalid_argument("compileFiles takes an array of path strings");
    const unsigned count = files["length"].as<unsigned>();
    std::vector<std::string> paths;
    paths.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        emscripten::val path = files[i];
        if (path.typeOf().as<std::string>() != "string")
            throw std::invalid_argument("compileFiles: element " + std::to_string(i) + " is not a path string");
        paths.push_back(path.as<std::string>());
    }
    SourceList sources;
    for (auto& path : paths) {
        std::printf("添加源文件: %s\n", path.c_str());
        sources.push_back(std::make_shared<FileSource>(std::move(path)));
    }
    std::fflush(stdout);
    return compiler.compileSources(sources);
}

}  // namespace voxc::bind
