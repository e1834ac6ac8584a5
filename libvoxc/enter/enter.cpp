/*
 * Builds the symbols of parsed units in two passes and resolves the type expressions in their
 * declarations. TopLevelEnter creates packages, classes, type parameters and members and hangs
 * each symbol on its tree; SymbolEnter then links super classes, resolves declared types and gives
 * output names. Enter runs the first pass over all units before the second, so declarations may
 * name classes of later units. The state of a class symbol keeps it from being entered twice when
 * resolveType or a subclass needs it early. Template instances are copies of the template's tree
 * sent through both passes at once, found again by full name.
 */
#include "enter/enter.h"

#include <sstream>
#include <utility>

#include "annotate/annotation_manager.h"
#include "code/name_mangler.h"
#include "code/super_chain.h"
#include "diag/messages.h"
#include "enter/platform_strategy.h"
#include "enter/template_instance.h"
#include "enter/template_type_checker.h"
#include "tree/tree_table.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"
#include "util/options.h"
#include "util/source_manager.h"

namespace voxc {

namespace {

// Nested instances beyond this depth stay open template types: a template whose members name ever
// larger instances of itself would otherwise be copied without end.
constexpr int kMaxInstantiationDepth = 24;

SymbolOrigin originOf(const Tree& t) { return {t.source, t.range()}; }

// The dotted text of a qualified name ("岚枢.基本"), or of any expression made of names.
void dottedText(const ExprPtr& e, std::string& out) {
    if (auto id = treeAs<IdentifierTree>(e)) {
        if (id->name) out += id->name->getString();
    } else if (auto fa = treeAs<FieldAccessTree>(e)) {
        dottedText(fa->target, out);
        out += ".";
        if (fa->member && fa->member->name) out += fa->member->name->getString();
    } else if (auto tt = treeAs<TemplateTypeTree>(e)) {
        // Type arguments are left out, so a template type reads as its base name alone, while an
        // array keeps its brackets.
        dottedText(tt->baseType, out);
    } else if (auto at = treeAs<ArrayTypeTree>(e)) {
        dottedText(at->elementType, out);
        out += "[]";
    }
}

std::string dottedText(const ExprPtr& e) {
    std::string out;
    dottedText(e, out);
    return out;
}

// Reports about a declaration point at its name when it has one, rather than at the whole
// declaration.
const Tree& placeOf(const std::shared_ptr<AnnotatedTree>& decl) {
    if (decl->name) return *decl->name;
    return *decl;
}

bool isMethodSymbol(const SymbolPtr& s) { return s && s->getKind() == SymbolKind::METHOD; }

// A unit of classes; a unit of top-level members counts once it has received its implicit file class.
bool holdsClasses(const CompilationUnitTree& unit) {
    if (unit.level == CLASS_LEVEL) return true;
    for (auto& d : unit.definitions)
        if (d && d->getKind() == TreeKind::CLASS) return true;
    return false;
}

}  // namespace

// Every class that a super-class expression names by a simple name, except the class's own template
// parameters, "空", "变体型" and the error name.
class ClassSuperSymbolCollector : public TreeWalker<std::vector<std::shared_ptr<ClassSymbol>>&> {
public:
    ClassSuperSymbolCollector(const SymbolTable& symbols, const NameTable& names, const ClassSymbol& cls)
        : symbols_(symbols), names_(names), cls_(cls) {}

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t,
                         std::vector<std::shared_ptr<ClassSymbol>>& out) override {
        add(t->name, out);
    }
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t,
                          std::vector<std::shared_ptr<ClassSymbol>>& out) override {
        // Both sides of the dot are searched: the target may itself hold class names, and the last
        // part is looked up by its simple name whatever package was written before it.
        visitTree(t->target, out);
        if (t->member) add(t->member->name, out);
    }

private:
    void add(const NamePtr& name, std::vector<std::shared_ptr<ClassSymbol>>& out) {
        if (!name || name == names_.nullName || name == names_.typeVariant || name == names_.error) return;
        for (auto& p : cls_.typeParameters)
            if (p->name == name) return;
        // Takes the classes of that name from every package without choosing between them; the
        // choice is left to resolveType. The search of the result keeps a class named twice from
        // being listed twice.
        for (auto& c : symbols_.findClasses(name))
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }

    const SymbolTable& symbols_;
    const NameTable& names_;
    const ClassSymbol& cls_;
};

// Packages, classes, template parameters and members, with the duplicate checks.
class TopLevelEnter : public TreeVisitor<void, EnvNode&> {
public:
    explicit TopLevelEnter(Enter& enter) : e_(enter) {}

