// Positions, ranges and diagnostics as copied values, and the list of diagnostics.
#include <emscripten/bind.h>

#include "bind/lists.h"
#include "diag/diagnostic.h"
#include "util/options.h"
#include "util/position.h"

using namespace emscripten;

namespace voxc::bind {
namespace {

// A diagnostic's level is a LogLevel, or the module's fatal level (bound as LogLevel.FATAL).
LogLevel levelOf(const Diagnostic& diagnostic) { return LogLevel(diagnostic.level); }
void setLevel(Diagnostic& diagnostic, LogLevel level) { diagnostic.level = int32_t(level); }

}  // namespace
}  // namespace voxc::bind

EMSCRIPTEN_BINDINGS(voxc_diagnostics) {
    using namespace voxc;
    using namespace voxc::bind;

    class_<Position>("Position")
        .constructor<>()
        .property("line", &Position::line)
        .property("column", &Position::column)
        .property("index", &Position::index);
    class_<Range>("Range").constructor<>().property("start", &Range::start).property("end", &Range::end);

    class_<Diagnostic>("Diagnostic")
        .property("uri", &Diagnostic::uri)
        .property("range", &Diagnostic::range)
        .property("key", &Diagnostic::key)
        .property("message", &Diagnostic::message)
        .property("level", &levelOf, &setLevel);
    bindList<Diagnostic>("DiagnosticList");  // equal by uri, range, key and level, not message
}
