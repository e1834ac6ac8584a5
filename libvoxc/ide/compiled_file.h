#pragma once
// What a provider answers a request from: the request's file, compiled once for it by the service.
// Providers read it and return their answer; none of them compiles anything itself.
#include <memory>
#include <string_view>

#include "ide/document.h"
#include "tree/tree.h"
#include "util/uri.h"

namespace voxc {

struct CompiledFile {
    Uri uri;
    std::shared_ptr<CompilationUnitTree> unit;  // never null
    DocumentPtr document;                       // never null; its text is what the unit was made of
    // The request's name ("IDEHoverProvider::hover", …): the provider's log lines go under it.
    std::string_view request;
};

}  // namespace voxc