    void visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& unit, EnvNode& env) override {
        // A unit that has its package symbol has been through this pass, so running it again
        // changes nothing. Clearing packageSymbol is what makes a unit enter anew, and
        // enterSymbols uses the same test to drop its old classes.
        if (unit->packageSymbol || !holdsClasses(*unit)) return;
        // The name written in the unit wins, then the one from the options. With neither, the unit
        // is reported and goes into the package of the error name, so that its classes still get
        // an owner and a full name.
        NamePtr packageName;
        std::string written = dottedText(unit->packageName);
        if (!written.empty()) packageName = e_.names_->intern(written);
        else if (!e_.options_->packageName.empty()) packageName = e_.names_->intern(e_.options_->packageName);
        else {
            e_.report(*unit, "enter.default.pkg.missed");
            packageName = e_.names_->error;
        }
        auto package = e_.symbols_->findPackage(packageName);
        if (!package) {
            package = std::make_shared<PackageSymbol>();
            package->name = packageName;
            e_.symbols_->addPackage(package);
        }
        // The package lies where its first unit is: that unit again after a recompilation, or this one
        // once the first one's source has gone.
        if (package->origin.source == unit->source || !e_.holdsUnit(package->origin.source))
            package->origin = originOf(*unit);
        // Must be set before the definitions are visited, because enterClass takes the package of
        // a class from the unit in its environment.
        unit->packageSymbol = package;
        // Each level works on its own copy of the environment, so what is set for one declaration
        // never leaks to its siblings or its caller.
        EnvNode inner = env;
        inner.unit = unit;
        for (auto& d : unit->definitions) visitTree(d, inner);
    }

    void visitClass(const std::shared_ptr<ClassTree>& tree, EnvNode& env) override { enterClass(tree, env, {}); }

    // `instanceOf` is the template when the tree is the copy that makes one of its instances.
    std::shared_ptr<ClassSymbol> enterClass(const std::shared_ptr<ClassTree>& tree, EnvNode& env,
                                            const std::shared_ptr<TemplateType>& instanceType) {
        auto package = env.unit ? symbolAs<PackageSymbol>(env.unit->packageSymbol) : nullptr;
        auto& names = *e_.names_;
        auto cls = std::make_shared<ClassSymbol>();
        cls->name = tree->name && tree->name->name ? tree->name->name : names.error;
        std::string packageText = package ? package->name->getString() : names.error->getString();
        // Package and class name joined by a dot, so class C of package a.b is a.b.C. For a
        // template instance the class name is the instance key, which makes this the same text
        // that instantiate() searches for before it copies anything.
        cls->fullName = names.intern(packageText + "." + cls->name->getString());
        cls->origin = originOf(*tree);
        cls->flags = tree->modifiers;
        cls->owner = package;
        cls->members = std::make_shared<MutableScope>(std::weak_ptr<Scope>{}, cls);
        if (instanceType) {
            // The type was made for the template by instantiate(); from here on it names the
            // instance's own class, and type and class point at each other.
            instanceType->symbol = cls;
            cls->type = instanceType;
        } else if (!tree->templateParameters.empty()) {
            // The template's own type carries its own type variables as arguments. resolveType
            // compares against exactly this type object to tell the bare template from one that
            // already has its arguments.
            auto own = std::make_shared<TemplateType>(cls);
            cls->type = own;
            for (auto& p : tree->templateParameters) {
                auto var = std::make_shared<TypeVarSymbol>();
                var->name = p.name && p.name->name ? p.name->name : names.error;
                var->origin = p.name ? originOf(*p.name) : cls->origin;
                var->owner = cls;
                auto tv = std::make_shared<TypeVariable>(var);
                var->type = tv;
                if (p.name) {
                    p.name->symbol = var;
                    p.name->type = tv;
                }
                own->typeArguments.push_back(tv);
                cls->typeParameters.push_back(var);
            }
        } else {
            cls->type = std::make_shared<ClassType>(cls);
        }
        // The second pass finds the symbol through this link, and enterClassOnDemand uses it to
        // check that a tree found by name really belongs to the class it was asked for.
        tree->symbol = cls;

        // The search has to come before addClass, or the class would find itself. A duplicate is
        // reported but still added, so its members are entered and checked like those of any other
        // class.
        if (auto earlier = e_.symbols_->findClass(package ? package->name : names.error, cls->name)) {
            std::string path = e_.pathOf(earlier->origin.source);
            e_.report(placeOf(tree), "enter.class.decl.duplicate",
                      {cls->name->getString(), path.empty() ? "Unknown" : path});
        }
        e_.symbols_->addClass(cls);
        // Only classes of the base package may become the built-in types; a class of the same name
        // elsewhere stays an ordinary class.
        if (package && package->name == names.basePackage) fillWellKnownSlot(cls);
        // Stored with its unit under the full name, since both enterClassOnDemand and
        // instantiate() later need the tree and the unit it was written in.
        e_.trees_->putClass(cls->fullName->getString(), tree, env.unit);

        EnvNode inner = env;
        inner.classTree = tree;
        inner.methodTree = nullptr;
        inner.variableTree = nullptr;
        for (auto& m : tree->members) {
            // The visit creates the member's symbol and puts it on the tree, where addMember reads
            // it. In the other order addMember would find no symbol and leave the member out of
            // the class.
            visitTree(m, inner);
            addMember(*cls, m);
        }
        return cls;
    }

    void visitVariable(const std::shared_ptr<VariableTree>& tree, EnvNode& env) override {
        // The type stays unset here, because the classes it names may belong to units that have
        // not been entered yet; SymbolEnter fills it in.
        auto var = std::make_shared<VarSymbol>();
        var->name = tree->name && tree->name->name ? tree->name->name : e_.names_->error;
        var->origin = originOf(*tree);
        var->flags = tree->modifiers;
        var->owner = env.owner();
        var->isParameter = tree->isParameter;
        tree->symbol = var;
    }

    void visitMethod(const std::shared_ptr<MethodTree>& tree, EnvNode& env) override {
        auto m = std::make_shared<MethodSymbol>();
        fillMethod(*m, tree, env);
    }

    void visitEvent(const std::shared_ptr<EventTree>& tree, EnvNode& env) override {
        auto ev = std::make_shared<EventSymbol>();
        // An event declaration found while a method is being entered is local to that method; with
        // no method around it, it belongs to the class.
        ev->classLevel = env.methodTree == nullptr;
        fillMethod(*ev, tree, env);
        std::string eventName = tree->name && tree->name->name ? tree->name->name->getString() : "";
        // Set after fillMethod, which has stored the bare event name. The target becomes part of
        // the name, so the same event of two targets does not clash: target a.b with event click
        // gives a.b$click.
        ev->name = e_.names_->intern(dottedText(tree->target) + "$" + eventName);
    }

