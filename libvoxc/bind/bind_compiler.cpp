// The source compiler with its script listeners and diagnostic handler.
#include <emscripten/bind.h>

#include <memory>
#include <stdexcept>

#include "bind/compile_files.h"
#include "bind/listeners.h"
#include "bind/script_error.h"
#include "compiler/source_compiler.h"

using namespace emscripten;

namespace voxc::bind {
namespace {

// The null check comes before the handle is moved into SourceCompiler, so a script that passes
// null gets an invalid_argument error and no compiler is built.
std::shared_ptr<Compiler> makeCompiler(ContextPtr context) {
    if (!context) throw std::invalid_argument("null is not a valid Context");
    return std::make_shared<SourceCompiler>(std::move(context));
}
// Each call adds one more adapter.
void setTaskListener(Compiler& compiler, val listener) {
    compiler.addTaskListener(std::make_shared<JsTaskListener>(std::move(listener)));
}
// The script's object is moved into an adapter held by shared_ptr, so the compiler receives a C++
// handler and no raw script value.
void setDiagnosticHandler(Compiler& compiler, val handler) {
    compiler.setDiagnosticHandler(std::make_shared<JsDiagnosticHandler>(std::move(handler)));
}
bool compileSources(Compiler& compiler, const SourceList& sources) { return compiler.compileSources(sources); }

}  // namespace
}  // namespace voxc::bind

// The block runs while the module starts up. Embind links types by their registration, so Context
// and SourceList may be registered in another block.
EMSCRIPTEN_BINDINGS(voxc_compiler) {
    using namespace voxc;
    using namespace voxc::bind;

    enum_<TaskKind>("TaskKind")
        .value("PARSE", TaskKind::PARSE)
        .value("ENTER", TaskKind::ENTER)
        .value("ATTRIBUTE", TaskKind::ATTRIBUTE)
        .value("LOWER", TaskKind::LOWER)
        .value("FINAL", TaskKind::FINAL);

    // The script class is the base type Compiler, though its constructor builds a SourceCompiler.
    class_<Compiler>("Compiler")
        .smart_ptr_constructor("Compiler", guard<&makeCompiler>)
        .function("setTaskListener", guard<&setTaskListener>)
        .function("setDiagnosticHandler", guard<&setDiagnosticHandler>)
        .function("compileFiles", guard<&compileFiles>)
        .function("compileSources", guard<&bind::compileSources>);
}
