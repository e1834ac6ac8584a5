// Event handlers and subscriptions in lowering. A handler written as a member of its class becomes a
// method (a handler of a virtual event the override of the event's method); a subscription becomes, for
// each object it names, handlers on that object which call the class's member handlers.
// GCC 12 follows the copier's child walk of every tree kind into each copied tree and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "annotate/annotation_processor.h"
#include "backend/tree_lower.h"
#include "code/super_chain.h"

namespace voxc {
namespace {

Origin originOf(const Tree& t) { return {t.source, t.range()}; }

bool isVoid(const TypePtr& t) { return !t || t->getKind() == TypeKind::VOID; }

// The method of that name up the class chain that switches a property: a writer or a common method with
// one parameter (a reader of the same name never fits).
std::shared_ptr<MethodSymbol> switchOf(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    if (!cls) return nullptr;
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        return symbolAs<MethodSymbol>(c->members->firstByName(name, [](const SymbolPtr& s) {
            auto m = symbolAs<MethodSymbol>(s);
            return m && s->getKind() == SymbolKind::METHOD && m->methodKind != METHOD_GETTER &&
                   m->parameters.size() == 1;
        }));
    });
}

// Member handlers that a subscription forwards to: those of events the source object raises. A handler
// of a virtual event is an override and needs no subscription.
bool forwardsTo(const EventSymbol& handler) {
    return handler.classLevel && handler.eventDeclaration && handler.eventSource &&
           handler.eventSource->getKind() == SymbolKind::VAR && !handler.eventDeclaration->hasFlag(FLAG_VIRTUAL_EVENT);
}

}  // namespace

std::shared_ptr<MethodTree> TreeLower::handlerAsMethod(const std::shared_ptr<EventTree>& t,
                                                       const std::shared_ptr<EventSymbol>& handler) {
    Origin at = originOf(*t);
    auto m = placed<MethodTree>(at);
    m->modifiers = t->modifiers;
    m->annotations = t->annotations;
    m->docComment = t->docComment;
    m->included = t->included;
    m->parameters = t->parameters;
    m->body = t->body;
    m->symbol = handler;
    m->name = maker_.makeIdentifier(handler, at);
    auto declaration = handler->eventDeclaration;
    if (declaration && declaration->hasFlag(FLAG_VIRTUAL_EVENT)) {
        m->name->name = declaration->name;
        m->modifiers |= FLAG_VIRTUAL_METHOD;
        handler->flags |= FLAG_VIRTUAL_METHOD;
        handler->outputName = declaration->outputName;
    }
    // The event's result type: a handler of an event that answers a value returns it.
    if (!isVoid(handler->type)) m->returnType = typeTree(handler->type, at);
    return m;
}

void TreeLower::switchOnRequiredProperty(const std::shared_ptr<EventTree>& t,
                                         const std::shared_ptr<EventSymbol>& handler, LowerNode& node) {
    auto declaration = handler ? handler->eventDeclaration : nullptr;
    if (!declaration || !t->target || !node.statementPending) return;
    const std::string& required = declaration->property(names_->propertyRequirement);
    if (required.empty()) return;
    auto writer = switchOf(classOf(t->target->type), names_->intern(required));
    if (!writer) return;
    writer->forceOutput = true;
    Origin at = originOf(*t);
    TreeCopier<int> copier(true);
    auto call = maker_.makeInvoke(copier.copy(t->target, 0), writer, {maker_.makeLiteral(true, at)}, at);
    call->type = symbols_->voidType();
    node.statementPending->push_back(maker_.makeExpressionStatement(lowerCall(call, node), at));
}

TreePtr TreeLower::visitEvent(const std::shared_ptr<EventTree>& t, LowerNode& node) {
    auto handler = symbolAs<EventSymbol>(t->symbol);
    if (handler) handler->type = types_.transform(handler->type);
    if (handler && handler->classLevel) return visitMethod(handlerAsMethod(t, handler), node);
    switchOnRequiredProperty(t, handler, node);
    t->target = expression(t->target, node);
    return visitMethod(t, node);
}