private:
    // Shared by methods and events. The symbol must already be owned by a shared_ptr, because
    // shared_from_this() below hands out another owner for the tree; both callers create it with
    // make_shared.
    void fillMethod(MethodSymbol& m, const std::shared_ptr<MethodTree>& tree, EnvNode& env) {
        m.name = tree->name && tree->name->name ? tree->name->name : e_.names_->error;
        m.origin = originOf(*tree);
        m.flags = tree->modifiers;
        m.owner = env.owner();
        m.methodKind = tree->methodKind;
        tree->symbol = std::static_pointer_cast<MethodSymbol>(m.shared_from_this());
        EnvNode inner = env;
        inner.methodTree = tree;
        inner.variableTree = nullptr;
        for (auto& p : tree->parameters) {
            visitTree(p, inner);
            auto param = symbolAs<VarSymbol>(p->symbol);
            if (!param) continue;
            // A parameter is compared only with those before it and reported at most once: for
            // three parameters of one name, the second and the third each give one report.
            // Duplicates are still added, so the positions of the list keep matching the source.
            for (auto& earlier : m.parameters)
                if (earlier->name == param->name) {
                    e_.report(placeOf(p), "enter.parameter.name.duplicate", {param->name->getString()},
                              int32_t(LogLevel::ERROR));
                    break;
                }
            m.parameters.push_back(param);
        }
    }

    void addMember(ClassSymbol& cls, const StmtPtr& memberTree) {
        auto decl = std::dynamic_pointer_cast<AnnotatedTree>(memberTree);
        SymbolPtr member;
        if (auto v = treeAs<VariableTree>(memberTree)) member = v->symbol;
        else if (auto m = treeAs<MethodTree>(memberTree)) member = m->symbol;
        else if (auto ev = treeAs<EventTree>(memberTree)) member = ev->symbol;
        // Statements other than variables, methods and events have no member symbol and are passed
        // over.
        if (!member || !decl) return;
        // The new member is not in the scope yet, so it cannot match itself. Two methods clash
        // only when their method kinds agree, which lets a getter and a setter share a name; other
        // members clash when their symbol kinds agree, so a variable and a method of one name are
        // allowed.
        for (auto& other : cls.members->symbolsByName(member->name)) {
            bool duplicate =
                isMethodSymbol(member) && isMethodSymbol(other)
                    ? symbolAs<MethodSymbol>(member)->methodKind == symbolAs<MethodSymbol>(other)->methodKind
                    : member->getKind() == other->getKind();
            if (!duplicate) continue;
            std::string key = "enter.member.name.duplicate";
            if (member->getKind() == SymbolKind::VAR) key = "enter.var.name.duplicate";
            else if (member->getKind() == SymbolKind::METHOD) {
                static const char* const byKind[] = {"enter.method.name.duplicate", "enter.getter.name.duplicate",
                                                     "enter.setter.name.duplicate", "enter.event-decl.name.duplicate"};
                int32_t kind = symbolAs<MethodSymbol>(member)->methodKind;
                // The table is indexed by method kind, so its order must follow the kind values 0
                // to 3. A kind outside that range keeps the general member key.
                if (kind >= 0 && kind <= 3) key = byKind[kind];
            }
            e_.report(placeOf(decl), key, {member->name->getString()}, e_.duplicateLevel());
            break;
        }
        // Added even after a duplicate report, so the second pass and later lookups still see
        // every member.
        cls.members->add(member);
    }

    void fillWellKnownSlot(const std::shared_ptr<ClassSymbol>& cls) {
        auto& n = *e_.names_;
        auto& t = *e_.symbols_;
        // The first class to claim a slot keeps it; a later class of the same name leaves it as it
        // is.
        auto fill = [](std::shared_ptr<ClassSymbol>& slot, const std::shared_ptr<ClassSymbol>& c) {
            if (!slot) slot = c;
        };
        const NamePtr& name = cls->name;
        // A slot expects a class of the right shape: the basic types must be plain classes,
        // iterator and map entry must be templates. A class with the right name and the wrong
        // shape leaves the slot empty, which checkLibrary then reports.
        if (!cls->isTemplate()) {
            if (name == n.typeText) fill(t.textClass, cls);
            else if (name == n.typeInt) fill(t.intClass, cls);
            else if (name == n.typeLong) fill(t.longClass, cls);
            else if (name == n.typeChar) fill(t.charClass, cls);
            else if (name == n.typeBool) fill(t.boolClass, cls);
            else if (name == n.typeByte) fill(t.byteClass, cls);
            else if (name == n.typeFloat) fill(t.floatClass, cls);
            else if (name == n.typeDouble) fill(t.doubleClass, cls);
        } else {
            if (name == n.iterator) fill(t.iteratorClass, cls);
            else if (name == n.mapEntry) fill(t.mapEntryClass, cls);
        }
    }

    Enter& e_;
};

// Types of declarations, super classes, hierarchy checks and output names.
class SymbolEnter : public TreeVisitor<void, EnvNode&> {
public:
    explicit SymbolEnter(Enter& enter) : e_(enter) {}

