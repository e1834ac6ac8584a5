#pragma once
// The output analysis: from the classes marked for output and the platform's entry class, every symbol
// the program can reach gets the output mark, and each class learns which classes its output needs.
// Later phases touch only marked symbols.
#include <memory>
#include <set>
#include <utility>

#include "code/symbol_table.h"
#include "enter/platform_hooks.h"
#include "util/context.h"

namespace voxc {

class SymbolReferenceAnalyzer : private SymbolVisitor<void, TraceNode&>, private TypeVisitor<void, TraceNode&> {
public:
    // Without platform hooks the base ones (which do nothing) stand in.
    SymbolReferenceAnalyzer(const ContextPtr& context, std::unique_ptr<PlatformReferenceAnalyzer> hooks);

    // Traces the roots: every non-template class already marked for output, then `entry` (may be null).
    void analyze(const SymbolPtr& entry);

private:
    void trace(const SymbolPtr& symbol, TraceNode& from);
    void traceType(const TypePtr& type, TraceNode& from) { TypeVisitor<void, TraceNode&>::visitType(type, from); }
    // The class whose code makes the reference: code inlined from embedded-code methods counts for
    // the class it is inlined into.
    static std::shared_ptr<ClassSymbol> referencingClass(const TraceNode& node);
    // Marks a member for `from`'s referencing class; false when that class already traced it, which
    // also cuts reference cycles through members of several classes.
    bool markMember(const SymbolPtr& member, const TraceNode& from);

    void visitClass(const std::shared_ptr<ClassSymbol>& s, TraceNode& from) override;
    void visitVar(const std::shared_ptr<VarSymbol>& s, TraceNode& from) override;
    void visitMethod(const std::shared_ptr<MethodSymbol>& s, TraceNode& from) override;
    void visitEvent(const std::shared_ptr<EventSymbol>& s, TraceNode& from) override;
    // A variable, method or event handler: marked, its hook run, its owner class traced (not an event
    // handler's), then its type, parameters, references and an event handler's declaration.
    void traceMember(const SymbolPtr& s, const std::vector<SymbolPtr>& references, TraceNode& from);

    void visitClassType(const std::shared_ptr<ClassType>& t, TraceNode& from) override;
    void visitArrayType(const std::shared_ptr<ArrayType>& t, TraceNode& from) override;
    void visitTemplateType(const std::shared_ptr<TemplateType>& t, TraceNode& from) override;

    std::shared_ptr<SymbolTable> symbols_;
    std::unique_ptr<PlatformReferenceAnalyzer> hooks_;
    // (member, referencing class) pairs already traced.
    std::set<std::pair<const Symbol*, const Symbol*>> traced_;
};

}  // namespace voxc
