/*
 * Answers completion requests by finding the tree path at the cursor and branching on the kind of
 * its leaf: a plain name, an annotation, an event header or a member access. Each branch works out
 * what was typed and which range a choice replaces, then appends candidates to one shared result,
 * whose order is simply the order of the calls. Builder gives members their item forms, and
 * superclass walks supply inherited members and events. Nothing removes duplicates, so a name
 * reachable in two ways can be listed twice. An unusable path ends in an empty result, not an
 * error.
 */
#include "ide/ide_completion_provider.h"

#include <chrono>
#include <cstdio>

#include "annotate/annotation_manager.h"
#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "ide/cursor_lookups.h"
#include "ide/pinyin_match.h"
#include "ide/scope_visitor.h"
#include "ide/signature_text.h"
#include "util/name_table.h"
#include "util/trace.h"

namespace voxc {
namespace {

// Outside method bodies.
const char* const kDeclarationKeywords[] = {
    "包名", "类", "变量", "常量", "方法", "属性写", "属性读", "属性",   "事件", "定义事件",
    "结束", "为", "真",   "假",   "空",   "本对象", "父对象", "变体型", "是",
};
// Inside a method or event-handler body.
const char* const kStatementKeywords[] = {
    "变量", "常量", "事件", "结束", "如果", "则", "否则",   "循环",   "假如",   "是",       "订阅事件", "属于", "返回",
    "创建", "等待", "为",   "真",   "假",   "空", "本对象", "父对象", "变体型", "跳过循环", "退出循环", "且",   "或",
};

// A missing type counts as void, so callers need no null check of their own before asking for
// members.
bool isVoid(const TypePtr& type) { return !type || type->getKind() == TypeKind::VOID; }
std::string typeText(const TypePtr& type) { return type ? typeName(type) : std::string(); }

bool matches(const std::string& candidate, const std::string& typed) { return pinyinMatches(candidate, typed); }

CompletionItem item(CompletionItemKind kind, const std::string& label, std::string detail) {
    CompletionItem out;
    out.kind = kind;
    // Label, sort key and symbol name all start out as the plain name; only `detail` carries the
    // signature or type shown beside it.
    out.label = out.sortKey = out.symbolName = label;
    out.detail = std::move(detail);
    return out;
}
// Replaces the text at `range`.
CompletionItem editItem(CompletionItemKind kind, const std::string& label, std::string detail, const Range& range,
                        std::string text) {
    CompletionItem out = item(kind, label, std::move(detail));
    // The text travels as an edit with its own range, and `insertText` is not set here;
    // insertItem() does the reverse for places where there is nothing to replace.
    out.extraEdits.push_back({range, std::move(text)});
    return out;
}
// Goes in at the cursor.
CompletionItem insertItem(CompletionItemKind kind, const std::string& label, std::string detail, std::string text) {
    CompletionItem out = item(kind, label, std::move(detail));
    out.insertText = std::move(text);
    return out;
}

// The class itself, then each superclass.
template <class F>
void forClassAndSupers(const std::shared_ptr<ClassSymbol>& cls, F&& f) {
    walkSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) {
        // The callback's false keeps the walk going, so `f` sees the whole chain and cannot end it
        // early.
        f(*c);
        return false;
    });
}

std::shared_ptr<ClassSymbol> ownerClass(const Symbol& member) { return symbolAs<ClassSymbol>(member.getOwner()); }

bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    // A null on either side is never a match, not even null against null: with no current class,
    // hidden members stay hidden.
    if (!a || !b) return false;
    return a == b || SymbolComparator().equals(a, b);
}

// Turns member symbols into completion items. It holds `range` and `result` by reference, so both
// must outlive it; callers use it within the block that owns them.
struct Builder {
    const Range& range;
    bool invoke, assign;
    CompletionResult& result;