    void visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& unit, EnvNode& env) override {
        if (!holdsClasses(*unit)) return;
        // Annotations run before the name is made here, as they do for classes and members below:
        // the mangler is asked only while the output name is still empty, so a name set earlier is
        // kept.
        e_.processAnnotations(1, unit);
        if (auto package = unit->packageSymbol; package && package->outputName.empty())
            package->outputName = e_.mangler_->mangle(package);
        EnvNode inner = env;
        inner.unit = unit;
        for (auto& d : unit->definitions) visitTree(d, inner);
    }

    void visitClass(const std::shared_ptr<ClassTree>& tree, EnvNode& env) override {
        auto cls = symbolAs<ClassSymbol>(tree->symbol);
        // A class that was completed on demand for an earlier declaration is skipped when the turn
        // of its own unit comes.
        if (!cls || cls->state > STATE_ENTERED) return;
        EnvNode inner = env;
        inner.classTree = tree;
        inner.methodTree = nullptr;
        inner.variableTree = nullptr;

        // Super classes are entered first; meeting one that is still collecting its own means a cycle.
        bool circular = false;
        if (tree->superclass) {
            std::vector<std::shared_ptr<ClassSymbol>> supers;
            ClassSuperSymbolCollector(*e_.symbols_, *e_.names_, *cls).visitTree(tree->superclass, supers);
            for (auto& s : supers) {
                if (s == cls || s->state == STATE_ENTERING) {
                    e_.report(*tree->superclass, "enter.class.circle.extends",
                              {cls->name->getString(), s->name->getString()});
                    circular = true;
                } else if (s->state == STATE_NOT_ENTERED) {
                    // Marked just before going into the super class, so that a path leading back
                    // here is noticed. With A extending B and B extending A, entering A marks it
                    // and enters B; B meets A still marked, reports the cycle and stays without a
                    // super class; then A links to B. The cycle is reported once and the chain
                    // ends at B.
                    cls->state = STATE_ENTERING;
                    e_.enterClassOnDemand(s);
                }
            }
        }

        // Moves on before any type is resolved. resolveType starts only classes that are not
        // entered at all, so a default type, super class or member that names this class again
        // does not start it a second time.
        cls->state = STATE_ENTERED;
        if (cls->outputName.empty()) cls->outputName = e_.mangler_->mangle(cls);
        // Defaults are resolved ahead of the super class and the members, because a bare use of
        // this template there needs them to build its default instance. The copy made for an
        // instance has no template parameters left, so the loop does nothing for it.
        for (size_t i = 0; i < tree->templateParameters.size() && i < cls->typeParameters.size(); ++i) {
            auto& p = tree->templateParameters[i];
            if (!p.defaultType) continue;
            if (auto tv = typeAs<TypeVariable>(cls->typeParameters[i]->type))
                tv->defaultType = e_.resolveType(p.defaultType, inner);
        }

        // A super class that closes a cycle is not linked, so that no super chain ever loops.
        if (tree->superclass && !circular) {
            EnvNode superEnv = inner;
            // With this flag a type parameter is refused as super class, and a template named
            // without arguments stays the template instead of becoming its default instance.
            superEnv.classRequired = true;
            TypePtr super = e_.resolveType(tree->superclass, superEnv);
            if (auto superClass = classOf(super)) {
                cls->superClass = superClass;
                // The symbol alone would lose the type arguments, so the type of the class also
                // keeps the super class as it was written.
                if (auto own = typeAs<ClassType>(cls->type)) own->superType = super;
            } else if (super) {
                // Reached by a type with no class behind it. A null type gives no report here;
                // resolveType has reported a name it could not find.
                e_.report(*tree->superclass, "enter.type.super.limited");
            }
        }

        // The class's reference to itself has no tree behind it, so no later visit would finish
        // it; it is created complete with its type.
        auto self = std::make_shared<VarSymbol>();
        self->name = e_.names_->thisName;
        self->type = cls->type;
        self->owner = cls;
        self->origin = cls->origin;
        self->state = STATE_COMPLETED;
        cls->thisVariable = self;

        // Runs after the super class is linked and before the checks below, which read properties
        // and flags of both classes. The super class was entered earlier, so its own annotations
        // have been processed by then.
        e_.processAnnotations(1, tree);

        if (auto super = cls->superClass; super && tree->superclass) {
            if (cls->hasProperty(e_.names_->externalBaseClass))
                e_.report(*tree->superclass, "enter.class.extends.super-with-external");
            if (cls->hasFlag(FLAG_ALIAS_CLASS) && !super->hasProperty(e_.names_->referenceClass))
                e_.report(*tree->superclass, "enter.alias-class.super.must-alias");
            if (super->hasFlag(FLAG_FORBID_EXTENDS))
                e_.report(*tree->superclass, "enter.class.super.forbid-extends", {super->name->getString()});
        }

        // Members come last, when the super class is linked and has its output names:
        // overriddenName depends on both.
        for (auto& m : tree->members) visitTree(m, inner);
        cls->state = STATE_COMPLETED;
    }

    void visitVariable(const std::shared_ptr<VariableTree>& tree, EnvNode& env) override {
        auto var = symbolAs<VarSymbol>(tree->symbol);
        if (!var) return;
        var->state = STATE_ENTERED;
        e_.processAnnotations(1, tree);
        if (var->outputName.empty()) var->outputName = e_.mangler_->mangle(var);
        if (var->isParameter && tree->init) {
            // Every parameter with an initializer counts as having a default, but a code
            // expression is not stored as its value; code that looks the value up must be ready to
            // find none.
            var->hasDefaultValue = true;
            if (tree->init->getKind() != TreeKind::CODE_EXPRESSION) e_.trees_->putDefaultValue(var, tree->init);
        }
        EnvNode inner = env;
        inner.variableTree = tree;
        // A variable without a written type keeps a null type here, even though its state becomes
        // completed.
        if (tree->varType) var->type = e_.resolveType(tree->varType, inner);
        var->state = STATE_COMPLETED;
    }

    void visitMethod(const std::shared_ptr<MethodTree>& tree, EnvNode& env) override { enterMethod(tree, env, true); }
    void visitEvent(const std::shared_ptr<EventTree>& tree, EnvNode& env) override { enterMethod(tree, env, false); }

