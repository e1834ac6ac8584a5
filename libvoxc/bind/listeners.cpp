/*
 * Looks up a script object's callbacks once, when an adapter is constructed, and later forwards
 * diagnostics and task events to those it found. A callback added to the object afterwards is not
 * picked up.
 */
#include "bind/listeners.h"

#include <utility>

using emscripten::val;

namespace voxc::bind {

val ownMember(const val& object, const char* name) {
    // Null has to be ruled out here: its typeof is "object", so the type test below would let it
    // through to hasOwnProperty.
    if (object.isNull() || object.isUndefined()) return val::undefined();
    std::string type = object.typeOf().as<std::string>();
    if (type != "object" && type != "function") return val::undefined();
    if (!object.hasOwnProperty(name)) return val::undefined();
    return object[name];
}

// object_ is declared before report_, so it already holds the moved value when ownMember reads it.
JsDiagnosticHandler::JsDiagnosticHandler(val object)
    : object_(std::move(object)), report_(ownMember(object_, "report")) {}

void JsDiagnosticHandler::report(const Diagnostic& diagnostic) {
    if (report_.isUndefined()) return;
    report_.call<void>("call", object_, diagnostic);
}

JsTaskListener::JsTaskListener(val object)
    : object_(std::move(object)), begin_(ownMember(object_, "onTaskBegin")), end_(ownMember(object_, "onTaskEnd")) {}

void JsTaskListener::onTaskBegin(TaskKind kind) {
    if (!begin_.isUndefined()) begin_.call<void>("call", object_, int32_t(kind));
}

void JsTaskListener::onTaskEnd(TaskKind kind) {
    if (!end_.isUndefined()) end_.call<void>("call", object_, int32_t(kind));
}

}  // namespace voxc::bind