std::shared_ptr<EventTree> TreeLower::forwardingHandler(const std::shared_ptr<EventSymbol>& target,
                                                        const std::shared_ptr<IdentifierTree>& source, LowerNode& node,
                                                        const Origin& at) {
    auto declaration = target->eventDeclaration;
    auto symbol = std::make_shared<EventSymbol>();
    symbol->name = names_->intern(source->name->getString() + "$" + declaration->nameText());
    symbol->owner = node.methodTree ? node.methodTree->symbol : SymbolPtr(currentClass(node));
    symbol->type = declaration->type;
    symbol->eventDeclaration = declaration;
    symbol->eventSource = source->symbol;
    symbol->state = STATE_COMPLETED;
    symbol->forceOutput = true;
    symbol->outputName = mangler_->mangle(symbol);

    auto e = placed<EventTree>(at);
    e->symbol = symbol;
    e->target = maker_.makeIdentifier(source->symbol, at);
    e->target->type = source->type;
    e->name = maker_.makeIdentifier(declaration, at);
    if (!isVoid(declaration->type)) e->returnType = typeTree(declaration->type, at);
    std::vector<ExprPtr> arguments;
    for (const auto& declared : declaration->parameters) {
        auto p = maker_.makeVariable(declared->nameText(), declared->type, nullptr, 0, symbol, at);
        p->isParameter = true;
        auto parameter = symbolAs<VarSymbol>(p->symbol);
        parameter->isParameter = true;
        symbol->parameters.push_back(parameter);
        e->parameters.push_back(p);
        arguments.push_back(maker_.makeIdentifier(parameter, at));
    }
    auto call = maker_.makeInvoke(nullptr, target, std::move(arguments), at);
    call->type = target->type;
    e->body = placed<BlockTree>(at);
    if (isVoid(target->type)) e->body->statements.push_back(maker_.makeExpressionStatement(call, at));
    else e->body->statements.push_back(maker_.makeExpressionStatement(maker_.makeReturn(call, at), at));
    return e;
}

TreePtr TreeLower::visitSubscribeEvent(const std::shared_ptr<SubscribeEventTree>& t, LowerNode& node) {
    Origin at = originOf(*t);
    auto block = placed<BlockTree>(at);
    auto cls = currentClass(node);
    if (!node.classTree || !cls) return block;
    std::vector<std::shared_ptr<EventSymbol>> handlers;
    for (const auto& member : node.classTree->members) {
        auto handler = symbolAs<EventSymbol>(member ? declarationSymbol(*member) : nullptr);
        if (handler && forwardsTo(*handler)) handlers.push_back(handler);
    }
    auto handled = [&](const SymbolPtr& source) {
        for (const auto& h : handlers)
            if (h->eventSource == source) return true;
        return false;
    };
    std::vector<std::shared_ptr<IdentifierTree>> sources = t->names;
    if (sources.empty()) {
        // Every object the class's handlers listen to: the object itself first, then its member variables
        // in the order they are declared.
        if (cls->thisVariable && handled(cls->thisVariable)) sources.push_back(maker_.makeThis(cls, at));
        for (const auto& member : node.classTree->members) {
            auto variable = treeAs<VariableTree>(member);
            if (variable && variable->symbol && handled(variable->symbol))
                sources.push_back(maker_.makeIdentifier(variable->symbol, at));
        }
    }
    for (const auto& source : sources) {
        if (!source || !source->symbol) continue;
        for (const auto& handler : handlers) {
            if (handler->eventSource != source->symbol) continue;
            if (auto lowered = statement(forwardingHandler(handler, source, node, at), node))
                block->statements.push_back(lowered);
        }
    }
    return block;
}

}  // namespace voxc