private:
    void enterMethod(const std::shared_ptr<MethodTree>& tree, EnvNode& env, bool checks) {
        auto m = symbolAs<MethodSymbol>(tree->symbol);
        if (!m) return;
        m->state = STATE_ENTERED;
        e_.processAnnotations(1, tree);
        // Three sources in order: a name already set, the name of the overridden method, then the
        // mangler. An override must not reach the mangler first, or its name could differ from
        // that of the method it overrides.
        if (m->outputName.empty()) m->outputName = overriddenName(*m);
        if (m->outputName.empty()) m->outputName = e_.mangler_->mangle(m);
        auto cls = env.classSymbol();
        if (checks) {
            if (m->methodKind == METHOD_EVENT_DECL && cls && cls->hasFlag(FLAG_ALIAS_CLASS))
                e_.report(placeOf(tree), "enter.event-decl.cannot-in-alia-class");
            // An implicit conversion works on its object alone, so it must take no parameters and
            // must declare the type it converts to.
            if (m->hasFlag(FLAG_IMPLICIT_CAST) && (!tree->parameters.empty() || !tree->returnType))
                e_.report(placeOf(tree), "enter.method.conversion.err", {m->name->getString()});
        }
        EnvNode inner = env;
        inner.methodTree = tree;
        inner.variableTree = nullptr;
        for (auto& p : tree->parameters) visitTree(p, inner);
        m->type = tree->returnType ? e_.resolveType(tree->returnType, inner) : e_.symbols_->voidType();
        // A return type that failed to resolve is treated like a missing one, so a completed
        // method always gets a type from this pass.
        if (!m->type) m->type = e_.symbols_->voidType();
        m->state = STATE_COMPLETED;
    }

    // An overriding virtual method keeps the name of the first common method of that name in the
    // direct super class, so that overriding survives in the generated code.
    std::string overriddenName(const MethodSymbol& m) {
        // An empty result means that nothing is overridden and sends the caller to the mangler.
        // Only the direct super class is searched, yet a name travels down a longer chain: if B
        // takes the name of its method from A, then C extending B takes the same name from B.
        if (!m.hasFlag(FLAG_VIRTUAL_METHOD) || m.getKind() != SymbolKind::METHOD) return {};
        auto owner = symbolAs<ClassSymbol>(m.getOwner());
        auto super = owner ? owner->superClass : nullptr;
        if (!super || !super->members) return {};
        for (auto& s : super->members->symbolsByName(m.name)) {
            auto other = symbolAs<MethodSymbol>(s);
            if (other && other->getKind() == SymbolKind::METHOD && other->methodKind == METHOD_COMMON)
                return other->outputName;
        }
        return {};
    }

    Enter& e_;
};

// ---- the component ------------------------------------------------------------------------------

Enter::Enter(const ContextPtr& context)
    : context_(context), names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)),
      messages_(Messages::instance(context)), options_(Options::instance(context)),
      trees_(TreeTable::instance(context)), mangler_(NameMangler::instance(context)),
      sources_(SourceManager::instance(context)) {}

std::shared_ptr<Enter> Enter::instance(const ContextPtr& context) { return Context::instance<Enter>(context); }

void Enter::enterSymbols() {
    // The units are copied to a list of their own, because entering them writes class entries into
    // the same tree table.
    std::vector<std::shared_ptr<CompilationUnitTree>> units;
    for (auto& entry : trees_->units()) units.push_back(entry.unit);
    enterSymbols(units);
}

void Enter::enterSymbols(const std::vector<std::shared_ptr<CompilationUnitTree>>& units) {
    // Classes left from an earlier entering of the same source go first, for all units, before any
    // new one is added; otherwise a recompiled class would be reported as a duplicate of its
    // former self. Units that were entered already keep their classes, since the first pass will
    // skip them.
    for (auto& unit : units)
        if (unit && !unit->packageSymbol) symbols_->removeClassesOfSource(unit->source);
    for (auto& unit : units) topLevel(unit);
    checkLibrary();
    // Without the basic classes the second pass would work with empty slots, so a fatal error ends
    // the phase here. The first pass has run by then, and its symbols stay in place.
    if (messages_->hasFatalError()) return;
    for (auto& unit : units) symbolPass(unit);
    // Has to follow the second pass, since the search climbs super classes that are linked only
    // there.
    findWellKnownMembers();
    runPlatformHook();
}

// Runs both passes for a single unit and nothing else: old classes of its source are not removed,
// and the library checks and the platform hook are left out. The caller has to have those in
// order.
void Enter::enterUnit(const std::shared_ptr<CompilationUnitTree>& unit) {
    topLevel(unit);
    symbolPass(unit);
}

void Enter::topLevel(const std::shared_ptr<CompilationUnitTree>& unit) {
    if (!unit) return;
    EnvNode env;
    TopLevelEnter(*this).visitTree(unit, env);
}

void Enter::symbolPass(const std::shared_ptr<CompilationUnitTree>& unit) {
    if (!unit) return;
    EnvNode env;
    SymbolEnter(*this).visitTree(unit, env);
}

void Enter::enterClassOnDemand(const std::shared_ptr<ClassSymbol>& cls) {
    // A class whose step is already under way (state 2) or done is not entered again.
    if (!cls || cls->state == STATE_ENTERED || cls->state >= STATE_COMPLETED) return;
    const TreeTable::ClassEntry* entry = trees_->findClass(cls->fullName->getString());
    // Full names can be declared twice, and the entry may then hold the tree of the other class.
    // In that case nothing is done here, and this class waits for the pass over its own unit.
    if (!entry || !entry->cls || entry->cls->symbol != cls) return;
    // Starts from a fresh environment holding only the class's own unit, so that its names are
    // resolved by its own package and not by that of the code that needed it.
    EnvNode env;
    env.unit = entry->unit;
    // A class of its own, even when a template instance's copy needs it first: its reports are its own.
    int quiet = std::exchange(quietCopies_, 0);
    SymbolEnter(*this).visitTree(entry->cls, env);
    quietCopies_ = quiet;
}

