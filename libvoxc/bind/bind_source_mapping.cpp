// The line-map reader of generated output.
#include <emscripten/bind.h>

#include <memory>

#include "backend/source_mapping.h"
#include "bind/script_error.h"

using namespace emscripten;

namespace voxc::bind {
namespace {

// A free function, since `guard` wraps a function pointer and a constructor has none. If the
// SourceMapping constructor throws, the error is left pending and an empty pointer comes back.
std::shared_ptr<SourceMapping> makeSourceMapping(std::string path) { return std::make_shared<SourceMapping>(path); }

}  // namespace
}  // namespace voxc::bind

EMSCRIPTEN_BINDINGS(voxc_source_mapping) {
    using namespace voxc;
    using namespace voxc::bind;

    class_<SourceLine>("SourceLine")
        .constructor<>()
        .property("path", &SourceLine::path)
        .property("line", &SourceLine::line);
    // Script handles own the mapping through the shared_ptr that the factory returns.
    class_<SourceMapping>("SourceMapping")
        .smart_ptr_constructor("SourceMapping", guard<&makeSourceMapping>)
        .function("getOriginalName", guard<&SourceMapping::getOriginalName>)
        .function("getSourceLine", guard<&SourceMapping::getSourceLine>);
}
