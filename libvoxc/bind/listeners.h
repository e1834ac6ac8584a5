#pragma once
// Adapters that let script objects serve as the module's diagnostic handler and task listener. Only the
// object's own properties count (a member inherited from a prototype is absent); the adapter keeps the
// functions it found for as long as it lives and calls them with the object as `this`.
#include <emscripten/val.h>

#include "compiler/task_listener.h"
#include "diag/diagnostic_handler.h"

namespace voxc::bind {

// The member `name` of `object` when it is an own property, else undefined.
emscripten::val ownMember(const emscripten::val& object, const char* name);

class JsDiagnosticHandler : public DiagnosticHandler {
public:
    explicit JsDiagnosticHandler(emscripten::val object);
    // Hands the script a fresh copy of the diagnostic, released when the call returns (a script keeps a clone);
    // a missing member is skipped.
    void report(const Diagnostic& diagnostic) override;

private:
    emscripten::val object_, report_;
};

// Calls onTaskBegin / onTaskEnd with the TaskKind's number; a missing member is skipped.
class JsTaskListener : public TaskListener {
public:
    explicit JsTaskListener(emscripten::val object);
    void onTaskBegin(TaskKind kind) override;
    void onTaskEnd(TaskKind kind) override;

private:
    emscripten::val object_, begin_, end_;
};

}  // namespace voxc::bind