void Enter::checkLibrary() {
    const std::pair<const NamePtr*, std::shared_ptr<ClassSymbol>*> required[] = {
        {&names_->typeText, &symbols_->textClass},     {&names_->typeInt, &symbols_->intClass},
        {&names_->typeLong, &symbols_->longClass},     {&names_->typeBool, &symbols_->boolClass},
        {&names_->typeChar, &symbols_->charClass},     {&names_->typeByte, &symbols_->byteClass},
        {&names_->typeFloat, &symbols_->floatClass},   {&names_->typeDouble, &symbols_->doubleClass},
        {&names_->iterator, &symbols_->iteratorClass}, {&names_->mapEntry, &symbols_->mapEntryClass},
    };
    // Goes through the whole table instead of stopping at the first gap, so one run names every
    // missing class.
    for (auto& [name, slot] : required)
        if (!*slot) reportFatal("enter.basic-type.missed", {(*name)->getString()});
}

namespace {
// The first method of that name in the class or its super classes, nearest first, whose method kind
// is accepted.
std::shared_ptr<MethodSymbol> findMember(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, bool readerToo) {
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        for (auto& s : c->members->symbolsByName(name)) {
            auto m = symbolAs<MethodSymbol>(s);
            if (!m || m->getKind() != SymbolKind::METHOD) continue;
            // With readerToo a getter is as good as a method, so the library may declare such a
            // member either way. Setters and event declarations are passed over and the search
            // goes on.
            if (m->methodKind == METHOD_COMMON || (readerToo && m->methodKind == METHOD_GETTER)) return m;
        }
        return nullptr;
    });
}
}  // namespace

void Enter::findWellKnownMembers() {
    auto lookUp = [&](const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, bool readerToo) {
        auto m = cls ? findMember(cls, name, readerToo) : nullptr;
        // Reported only when the class exists; a missing class has its own report, and repeating
        // it for each member would add nothing. The result is then null.
        if (!m && cls) reportFatal("enter.basic-type.method.missed", {cls->name->getString(), name->getString()});
        return m;
    };
    auto& t = *symbols_;
    auto& n = *names_;
    t.iteratorHasNext = lookUp(t.iteratorClass, n.hasNext, true);
    t.iteratorNext = lookUp(t.iteratorClass, n.next, true);
    t.mapEntryKey = lookUp(t.mapEntryClass, n.key, true);
    t.mapEntryValue = lookUp(t.mapEntryClass, n.value, true);
    // This class has no place in fillWellKnownSlot or checkLibrary, so it is looked up by name
    // here, and its absence is reported here. Without it the lookups of its methods are skipped.
    t.asyncSchedulerClass = t.findClass(n.basePackage, n.asyncScheduler);
    if (!t.asyncSchedulerClass) {
        reportFatal("enter.basic-type.missed", {n.asyncScheduler->getString()});
        return;
    }
    auto& s = t.asyncSchedulerClass;
    t.createSingleThreadScheduler = lookUp(s, n.createSingleThreadScheduler, false);
    t.submitGlobal = lookUp(s, n.submitGlobal, false);
    t.endSubmitGlobal = lookUp(s, n.endSubmitGlobal, false);
    t.submitScheduler = lookUp(s, n.submitScheduler, false);
    t.endSubmitScheduler = lookUp(s, n.endSubmitScheduler, false);
    t.submitMain = lookUp(s, n.submitMain, false);
    t.endSubmitMain = lookUp(s, n.endSubmitMain, false);
}

void Enter::runPlatformHook() {
    // The context is held weakly, so it may be gone; then there is no hook to run. A platform may
    // also have no entering step of its own, in which case createEnter gives null.
    auto context = context_.lock();
    if (!context) return;
    if (auto hook = PlatformStrategy::instance(context)->createEnter(context)) hook->enterPlatform();
}

void Enter::processAnnotations(int phase, const std::shared_ptr<AnnotatedTree>& declaration) {
    if (auto context = context_.lock()) AnnotationManager::instance(context)->processAnnotations(phase, declaration);
}

// ---- type expressions ---------------------------------------------------------------------------

