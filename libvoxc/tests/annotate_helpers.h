/*
 * One Annotated holds a whole small compilation: its context, the diagnostics gathered so far and
 * the parsed units. compile() parses into units, enter() hangs symbols on those trees, and
 * runPhase() walks the same trees again, so units is the state that joins the steps. enter() has
 * to run before the later phases, because their results are read back from the symbols it creates.
 * Afterwards classTree(), memberTree() and symbol() look up the outcome by name.
 */
#pragma once
// Parses 岚枢 sources with the real parser (which runs the parse-time annotation processors), enters
// just enough symbols for the later processors, and runs the enter- and attribution-time ones.
#include <memory>
#include <string>
#include <vector>

#include "annotate/annotation_manager.h"
#include "code_helpers.h"
#include "diag/messages.h"
#include "parse/parser.h"
#include "tree/tree_table.h"

namespace voxc::test {

// The classes the processors look at, as the standard library declares them.
inline const char* kBasics =
    "包名 岚枢.基本\n类 整数\n结束 类\n类 文本\n结束 类\n类 逻辑型\n结束 类\n类 小数\n结束 类\n";

struct Annotated : Universe {
    std::shared_ptr<MockingDiagnosticHandler> diagnostics = std::make_shared<MockingDiagnosticHandler>();
    std::shared_ptr<AnnotationManager> manager;
    std::vector<std::shared_ptr<CompilationUnitTree>> units;

    explicit Annotated(ContextPtr ctx = nullptr) : Universe(std::move(ctx)) {
        // Installed before any source is parsed, so that diagnostics from the parse-time
        // processors are collected as well.
        Messages::instance(context)->setHandler(diagnostics);
        manager = AnnotationManager::instance(context);
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (auto& d : diagnostics->diagnostics) out.push_back(d.key);
        return out;
    }
    std::string messages() const {
        std::string out;
        for (auto& d : diagnostics->diagnostics) out += d.message + "\n";
        return out;
    }

    std::shared_ptr<CompilationUnitTree> parse(const std::string& text, const std::string& uri) {
        auto unit = SourceParser(context, defineSource(uri, text)).parseCompilationUnit();
        units.push_back(unit);
        return unit;
    }

    TypePtr typeOf(const ExprPtr& e) {
        // Looks a class up by its simple name and takes the first match, whatever its package; an
        // unknown name gives null. Arrays recurse, so an unknown element type leaves an array type
        // around null.
        if (auto id = treeAs<IdentifierTree>(e)) {
            auto& found = table->findClasses(id->name);
            return found.empty() ? nullptr : found.front()->type;
        }
        if (auto a = treeAs<ArrayTypeTree>(e)) return std::make_shared<ArrayType>(typeOf(a->elementType));
        return nullptr;
    }

