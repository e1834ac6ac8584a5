/*
 * Gives class trees members and code that are not in the source, placed at the class's own
 * position. appendMethod keeps the tree and the class's scope in step, and ownCreatedMethod uses
 * it when the class has no created method or handler of its own. classCode only builds its
 * statement; the caller has to put it into a body.
 */
#include "backend/added_members.h"

#include "code/scope.h"
#include "code/super_chain.h"

namespace voxc {

namespace {
Origin originOf(const Tree& t) { return {t.source, t.range()}; }
}  // namespace

std::shared_ptr<MethodTree> appendMethod(TreeMaker& maker, const std::shared_ptr<ClassTree>& cls,
                                         const std::string& name, const TypePtr& returnType,
                                         std::vector<std::shared_ptr<VariableTree>> parameters,
                                         const std::string& outputName) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    auto made = maker.makeMethod(name, returnType, std::move(parameters), 0, symbol, originOf(*cls));
    // An empty output name leaves the one the maker gave the method.
    if (!outputName.empty()) made->symbol->outputName = outputName;
    made->symbol->forceOutput = true;
    // The scope entry makes the method visible to lookups by name, the tree entry to walks over
    // the members. A class without a symbol or scope gets only the tree entry.
    if (symbol && symbol->members) symbol->members->add(made->symbol);
    cls->members.push_back(made);
    return made;
}

std::shared_ptr<MethodTree> ownCreatedMethod(TreeMaker& maker, const NameTable& names,
                                             const std::shared_ptr<ClassTree>& cls) {
    for (const auto& m : cls->members) {
        // A method of that name, or the handler that event lowering made a method under the event's name.
        if (auto method = treeAs<MethodTree>(m); method && method->name && method->name->name == names.created)
            return method;
        auto handler = treeAs<EventTree>(m);
        auto event = handler ? std::dynamic_pointer_cast<EventSymbol>(handler->symbol) : nullptr;
        auto declaration = event ? event->eventDeclaration : nullptr;
        auto source = handler ? treeAs<IdentifierTree>(handler->target) : nullptr;
        // The handler counts only if it has no target or its target is the name in thisName; a
        // handler for the same event on another object is passed over.
        if (declaration && declaration->name == names.created && declaration->hasFlag(FLAG_VIRTUAL_EVENT) &&
            (!handler->target || (source && source->name == names.thisName))) {
            // It overrides the declaration, so code that calls it by name calls it by the declaration's name.
            handler->symbol->outputName = declaration->outputName;
            return handler;
        }
    }
    // It overrides the library's created method, so it takes that method's name in the output.
    auto overridden = findCommonMethod(symbolAs<ClassSymbol>(cls->symbol), names.created);
    // The new method has no return type and no parameters. If no method to override is found, it
    // keeps the maker's output name.
    return appendMethod(maker, cls, names.created->getString(), nullptr, {}, overridden ? overridden->outputName : "");
}

std::shared_ptr<CodeStatementTree> classCode(const ClassTree& cls,
                                             std::vector<std::pair<int32_t, std::vector<ExprPtr>>> lines) {
    auto code = std::make_shared<CodeStatementTree>();
    code->source = cls.source;
    code->start = cls.start;
    code->end = cls.end;
    // Only two or more lines count as multi-line; one line or none gives 0.
    code->multiLine = lines.size() > 1 ? 1 : 0;
    for (auto& [indent, parts] : lines) {
        auto segment = std::make_shared<CodeSegmentTree>();
        segment->source = cls.source;
        segment->start = cls.start;
        segment->end = cls.end;
        segment->indent = indent;
        // The lines were passed by value and are bound by reference here, so their expressions can
        // be moved into the segment.
        segment->parts = std::move(parts);
        code->segments.push_back(segment);
    }
    return code;
}

}  // namespace voxc