TypePtr Enter::resolveType(const ExprPtr& expression, const EnvNode& env) {
    // Null means that there is no usable type, and callers have to test for it. On success the
    // type is also stored on the expression, and names get their symbol; where a failed lookup
    // ends in failed(), the expression carries the error type although null is returned.
    if (!expression) return nullptr;
    auto& n = *names_;
    TypePtr result;
    switch (expression->getKind()) {
        case TreeKind::IDENTIFIER: {
            auto id = std::static_pointer_cast<IdentifierTree>(expression);
            // Trees made for a template instance arrive bound to their argument already.
            if (id->symbol &&
                (id->symbol->getKind() == SymbolKind::CLASS || id->symbol->getKind() == SymbolKind::TYPE_VAR)) {
                result = id->symbol->type;
                break;
            }
            // The parser has reported every name it could not read.
            if (!id->name || id->name == n.error) return nullptr;
            // The two built-in names are tested before any lookup, so neither a type parameter nor
            // a class can hide them.
            if (id->name == n.nullName) {
                result = symbols_->nullType();
                break;
            }
            if (id->name == n.typeVariant) {
                result = symbols_->variantType();
                break;
            }
            // Type parameters of the surrounding class come before classes of the same name.
            if (auto cls = env.classSymbol()) {
                for (auto& p : cls->typeParameters)
                    if (p->name == id->name) {
                        if (env.classRequired) {
                            report(*id, "enter.type.typevar.cannot.be.class", {id->name->getString()});
                            return failed(expression);
                        }
                        id->symbol = p;
                        result = p->type;
                        break;
                    }
                // The break above leaves only the loop over the parameters; this one leaves the
                // switch, so a matched parameter is not looked up again as a class.
                if (result) break;
            }
            const auto& found = symbols_->findClasses(id->name);
            std::shared_ptr<ClassSymbol> cls;
            if (found.empty()) {
                report(*id, "enter.class.name.not-found", {id->name->getString()});
                return failed(expression);
            } else if (found.size() == 1) {
                cls = found.front();
            } else {
                // Several classes share the name, so the unit's own package decides. With X in
                // packages a and b, a unit of package a gets a.X and a warning that says so, while
                // a unit of package c gets an error and no type.
                auto package = env.unit ? env.unit->packageSymbol : nullptr;
                for (auto& c : found)
                    if (package && c->getOwner() == package) cls = c;
                if (cls) {
                    report(*id, "enter.class.name.auto-select", {id->name->getString(), cls->fullName->getString()},
                           int32_t(LogLevel::WARNING));
                } else {
                    report(*id, "enter.class.name.ambiguous", {id->name->getString()});
                    return failed(expression);
                }
            }
            // The class must be entered before its type is used below: a template has its default
            // arguments only after that step, and defaultInstance reads them.
            if (cls->state == STATE_NOT_ENTERED) enterClassOnDemand(cls);
            id->symbol = cls;
            // A bare template name stands for its default instance, except where a class is
            // required: the TEMPLATE_TYPE case needs the template itself to give it arguments.
            result = cls->isTemplate() && !env.classRequired ? defaultInstance(cls, *id) : cls->type;
            break;
        }
        case TreeKind::FIELD_ACCESS: {
            auto fa = std::static_pointer_cast<FieldAccessTree>(expression);
            // Everything before the last dot is taken as the package: a.b.C means class C of
            // package a.b. When the package is unknown too, both the package and the class are
            // reported, each at its own part of the expression.
            std::string packageText = dottedText(fa->target);
            NamePtr member = fa->member && fa->member->name ? fa->member->name : n.error;
            NamePtr packageName = n.intern(packageText);
            auto cls = symbols_->findClass(packageName, member);
            if (!cls) {
                if (!symbols_->findPackage(packageName) && fa->target)
                    report(*fa->target, "enter.package.name.not-found", {packageText});
                report(fa->member ? static_cast<const Tree&>(*fa->member) : *fa, "enter.class.name.not-found",
                       {member->getString()});
                return failed(expression);
            }
            if (cls->state == STATE_NOT_ENTERED) enterClassOnDemand(cls);
            fa->symbol = cls;
            if (fa->member) fa->member->symbol = cls;
            result = cls->isTemplate() && !env.classRequired ? defaultInstance(cls, *fa) : cls->type;
            break;
        }
        case TreeKind::ARRAY_TYPE: {
            auto at = std::static_pointer_cast<ArrayTypeTree>(expression);
            EnvNode inner = env;
            // Even in a place that requires a class, the element is an ordinary type of its own,
            // so type parameters and default instances are allowed in it.
            inner.classRequired = false;
            TypePtr element = resolveType(at->elementType, inner);
            // An unresolved element becomes the error type, so the expression is still an array
            // and callers do not get null.
            result = std::make_shared<ArrayType>(element ? element : TypePtr(symbols_->errorType()));
            break;
        }
        case TreeKind::TEMPLATE_TYPE: {
            auto tt = std::static_pointer_cast<TemplateTypeTree>(expression);
            EnvNode baseEnv = env;
            baseEnv.classRequired = true;
            TypePtr base = resolveType(tt->baseType, baseEnv);
            // Only the base has to be the bare template. Arguments are ordinary types, so a
            // template named without arguments becomes its default instance here.
            EnvNode argEnv = env;
            argEnv.classRequired = false;
            std::vector<TypePtr> arguments;
            bool concrete = true;
            for (auto& a : tt->arguments) {
                arguments.push_back(resolveType(a, argEnv));
                if (!isConcrete(a)) concrete = false;
                // Such an argument leaves the type open, which no target can write: it is an error here.
                auto kind = arguments.back() ? arguments.back()->getKind() : TypeKind::CLASS;
                if (a && (kind == TypeKind::VARIANT || kind == TypeKind::VOID || kind == TypeKind::NULL_TYPE))
                    report(*a, "enter.template.arg.invalid");
            }
            auto templateClass = classOf(base);
            // Only the template itself can take arguments. The comparison with its own type turns
            // away a base that already has some, even if the same template class lies behind it.
            if (!templateClass || !templateClass->isTemplate() || base != templateClass->type) {
                if (base) report(*tt->baseType, "enter.template.not-template-class", {dottedText(tt->baseType)});
                return failed(expression);
            }
            if (concrete && instantiationDepth_ < kMaxInstantiationDepth) {
                result = instantiate(templateClass, std::move(arguments), *tt);
            } else {
                // An open type refers to the template and keeps the arguments, but no class is
                // copied for it. This happens when an argument is not concrete, or when 24
                // instances are already being built inside one another.
                auto open = std::make_shared<TemplateType>(templateClass);
                open->typeArguments = std::move(arguments);
                result = open;
            }
            break;
        }
        default: return nullptr;
    }
    expression->type = result;
    return result;
}

// A type expression the phase could not resolve is of the error type, so that attribution, which leaves
// a typed expression alone, neither resolves it again nor reports it, or what is declared of it, again.
TypePtr Enter::failed(const ExprPtr& expression) {
    expression->type = symbols_->errorType();
    return nullptr;
}

bool Enter::isConcrete(const ExprPtr& argument) { return TemplateTypeChecker().concrete(argument); }

TypePtr Enter::defaultInstance(const std::shared_ptr<ClassSymbol>& templateClass, const Tree& at) {
    std::vector<TypePtr> defaults;
    // One parameter without a default is enough to give up: it is reported at the place of use,
    // and the template's own type is returned, so the caller gets a type and not null.
    for (auto& p : templateClass->typeParameters) {
        auto tv = typeAs<TypeVariable>(p->type);
        if (!tv || !tv->defaultType) {
            report(at, "enter.template.default.missed", {templateClass->name->getString()});
            return templateClass->type;
        }
        defaults.push_back(tv->defaultType);
    }
    return instantiate(templateClass, std::move(defaults), at);
}