    // Packages and classes first, then members, as the enter phase would.
    void enter() {
        // This pass creates the class symbols of all units before the next one resolves any type
        // name. A unit without a package clause goes into 岚枢.中文.
        for (auto& unit : units) {
            std::string pkg = "岚枢.中文";
            if (auto id = treeAs<IdentifierTree>(unit->packageName)) pkg = id->name->getString();
            // A dotted name is put together from its two parts: 岚枢.基本 has the target 岚枢 and the
            // member 基本. The target itself must be a plain identifier.
            if (auto fa = treeAs<FieldAccessTree>(unit->packageName))
                pkg = treeAs<IdentifierTree>(fa->target)->name->getString() + "." + fa->member->name->getString();
            unit->packageSymbol = package(pkg);
            for (auto& d : unit->definitions)
                if (auto c = treeAs<ClassTree>(d)) {
                    std::vector<std::string> params;
                    for (auto& p : c->templateParameters) params.push_back(p.name->name->getString());
                    auto sym = cls(pkg, c->name->name->getString(), nullptr, params, c->source);
                    // Parse-time processors had no symbol to write to and left their flags in the
                    // tree's modifiers; this copy carries them over.
                    sym->flags = c->modifiers;
                    c->symbol = sym;
                    TreeTable::instance(context)->putClass(sym->fullName->getString(), c, unit);
                }
        }
        // Superclasses and member types may name a class declared further down or in a later unit,
        // so they wait until all classes exist.
        for (auto& unit : units)
            for (auto& d : unit->definitions)
                if (auto c = treeAs<ClassTree>(d)) {
                    auto owner = std::static_pointer_cast<ClassSymbol>(c->symbol);
                    if (auto super = symbolAs<ClassSymbol>(c->superclass ? classOf(typeOf(c->superclass)) : nullptr)) {
                        owner->superClass = super;
                        // The superclass is kept twice, on the symbol and on its type, and both
                        // must agree.
                        static_cast<ClassType&>(*owner->type).superType = super->type;
                    }
                    for (auto& m : c->members) {
                        if (auto v = treeAs<VariableTree>(m)) {
                            auto s = member<VarSymbol>(owner, v->name->name->getString(), typeOf(v->varType));
                            s->flags = v->modifiers;
                            v->symbol = s;
                        } else if (auto mt = std::dynamic_pointer_cast<MethodTree>(m)) {
                            std::shared_ptr<MethodSymbol> s;
                            // Event handlers all get the symbol name 事件 and no type; the tree
                            // keeps its own name.
                            if (mt->getKind() == TreeKind::EVENT) s = member<EventSymbol>(owner, "事件", nullptr);
                            else s = member<MethodSymbol>(owner, mt->name->name->getString(), typeOf(mt->returnType));
                            s->flags = mt->modifiers;
                            s->methodKind = mt->methodKind;
                            for (auto& p : mt->parameters) {
                                p->symbol = param(s, p->name->name->getString(), typeOf(p->varType));
                                p->symbol->flags = p->modifiers;
                            }
                            mt->symbol = s;
                        }
                    }
                }
    }

    // Visits the unit itself, then each class followed by its members. The unit's turn is what
    // lets an annotation on the package clause take effect.
    void runPhase(int32_t phase) {
        for (auto& unit : units) {
            manager->processAnnotations(phase, unit);
            for (auto& d : unit->definitions)
                if (auto c = treeAs<ClassTree>(d)) {
                    manager->processAnnotations(phase, c);
                    for (auto& m : c->members)
                        manager->processAnnotations(phase, std::static_pointer_cast<AnnotatedTree>(m));
                }
        }
    }

    // Parses the basics and `text`, enters them and runs the enter- and attribution-time processors.
    void compile(const std::string& text) {
        parse(kBasics, "file:///基本库/基本.vx");
        parse(text, "file:///p/a.vx");
        enter();
        runPhase(PHASE_ENTER);
        runPhase(PHASE_ATTRIBUTE);
    }

    // Null when no unit has the class, as happens when a compile condition excluded it.
    std::shared_ptr<ClassTree> classTree(const std::string& name) const {
        for (auto& unit : units)
            for (auto& d : unit->definitions)
                if (auto c = treeAs<ClassTree>(d); c && c->name->name->getString() == name) return c;
        return nullptr;
    }
    template <class T = AnnotatedTree>
    std::shared_ptr<T> memberTree(const std::string& cls, const std::string& name) const {
        // The class must exist. Of members sharing a name, such as a property's reader and writer,
        // the first declared one is returned; null means no such member or one of another tree
        // type.
        for (auto& m : classTree(cls)->members) {
            auto a = std::dynamic_pointer_cast<AnnotatedTree>(m);
            if (a && a->name && a->name->name->getString() == name) return std::dynamic_pointer_cast<T>(a);
        }
        return nullptr;
    }
    SymbolPtr symbol(const std::string& cls, const std::string& memberName = "") const {
        if (memberName.empty()) return classTree(cls)->symbol;
        return declarationSymbol(*memberTree(cls, memberName));
    }
};

}  // namespace voxc::test