    void memberVariable(const Symbol& v) {
        const std::string& name = v.nameText();
        result.items.push_back(
            editItem(CompletionItemKind::VARIABLE, name, "[成员] " + name + " : " + typeText(v.type), range, name));
    }
    void method(const MethodSymbol& m) {
        const std::string& name = m.nameText();
        auto kind = m.methodKind == METHOD_EVENT_DECL ? CompletionItemKind::EVENT_DECLARE : CompletionItemKind::METHOD;
        // An item that starts a new call brings its own opening parenthesis: choosing 打印 writes
        // "打印(". If the name is already the callee of a call, the parenthesis is in the text and
        // only the name goes in.
        result.items.push_back(
            editItem(kind, name, methodSignature(m, true, " : "), range, invoke ? name : name + "("));
    }
    void getter(const MethodSymbol& m) {
        const std::string& name = m.nameText();
        result.items.push_back(
            editItem(CompletionItemKind::GETTER, name, name + " : " + typeText(m.type), range, name));
    }
    void setter(const MethodSymbol& m) {
        const std::string& name = m.nameText();
        // A setter is shown with the type of the value it takes, which is its first parameter;
        // "对象" stands in when there is no such parameter.
        std::string type = !m.parameters.empty() && m.parameters[0] ? typeText(m.parameters[0]->type) : "对象";
        // The same idea as for methods: " = " is added unless the name is already the left side of
        // an assignment.
        result.items.push_back(
            editItem(CompletionItemKind::SETTER, name, name + " : " + type, range, assign ? name : name + " = "));
    }

    // The members of `cls` and of its superclasses that code in `current` may reach.
    void memberListing(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& current,
                       const std::string& typed, bool staticAccess) {
        // The filters run from access to text. A hidden member is judged by the class that owns
        // it, not by the class being listed, so a hidden member of a superclass is left out even
        // when the cursor is in the subclass. For a static qualifier the instance members then
        // drop out, and the typed text is matched last.
        forClassAndSupers(cls, [&](const ClassSymbol& c) {
            if (!c.members) return;
            for (const auto& s : c.members->symbols()) {
                if (!s) continue;
                if (s->hasFlag(FLAG_HIDDEN) && !sameClass(ownerClass(*s), current)) continue;
                if (staticAccess && !s->hasFlag(FLAG_STATIC)) continue;
                // Right after a dot nothing is typed yet: every member is offered, so the list shows at once.
                if (!typed.empty() && !matches(s->nameText(), typed)) continue;
                if (s->getKind() == SymbolKind::METHOD) {
                    const auto& m = static_cast<const MethodSymbol&>(*s);
                    // Getters and setters are METHOD symbols too; the method kind decides which of
                    // the three item forms they get, and event declarations take the default one.
                    switch (m.methodKind) {
                        case METHOD_GETTER: getter(m); break;
                        case METHOD_SETTER: setter(m); break;
                        default: method(m); break;
                    }
                } else if (s->getKind() == SymbolKind::VAR && !invoke) {
                    memberVariable(*s);
                }
            }
        });
    }
};

// Whether the path's leaf is `slot` of its parent of type T.
template <class T, class Slot>
bool leafIsSlotOfParent(const TreePathPtr& path, Slot T::*slot) {
    // Compares node identity, not text: in a call 甲(乙) the test for the callee holds with the
    // cursor on 甲 and fails on 乙, whose parent is not reached through that slot. A path without a
    // parent, or a parent of another kind, answers false.
    auto parent = path->parent();
    auto tree = parent ? treeAs<T>(parent->leaf()) : nullptr;
    return tree && tree.get()->*slot && (tree.get()->*slot).get() == path->leaf().get();
}