TypePtr Enter::instantiate(const std::shared_ptr<ClassSymbol>& templateClass, std::vector<TypePtr> arguments,
                           const Tree& at) {
    // First brings the argument list to exactly one entry per parameter, then returns the instance
    // that exists for it or builds a new one. Everything below the loop relies on the two lists
    // having equal length.
    auto& params = templateClass->typeParameters;
    if (arguments.size() > params.size()) {
        report(at, "enter.template.arg.too-much", {templateClass->name->getString()});
        arguments.resize(params.size());
    }
    for (size_t i = 0; i < params.size(); ++i) {
        if (i < arguments.size()) {
            // An argument that could not be resolved is replaced by the error type without a
            // further report; the instance is still built with it.
            if (!arguments[i]) {
                arguments[i] = symbols_->errorType();
                continue;
            }
            auto k = arguments[i]->getKind();
            if (k == TypeKind::VARIANT || k == TypeKind::VOID || k == TypeKind::NULL_TYPE)
                report(at, "enter.template.arg.invalid");
            continue;
        }
        // Parameters beyond the written arguments are filled up in order. With three parameters
        // and one argument, the second and third take their defaults; if the third has none, it
        // becomes the error type and is reported as number 3, counted from one.
        auto tv = typeAs<TypeVariable>(params[i]->type);
        if (tv && tv->defaultType) {
            arguments.push_back(tv->defaultType);
        } else {
            arguments.push_back(symbols_->errorType());
            report(at, "enter.template.arg.missed", {templateClass->name->getString(), int(i + 1)});
        }
    }

    auto package = symbolAs<PackageSymbol>(templateClass->getOwner());
    std::string key = TemplateInstanceKeyPrinter::key(*templateClass, arguments);
    std::string fullName = (package ? package->name->getString() : names_->error->getString()) + "." + key;
    // Equal arguments give an equal key and so share one class. An instance is registered before
    // its members are resolved, so a template whose members name that same instance finds it here
    // instead of copying itself again.
    if (auto existing = symbols_->findClassByFullName(fullName)) return existing->type;

    const TreeTable::ClassEntry* entry = trees_->findClass(templateClass->fullName->getString());
    // With no tree to copy, no instance can be made, and the template's own type stands in for it.
    if (!entry || !entry->cls) return templateClass->type;

    TemplateInstanceArgs args;
    for (size_t i = 0; i < params.size(); ++i) args.byParameter[params[i]->name] = arguments[i];
    TemplateTreeInstanceCopier copier(false, names_);
    auto copy = copier.copy(entry->cls, args);
    // The arguments have taken the place of the parameters, so the copy goes on as a class without
    // parameters of its own.
    copy->templateParameters.clear();
    // A separate name node, so that writing the key into it and clearing its bindings cannot
    // change the name of the template.
    copy->name = std::make_shared<IdentifierTree>(*entry->cls->name);
    copy->name->name = names_->intern(key);
    copy->name->symbol = nullptr;
    copy->name->type = nullptr;

    auto instanceType = std::make_shared<TemplateType>(templateClass);
    instanceType->typeArguments = arguments;
    EnvNode env;
    // The copy belongs to the template's unit, not to the one that uses it: its package and the
    // choice between classes of one name follow the place where the template was written.
    env.unit = entry->unit;
    // Counts the instances being built inside one another and is lowered again below. resolveType
    // reads it to decide when to leave a type open.
    ++instantiationDepth_;
    // The copy's trees lie at the template's places, where the template's own entering reports what
    // is wrong with them; reported again from a copy they would land in the template's file once per
    // instance, and again whenever another file's recompilation makes one.
    ++quietCopies_;
    auto instance = TopLevelEnter(*this).enterClass(copy, env, instanceType);
    // The second pass follows at once, because an instance may be asked for at a time when no pass
    // over a whole unit would reach it any more.
    SymbolEnter(*this).visitTree(copy, env);
    --quietCopies_;
    --instantiationDepth_;
    return instance->type;
}

// ---- diagnostics --------------------------------------------------------------------------------

int32_t Enter::duplicateLevel() const {
    // Duplicate members are errors from source version 4.7 on and only warnings for older sources,
    // which therefore still get through this phase.
    return int32_t(options_->sourceVersion) >= int32_t(SourceVersion::VERSION_4_7) ? int32_t(LogLevel::ERROR)
                                                                                   : int32_t(LogLevel::WARNING);
}

void Enter::report(const Tree& at, const std::string& key, FormatArgs args, int32_t level) {
    // Silences everything reported while an instance's copy is entered; reportFatal does not come
    // through here and is never silenced.
    if (quietCopies_ > 0) return;
    reportAt(*messages_, sources_->uriOf(at.source), at.range(), level < 0 ? int32_t(LogLevel::ERROR) : level, key,
             args);
}

void Enter::reportFatal(const std::string& key, FormatArgs args) {
    // Reported without a place, so the limit on reports per file does not apply to it.
    reportAt(*messages_, Uri{}, Range{}, kLevelFatal, key, args);
}

bool Enter::holdsUnit(SourceId source) const {
    // False for an unknown source as well as for a known one whose unit has left the tree table;
    // in both cases a package that lay there moves to the unit being entered.
    auto s = sources_->sourceOf(source);
    return s && trees_->unitOf(s->getUri()) != nullptr;
}

std::string Enter::pathOf(SourceId source) const {
    auto s = sources_->sourceOf(source);
    // Empty for a source the manager does not know; the duplicate class report then prints Unknown
    // in its place.
    return s ? s->getPath() : std::string();
}

}  // namespace voxc
