// GCC 12 follows the copier's child walk of every tree kind into each inlined copy and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/platform_code_inline.h"

#include <chrono>

#include "tree/primary_expressions.h"

namespace voxc {

namespace {
// An argument as the code text takes it: an operation, a choice or code of its own in parentheses, so that
// "#this + x" with a receiver "a ? b : c" still adds to the choice's value.
ExprPtr grouped(const ExprPtr& e) {
    // Null stays null, so a call without a receiver is still seen as such by visitCodeRef, and a
    // primary expression comes back as the same node, which keeps needless parentheses out of the
    // code.
    if (!e || isPrimaryExpression(e)) return e;
    // The wrapper takes the range and the type of what it wraps, so code that asks the argument
    // for either gets the same answer as before.
    auto parens = std::make_shared<ParensTree>();
    parens->source = e->source;
    parens->start = e->start;
    parens->end = e->end;
    parens->expression = e;
    parens->type = e->type;
    return parens;
}
}  // namespace

PlatformCodeInline::PlatformCodeInline(const ContextPtr& context)
    : TreeCopier<PlatformCodeNode&>(true), names_(NameTable::instance(context)),
      sources_(SourceManager::instance(context)), options_(Options::instance(context)),
      symbols_(SymbolTable::instance(context)), trees_(TreeApi::instance(context)), maker_(context) {}

// Binds the receiver and the arguments of the call in a PlatformCodeNode, then copies the segments
// of the method's body with it; during that copy visitIdentifier and visitCodeRef do the
// replacing. Both inline methods pass the segment list of their new node, and this appends to it.
bool PlatformCodeInline::copyCode(const std::shared_ptr<MethodInvokeTree>& call, const ExprPtr& receiver,
                                  bool receiverIsFirstArgument,
                                  std::vector<std::shared_ptr<CodeSegmentTree>>& segments) {
    auto method = symbolAs<MethodSymbol>(call->method);
    auto declaration = std::dynamic_pointer_cast<MethodTree>(method ? trees_->declarationOf(method) : nullptr);
    // Nothing has been appended yet at this point, so the caller can drop its half-made node and
    // answer null.
    if (!declaration) return false;
    PlatformCodeNode node;
    node.receiver = grouped(receiver);
    node.source = call->source;
    node.position = call->start;
    // With the receiver in front, the parameters start at the second argument: for a call with
    // arguments (obj, 5) and one parameter, offset is 1 and the parameter gets arguments[1], the
    // 5.
    size_t offset = receiverIsFirstArgument ? 1 : 0;
    // A parameter the call passes nothing for gets no entry, and visitIdentifier then copies its
    // name as it stands.
    for (size_t i = 0; i < method->parameters.size(); ++i)
        if (i + offset < call->arguments.size())
            node.arguments[method->parameters[i].get()] = grouped(call->arguments[i + offset]);
    // Other statements of the body have no code to give; the attribution of embedded-code methods
    // reports them.
    if (declaration->body)
        for (const auto& statement : declaration->body->statements)
            if (auto code = treeAs<CodeStatementTree>(statement))
                for (const auto& segment : code->segments) segments.push_back(copy(segment, node));
    // True also for a method without a body or without embedded code; the result then has no
    // segments but is not null.
    return true;
}

std::shared_ptr<CodeExpressionTree> PlatformCodeInline::inlineExpression(const std::shared_ptr<MethodInvokeTree>& call,
                                                                         const ExprPtr& receiver,
                                                                         bool receiverIsFirstArgument) {
    auto code = placed<CodeExpressionTree>({call->source, call->range()});
    if (!copyCode(call, receiver, receiverIsFirstArgument, code->segments)) return nullptr;
    code->type = call->type;
    return code;
}

std::shared_ptr<CodeStatementTree> PlatformCodeInline::inlineStatement(const std::shared_ptr<MethodInvokeTree>& call,
                                                                       const ExprPtr& receiver,
                                                                       bool receiverIsFirstArgument) {
    auto code = placed<CodeStatementTree>({call->source, call->range()});
    if (!copyCode(call, receiver, receiverIsFirstArgument, code->segments)) return nullptr;
    // Set from the count after copying, since one method may hold several code statements whose
    // segments all land in this one.
    code->multiLine = code->segments.size() > 1 ? 1 : 0;
    return code;
}

TreePtr PlatformCodeInline::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, PlatformCodeNode& node) {
    if (t->symbol) {
        auto it = node.arguments.find(t->symbol.get());
        // The argument node itself is returned, not a copy, so a parameter used twice in the code
        // gives two places that share one tree.
        if (it != node.arguments.end()) return it->second;
    }
    return copyNode(t, node);
}

std::shared_ptr<CodeTextTree> PlatformCodeInline::systemValue(const std::shared_ptr<CodeRefTree>& ref, SourceId source,
                                                              Position position) {
    // A target that is not an identifier, or a word not known here, leaves the error text in
    // place, so the output shows the unresolved reference.
    auto id = treeAs<IdentifierTree>(ref->target);
    NamePtr word = id ? id->name : nullptr;
    std::string text = "<error_ref>";
    if (word == names_->codeLine) {
        text = std::to_string(position.line + 1);
    } else if (word == names_->codeSource) {
        auto s = sources_->sourceOf(source);
        text = "\"" + (s ? s->getName() : std::string()) + "\"";
    } else if (word == names_->codeMainPkg) {
        auto package = symbols_->findPackage(names_->intern(options_->packageName));
        text = package ? package->outputName : "<error_pkg>";
    } else if (word == names_->codeTime) {
        auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        text = std::to_string(now.count()) + "L";
    }
    // Only the value comes from the call site; the new text keeps the range of the reference it
    // replaces.
    return maker_.makeCodeText(text, {ref->source, ref->range()});
}

TreePtr PlatformCodeInline::visitCodeRef(const std::shared_ptr<CodeRefTree>& t, PlatformCodeNode& node) {
    switch (t->refKind) {
        case CodeRefKind::THIS:
            // Without a receiver the reference is copied unchanged by the copyNode below.
            if (node.receiver) return node.receiver;
            break;
        case CodeRefKind::NCLS: {  // a class that stands for a target class is written as that class
            auto cls = t->target ? classOf(t->target->type) : nullptr;
            // The class is found through the type of the target; a class without the property
            // falls through to the plain copy.
            if (cls && cls->hasProperty(names_->referenceClass))
                return maker_.makeCodeText(cls->property(names_->referenceClass), {t->source, t->range()});
            break;
        }
        // The node carries the source and position of the call, so a line reference gives the
        // caller's line and not the one inside the embedded-code method.
        case CodeRefKind::SYS: return systemValue(t, node.source, node.position);
        default: break;
    }
    return copyNode(t, node);
}

}  // namespace voxc
