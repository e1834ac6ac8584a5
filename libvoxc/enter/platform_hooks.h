#pragma once
// The hook objects a platform strategy makes for the phases. Every base hook does nothing, so a platform
// without hooks of its own checks programs and writes nothing. A hook lives for one phase: the enter hook
// for its one call, the attribution hook for one attribution visitor, the reference hook for one output
// analysis, the lowering hook for one lowering run, the code generator for one output run.
#include <memory>
#include <optional>
#include <vector>

#include "code/symbol.h"
#include "enter/env_node.h"
#include "enter/target_output.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc {

// Runs once at the end of the enter phase, after the standard library has been checked.
class PlatformEnter {
public:
    explicit PlatformEnter(ContextPtr context) : context_(std::move(context)) {}
    virtual ~PlatformEnter() = default;
    virtual void enterPlatform() {}

protected:
    ContextPtr context_;
};

// Sees every variable declaration (fields, locals and parameters) once its own attribution is done.
class PlatformAttributor {
public:
    explicit PlatformAttributor(ContextPtr context) : context_(std::move(context)) {}
    virtual ~PlatformAttributor() = default;
    virtual void attributeVariable(const std::shared_ptr<VariableTree>&, const EnvNode&) {}

protected:
    ContextPtr context_;
};

// One step of the output analysis's trace: the symbol reached, the class whose code refers to it, and
// the step that led here (none for a root).
struct TraceNode {
    SymbolPtr symbol;
    std::shared_ptr<ClassSymbol> referencingClass;
    const TraceNode* parent = nullptr;
};

// The symbol whose class takes over what a traced member brings along (imports, page or manifest
// settings): the member itself, or for an embedded-code member, whose code is inlined where it is used,
// the nearest symbol up the trace that is no embedded code. Empty when the trace ends first.
inline SymbolPtr codeReceiver(const SymbolPtr& member, const TraceNode& trace) {
    if (!member || !member->hasFlag(FLAG_PLATFORM_CODE)) return member;
    for (const TraceNode* step = &trace; step; step = step->parent)
        if (step->symbol && !step->symbol->hasFlag(FLAG_PLATFORM_CODE)) return step->symbol;
    return nullptr;
}

// Called by the output analysis for every symbol it marks for output, once per referencing class, with
// the trace that reached it (one operation per symbol kind).
class PlatformReferenceAnalyzer : public SymbolVisitor<void, TraceNode&> {};

// What the lowering of one construct passes down: where it stands and what it wants inserted.
struct LowerNode {
    // Members to append to the class being lowered (the class-level node's own list).
    std::vector<StmtPtr> classPending;
    // Statements to insert before the statement being lowered; none at class level.
    std::optional<std::vector<StmtPtr>> statementPending;
    std::shared_ptr<ClassTree> classTree;
    std::shared_ptr<MethodTree> methodTree;  // the method or event handler being lowered
    TreePtr enclosing;                       // the tree around the current one
    LowerNode* parent = nullptr;
    bool calleePosition = false;  // set while the callee of an invocation is lowered
};

// The platform's part in lowering. All hooks but lowerTypeCast may edit their tree in place.
class PlatformLower {
public:
    virtual ~PlatformLower() = default;
    virtual void beforeClass(const std::shared_ptr<ClassTree>&) {}
    virtual void afterClass(const std::shared_ptr<ClassTree>&) {}
    virtual void lowerVariable(const std::shared_ptr<VariableTree>&, LowerNode&) {}
    virtual void lowerNewClass(const std::shared_ptr<NewClassTree>&, LowerNode&) {}
    virtual void lowerMethodInvoke(const std::shared_ptr<MethodInvokeTree>&, LowerNode&) {}
    virtual void lowerAssign(const std::shared_ptr<AssignTree>&, LowerNode&) {}
    // The expression that replaces the cast.
    virtual ExprPtr lowerTypeCast(const std::shared_ptr<TypeCastTree>& cast, LowerNode&) { return cast; }
    virtual void lowerReturn(const std::shared_ptr<ReturnTree>&, LowerNode&) {}

    // Trees the hooks want lowered after the current class: a class is lowered as a class and attached,
    // any other tree is lowered and dropped.
    std::vector<TreePtr> pending;
};

// Writes the target's code, one class tree at a time, into the paths of the target output.
class PlatformCodeGenerator {
public:
    explicit PlatformCodeGenerator(std::shared_ptr<TargetOutput> output) : output_(std::move(output)) {}
    virtual ~PlatformCodeGenerator() = default;
    virtual void generateClass(const std::shared_ptr<ClassTree>&) {}
    // Called once after the last class: project files, tables and other whole-build output.
    virtual void finishOutput() {}

protected:
    std::shared_ptr<TargetOutput> output_;
};

}  // namespace voxc