// The path of the event handler whose header starts on the cursor's line before the cursor, or null.
TreePathPtr eventHeaderAt(const std::shared_ptr<CompilationUnitTree>& unit, const Position& at) {
    // The path is built by hand from the unit downwards, so that later walks up its parents still
    // meet the enclosing class, as they do on a path from the search.
    auto root = std::make_shared<const TreePath>(nullptr, unit);
    auto header = [&](const TreePathPtr& parent, const TreePtr& tree) -> TreePathPtr {
        auto event = treeAs<EventTree>(tree);
        if (!event || event->start.line != at.line || event->start.column > at.column) return nullptr;
        return std::make_shared<const TreePath>(parent, event);
    };
    // Looks at the unit's definitions and at the direct members of its classes, no deeper; the
    // first header that fits wins.
    for (const auto& definition : unit->definitions) {
        if (auto found = header(root, definition)) return found;
        if (auto cls = treeAs<ClassTree>(definition)) {
            auto classPath = std::make_shared<const TreePath>(root, cls);
            for (const auto& member : cls->members)
                if (auto found = header(classPath, member)) return found;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<ClassSymbol> IDECompletionProvider::completeIdentifier(const std::shared_ptr<CompilationUnitTree>& root,
                                                                       const TreePathPtr& path, const Place& place,
                                                                       CompletionResult& result) const {
    std::shared_ptr<ClassSymbol> enclosing;
    ScopeVisitor visitor;
    visitor.scopeAt(root, path->leaf(), [&](const ScopePtr& scope) {
        // A class's member scope ends the locals; its members are listed with their own forms.
        auto mutableScope = std::dynamic_pointer_cast<MutableScope>(scope);
        if (auto cls = mutableScope ? symbolAs<ClassSymbol>(mutableScope->owner()) : nullptr) {
            // The first class scope met is the one kept; class scopes further out do not replace
            // it.
            if (!enclosing) enclosing = cls;
            return;
        }
        // Scopes outside the class add no locals: once a class has been met, everything further
        // out is skipped.
        if (enclosing) return;
        for (const auto& s : scope->symbols()) {
            // Scopes arrive innermost first and shadowed names are not filtered, so a local of an
            // inner block is listed before an outer one of the same name.
            if (!s || !matches(s->nameText(), place.typed)) continue;
            const std::string& name = s->nameText();
            result.items.push_back(editItem(CompletionItemKind::VARIABLE, name,
                                            "[局] " + name + " : " + typeText(s->type), place.range, name));
        }
    });
    return enclosing;
}

void IDECompletionProvider::addGlobalMembers(const Place& place, CompletionResult& result) const {
    Builder build{place.range, place.invoke, place.assign, result};
    for (const auto& cls : SymbolTable::instance(context_)->allClasses()) {
        if (!cls || cls->hasFlag(FLAG_HIDDEN) || !cls->members) continue;
        for (const auto& s : cls->members->symbols()) {
            // These members are offered without a qualifier in front, so only visible static ones
            // qualify. Hidden ones are dropped whatever class the cursor is in; those of the
            // enclosing class come from memberListing().
            if (!s || !s->hasFlag(FLAG_STATIC) || s->hasFlag(FLAG_HIDDEN) || !matches(s->nameText(), place.typed))
                continue;
            if (s->getKind() == SymbolKind::METHOD) build.method(static_cast<const MethodSymbol&>(*s));
            else if (s->getKind() == SymbolKind::VAR) build.memberVariable(*s);
        }
    }
}

void IDECompletionProvider::addClassNames(const Place& place, CompletionResult& result) const {
    for (const auto& cls : SymbolTable::instance(context_)->allClasses()) {
        // Hidden classes are passed over before any matching, as in addGlobalMembers().
        if (!cls || cls->hasFlag(FLAG_HIDDEN) || !matches(cls->nameText(), place.typed)) continue;
        const std::string& name = cls->nameText();
        result.items.push_back(editItem(CompletionItemKind::CLASS, name, "类型: " + name, place.range, name));
    }
}

void IDECompletionProvider::logRequest(const CompletionParams& params) {
    const Position& at = params.position;
    traceLine("IDEServiceImpl::requestCompletion, uri: " + params.uri.toString() +
              ", position: Position { line : " + std::to_string(at.line) + ", column : " + std::to_string(at.column) +
              ", index : " + std::to_string(at.index) + " }");
}

CompletionResult IDECompletionProvider::complete(const CompiledFile& file, const CompletionParams& params) const {
    const std::string log(file.request);
    const auto& root = file.unit;
    CompletionResult result;
    TreePathPtr path = FindTreePathAtCursor::search(root, params);
    // A header "事件 目标 :" names no event yet, so the search cannot find it; after the colon it is
    // still the place to offer the target's events.
    if ((!path || !path->leaf()) && params.triggerChar == ":") path = eventHeaderAt(root, params.position);
    if (!path || !path->leaf()) {
        traceLine(log + ", path or leaf is nullptr");
        return result;
    }
    auto annotations = AnnotationManager::instance(context_);
    // Just after "@" no name exists to match or replace, so every named processor is offered and
    // inserted at the cursor. This branch returns before the timer starts and writes no summary
    // line.
    if (params.triggerChar == "@") {
        for (const auto& [name, processor] : annotations->processors())
            if (name)
                result.items.push_back(
                    insertItem(CompletionItemKind::CLASS, name->getString(), "注解属性", name->getString()));
        return result;
    }

    // A steady clock cannot jump when the system time is changed, so the measured cost is never
    // negative.
    const auto started = std::chrono::steady_clock::now();
    // The search stops at the name of an annotation; the name stands for the annotation.
    if (auto annotation = annotationPathOf(path)) path = annotation;
    // Taken only after `path` may have been moved up to the annotation; read earlier, the leaf
    // would still be the name's identifier and the switch would take the wrong branch.
    const TreePtr& leaf = path->leaf();
    const char* kind = "none";
    // The class whose hidden members the cursor may see: the nearest class on the path.
    auto classOnPath = [&]() -> std::shared_ptr<ClassSymbol> {
        // Starts at the leaf itself and climbs, so the innermost class wins. Code outside any
        // class gives null, which memberListing() treats as having no right to hidden members.
        for (auto p = path; p; p = p->parent())
            if (auto cls = treeAs<ClassTree>(p->leaf())) return symbolAs<ClassSymbol>(cls->symbol);
        return nullptr;
    };

    switch (leaf->getKind()) {
        case TreeKind::IDENTIFIER: {
            kind = "identifier";
            const auto& id = static_cast<const IdentifierTree&>(*leaf);
            Place place{id.name ? id.name->getString() : std::string(), leaf->range(),
                        leafIsSlotOfParent(path, &MethodInvokeTree::callee),
                        leafIsSlotOfParent(path, &AssignTree::target)};

            // Locals come first. Keywords, members of the enclosing class, static members and
            // class names follow, and since items are not sorted here, moving these calls changes
            // the order of the list.
            auto enclosing = completeIdentifier(root, path, place, result);

            bool inBody = false;
            // The nearest method, event or class on the way up decides which keywords fit: a name
            // in a method body meets the method first, while the initial value of a class's field
            // meets the class first and gets the declaration keywords.
            for (auto p = path; p; p = p->parent()) {
                TreeKind k = p->leaf()->getKind();
                if (k == TreeKind::METHOD || k == TreeKind::EVENT) {
                    inBody = true;
                    break;
                }
                if (k == TreeKind::CLASS || k == TreeKind::COMPILATION_UNIT) break;
            }
            // Generic because the two keyword tables are arrays of different lengths and hence of
            // different types.
            auto addKeywords = [&](const auto& table) {
                for (const char* keyword : table)
                    if (matches(keyword, place.typed))
                        result.items.push_back(editItem(CompletionItemKind::KEYWORD, keyword,
                                                        std::string(" 关键字 : ") + keyword, place.range, keyword));
            };
            if (inBody) addKeywords(kStatementKeywords);
            else addKeywords(kDeclarationKeywords);

            // The scope walk may meet no class scope; the tree path is then asked instead.
            if (!enclosing) enclosing = classOnPath();
            if (enclosing)
                Builder{place.range, place.invoke, place.assign, result}.memberListing(enclosing, enclosing,
                                                                                       place.typed, false);
            addGlobalMembers(place, result);
            addClassNames(place, result);
            break;
        }
        case TreeKind::ANNOTATION: {
            kind = "annotation";
            const auto& annotation = static_cast<const AnnotationTree&>(*leaf);
            NamePtr written = annotations->annotationName(annotation.name);
            const std::string typed = written ? written->getString() : std::string();
            // The range stops at the end of the name, so arguments written behind it are kept;
            // without a name it runs to the end of the annotation.
            Range range{annotation.start, annotation.name ? annotation.name->end : annotation.end};
            for (const auto& [name, processor] : annotations->processors())
                if (name && matches(name->getString(), typed))
                    result.items.push_back(
                        editItem(CompletionItemKind::CLASS, name->getString(), "注解属性", range, name->getString()));
            break;
        }
        case TreeKind::EVENT: {
            kind = "event";
            const auto& event = static_cast<const EventTree&>(*leaf);
            // Events are looked up on the class of the target's type; a target that is absent or
            // has no class type ends the branch with no items.
            auto cls = event.target ? classOf(event.target->type) : nullptr;
            if (!cls) break;
            const bool all = params.triggerChar == ":";
            // After a colon the typed text is taken as empty even if the tree holds a name, so
            // every event of the target is offered.
            const std::string typed =
                all || !event.name || !event.name->name ? std::string() : event.name->name->getString();
            const Range range = event.name ? event.name->range() : leaf->range();
            forClassAndSupers(cls, [&](const ClassSymbol& c) {
                if (!c.members) return;
                for (const auto& s : c.members->symbols()) {
                    auto m = symbolAs<MethodSymbol>(s);
                    // Getters, setters and ordinary methods share the symbol class with event
                    // declarations and are dropped by their method kind.
                    if (!m || s->getKind() != SymbolKind::METHOD || m->methodKind != METHOD_EVENT_DECL) continue;
                    if (!all && !matches(m->nameText(), typed)) continue;
                    const std::string& name = m->nameText();
                    const std::string signature = methodSignature(*m, true, " : ");
                    // Each event gives two items under one label: the first writes the bare name,
                    // the second the full signature. With nothing typed there is no name to
                    // replace, so both go in at the cursor; otherwise both replace the name's
                    // range.
                    if (typed.empty()) {
                        result.items.push_back(insertItem(CompletionItemKind::SETTER, name, signature, name));
                        result.items.push_back(insertItem(CompletionItemKind::SETTER, name, signature, signature));
                    } else {
                        result.items.push_back(editItem(CompletionItemKind::SETTER, name, signature, range, name));
                        result.items.push_back(editItem(CompletionItemKind::SETTER, name, signature, range, signature));
                    }
                }
            });
            break;
        }
        case TreeKind::FIELD_ACCESS: {
            kind = "fieldAccess";
            const auto& access = static_cast<const FieldAccessTree&>(*leaf);
            const TypePtr qualifierType = access.target ? access.target->type : nullptr;
            if (isVoid(qualifierType)) break;
            // Only the member name is replaced: the qualifier before the dot stays as written.
            auto names = NameTable::instance(context_);
            // A member read from a later line than the cursor is the next statement's first word: the dot
            // ends the cursor's line, nothing is typed after it yet and the choice goes at the cursor.
            const bool named = access.member && access.member->name && access.member->name != names->error &&
                               access.member->start.line <= params.position.line;
            const Range range = named ? access.member->range() : Range{params.position, params.position};
            Builder build{range, leafIsSlotOfParent(path, &MethodInvokeTree::callee),
                          leafIsSlotOfParent(path, &AssignTree::target), result};
            // Arrays are handled before classOf(): their single offer, the length, is built in and
            // is shown whatever was typed.
            if (qualifierType->getKind() == TypeKind::ARRAY) {
                result.items.push_back(editItem(CompletionItemKind::VARIABLE, "长度", "长度 : 整数", range, "长度"));
                break;
            }
            auto cls = classOf(qualifierType);
            if (!cls) break;
            // A qualifier that names a class reaches its static members only.
            SymbolPtr qualifierSymbol;
            if (auto id = treeAs<IdentifierTree>(access.target)) qualifierSymbol = id->symbol;
            else if (auto fa = treeAs<FieldAccessTree>(access.target)) qualifierSymbol = fa->symbol;
            // A qualifier that is neither a name nor a member access, such as the result of a
            // call, has no symbol here and counts as an instance.
            const bool staticAccess = qualifierSymbol && qualifierSymbol->getKind() == SymbolKind::CLASS;
            // The listed class and the looking class differ here: members come from the
            // qualifier's type, while the class around the cursor decides whether hidden ones may
            // show.
            build.memberListing(cls, classOnPath(), named ? access.member->name->getString() : std::string(),
                                staticAccess);
            break;
        }
        // Any other leaf offers nothing but still reaches the summary line, with the kind "none"
        // and the items count 0.
        default: break;
    }

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    char line[160];
    // snprintf never writes past the 160 bytes and always ends the text, so a long request name
    // costs the tail of the line, not memory. The casts match %lu and %ld, which would otherwise
    // depend on the platform's integer types.
    std::snprintf(line, sizeof line, "%s, kind: %s, cost time: %lu ms, items count: %ld", log.c_str(), kind,
                  static_cast<unsigned long>(elapsed), static_cast<long>(result.items.size()));
    traceLine(line);
    return result;
}

}  // namespace voxc
