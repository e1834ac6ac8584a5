/*
 * Offers the event handlers and method overrides that the class around the cursor could still get,
 * each as a code action that inserts a skeleton. generateEvent settles the class, the insertion
 * position and the target, collects the signatures already handled, then walks the target's class
 * and its super classes and adds an action for each new signature. One set filters both existing
 * handlers and signatures repeated further up the chain.
 */
#include "ide/event_generation.h"

#include <set>

#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "ide/cursor_lookups.h"
#include "util/trace.h"

namespace voxc {
namespace {

// A missing type counts as void, so no return statement is generated for it.
bool isVoid(const TypePtr& type) { return !type || type->getKind() == TypeKind::VOID; }

bool before(const Position& a, const Position& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Whether a handler's target names `target`: the variable itself, or, for a class, the class or
// its 本对象.
bool handlesTarget(const EventSymbol& handler, const SymbolPtr& target) {
    auto source = handler.eventSource;
    if (!source || !target) return false;
    SymbolComparator same;
    if (same.equals(source, target)) return true;
    auto cls = symbolAs<ClassSymbol>(target);
    return cls && cls->thisVariable && same.equals(source, cls->thisVariable);
}

}  // namespace

std::string defaultReturnStatement(const SymbolTable& symbols, const TypePtr& returnType) {
    if (isVoid(returnType)) return {};
    auto cls = classOf(returnType);
    if (cls && returnType->getKind() == TypeKind::CLASS) {
        SymbolComparator same;
        // A class the symbol table does not have is null and matches nothing.
        auto is = [&](const std::shared_ptr<ClassSymbol>& known) { return known && same.equals(cls, known); };
        if (is(symbols.intClass) || is(symbols.longClass) || is(symbols.floatClass) || is(symbols.doubleClass))
            return "返回 0";
        // A bare 0 would be narrowed to a byte with a warning.
        if (is(symbols.byteClass)) return "返回 0 为 字节";
        if (is(symbols.boolClass)) return "返回 假";
        if (is(symbols.charClass)) return "返回 '0'";
        if (is(symbols.textClass)) return "返回 \"\"";
    }
    // Reached by classes not listed above and by types whose kind is not CLASS.
    return "返回 空";
}

CodeActionResult IDESourceGeneratingProvider::generateEvent(const CompiledFile& file,
                                                            const CursorParams& params) const {
    TreePathPtr path = FindClassOrVarPathAt::search(file.unit, params);
    if (!path || !path->leaf()) {
        traceLine(std::string(file.request) + ", path or leaf is nullptr");
        return {};
    }
    std::shared_ptr<ClassTree> classTree;
    // Walks outward from the leaf: a variable leads to the innermost class around it, a class leaf
    // to itself.
    for (auto p = path; p && !classTree; p = p->parent()) classTree = treeAs<ClassTree>(p->leaf());
    if (!classTree) {
        traceLine(std::string(file.request) + ", cannot find class-path");
        return {};
    }

    // After the member that ends last; a class without members continues its header.
    Position insertAt = classTree->superclass ? classTree->superclass->end
                        : classTree->name     ? classTree->name->end
                                              : classTree->start;
    bool anyMember = false;
    for (const auto& member : classTree->members) {
        if (!member) continue;
        // The first member replaces the header position without a comparison; later ones do so
        // only if they end further on, so the result does not depend on the order of the members.
        if (!anyMember || before(insertAt, member->end)) insertAt = member->end;
        anyMember = true;
    }

    // A variable's handlers are written with its own name, a class's with 本对象. Any other leaf, or
    // one without a symbol, leaves the target null and the request ends without actions.
    SymbolPtr target;
    std::string targetText;
    TypePtr targetType;
    if (auto variable = treeAs<VariableTree>(path->leaf())) {
        target = variable->symbol;
        if (target) targetText = target->nameText(), targetType = target->type;
    } else if (auto cls = treeAs<ClassTree>(path->leaf())) {
        target = cls->symbol;
        if (target) targetText = "本对象", targetType = target->type;
    }
    auto targetClass = classOf(targetType);
    if (!target || !targetClass) return {};
    const bool classTarget = target->getKind() == SymbolKind::CLASS;

    CodeActionResult result;
    // Keyed by methodSignature with false as its second argument. Every insertion has to use the
    // same form, or a handled event would be offered again.
    std::set<std::string> handled;
    for (const auto& member : classTree->members) {
        auto event = treeAs<EventTree>(member);
        auto handler = event ? symbolAs<EventSymbol>(event->symbol) : nullptr;
        if (handler && handler->eventDeclaration && handlesTarget(*handler, target))
            handled.insert(methodSignature(*handler->eventDeclaration, false));
    }
    // For a class target, its own virtual methods count as handled, so the same signature met in a
    // super class is not offered as an override.
    if (auto cls = symbolAs<ClassSymbol>(target); cls && cls->members)
        for (const auto& s : cls->members->symbols())
            if (auto m = symbolAs<MethodSymbol>(s);
                m && s->getKind() == SymbolKind::METHOD && m->hasFlag(FLAG_VIRTUAL_METHOD))
                handled.insert(methodSignature(*m, false));

    // The class's own members first, then those it inherits; a signature is offered once.
    auto symbols = SymbolTable::instance(context_);
    walkSuperClasses(targetClass, [&](const std::shared_ptr<ClassSymbol>& cls) {
        // Both returns are false so that the walk goes on to the next super class.
        if (!cls->members) return false;
        for (const auto& s : cls->members->symbols()) {
            auto m = symbolAs<MethodSymbol>(s);
            if (!m || s->getKind() != SymbolKind::METHOD) continue;
            const bool declared = m->methodKind == METHOD_EVENT_DECL;
            // Overrides are offered only when the class itself is the target; for a variable only
            // declared events qualify.
            const bool overridable =
                classTarget && m->methodKind == METHOD_COMMON && m->hasFlag(FLAG_VIRTUAL_METHOD | FLAG_VIRTUAL_EVENT);
            if (!declared && !overridable) continue;
            // The insertion is test and record in one: it fails if the signature is handled
            // already or came from a class nearer to the target.
            if (!handled.insert(methodSignature(*m, false)).second) continue;

            const std::string signature = methodSignature(*m, true);
            // Without a return value the body is just an empty line indented by two tabs. For 按钮1
            // and a signature 被单击() the text is "\n\t事件 按钮1 : 被单击()\n\t\t\n\t结束 事件".
            const std::string body = "\n\t\t" + defaultReturnStatement(*symbols, m->type);
            CodeAction action;
            std::string text;
            if (declared || m->hasFlag(FLAG_VIRTUAL_EVENT)) {
                action.title = "事件 " + signature;
                text = "\n\t事件 " + targetText + " : " + signature + body + "\n\t结束 事件";
            } else {
                action.title = "方法 " + signature;
                text = "\n\t@虚拟方法\n\t方法 " + signature + body + "\n\t结束 方法";
            }
            // Start and end are equal, so nothing is replaced; the text's leading line break puts
            // the skeleton on a line of its own.
            action.edits.push_back({Range{insertAt, insertAt}, std::move(text)});
            result.actions.push_back(std::move(action));
        }
        return false;
    });
    return result;
}

}  // namespace voxc
