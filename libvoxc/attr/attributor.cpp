/*
 * Walks entered compilation units and gives their names and expressions symbols and types,
 * reporting whatever does not fit. The Attributor calls at the end each build a short-lived
 * TreeAttributor, which carries the surrounding declarations down the walk in Frame objects and
 * leaves its results on the trees and symbols. A parent passes a mark saying how a child is used,
 * the child leaves its type, and the parent checks that type through the Checker. The error type
 * means the failure was already reported, so later steps stay silent. Units are attributed before
 * template instances, and a field or parameter needed early is attributed on demand, with the
 * symbol's state preventing repeated work.
 */
#include "attr/attributor.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "annotate/annotation_manager.h"
#include "attr/attr_diagnostics.h"
#include "code/attribution_records.h"
#include "attr/checker.h"
#include "attr/resolver.h"
#include "code/name_mangler.h"
#include "code/scope.h"
#include "code/super_chain.h"
#include "code/symbol.h"
#include "code/symbol_table.h"
#include "code/type.h"
#include "code/type_relations.h"
#include "enter/enter.h"
#include "enter/env_node.h"
#include "enter/platform_strategy.h"
#include "tree/token_kind.h"
#include "tree/tree_table.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

namespace {

// Position marks: each sub-expression gets a fresh set holding only the mark that concerns it.
enum Mark : uint32_t {
    MARK_CALLEE = 1u << 0,
    MARK_ASSIGN_TARGET = 1u << 1,
    // Makes an indexed access look for its writing method as well as its reading one, as an
    // assignment target does. The right side of an exchange is visited without it.
    MARK_EXCHANGE_LEFT = 1u << 2,
    MARK_TYPE = 1u << 3,
    MARK_CLASS_REQUIRED = 1u << 4,
    MARK_LOOP_VARIABLE = 1u << 5,
    MARK_ANNOTATION_ARGUMENT = 1u << 6,
    // Sends a name straight to class lookup, as MARK_TYPE does, so a variable of the same name in
    // embedded code's class reference is not considered.
    MARK_CODE_CLASS = 1u << 7,
    MARK_CODE_MEMBER = 1u << 8,
    MARK_CODE_THIS = 1u << 9,
    // The expression is a whole expression statement.
    MARK_STATEMENT = 1u << 10,
};

using Filter = Resolver::Filter;

// The symbol a name-like tree resolved to.
SymbolPtr symbolOfTree(const TreePtr& t) {
    // Looks through parentheses, so (a) gives the symbol of a. A call or an indexed access gives
    // none, even when a method was recorded on its tree; callers that need that method read it
    // from the tree itself.
    if (!t) return nullptr;
    if (auto id = treeAs<IdentifierTree>(t)) return id->symbol;
    if (auto fa = treeAs<FieldAccessTree>(t)) return fa->symbol;
    if (auto p = treeAs<ParensTree>(t)) return symbolOfTree(p->expression);
    return nullptr;
}

// Pending block tags of one block.
struct BlockState {
    // Tags are pushed at the front and matched at the back, so they have to be closed in the order
    // they were opened. Opening A and then B leaves [B, A]: a call marked A must come before one
    // marked B, and a mark that does not equal the back tag removes nothing.
    std::deque<std::string> pendingTags;
};

// One level of the environment: the declarations around the tree being attributed.
struct Frame {
    // Points at a frame on the stack of an enclosing call, so a Frame must not be kept after the
    // visit that built it returns.
    const Frame* parent = nullptr;
    std::shared_ptr<CompilationUnitTree> unit;
    std::shared_ptr<ClassTree> classTree;
    std::shared_ptr<ClassSymbol> cls;
    std::shared_ptr<MethodTree> methodTree;  // a method or an event handler
    std::shared_ptr<MethodSymbol> method;
    // While this is set, references are credited to the variable instead of the method or class
    // around it; see addReference.
    std::shared_ptr<VarSymbol> var;  // the variable whose initializer is being attributed
    MutableScopePtr scope;
    // Null until visitBlock supplies its own state, so calls in a field initializer or a
    // parameter's default value do no tag bookkeeping. A nested block gets a separate state and
    // cannot close the tags of the block around it.
    BlockState* block = nullptr;
    std::shared_ptr<ForLoopTree> loop;  // the nearest counting loop inside the method

    bool inEvent() const { return method && method->getKind() == SymbolKind::EVENT; }
};

bool isVariable(const SymbolPtr& s) { return s->getKind() == SymbolKind::VAR; }

// Passed by value down the walk. `with` replaces the marks rather than adding to them, and Env{&f}
// starts with none, so a mark reaches just the direct child unless that child's visit hands it on
// deliberately.
struct Env {
    const Frame* f;
    uint32_t marks = 0;
    bool has(uint32_t m) const { return (marks & m) != 0; }
    Env with(uint32_t m) const { return {f, m}; }
};

// Does the work of one Attributor call. Most results go onto trees and symbols; what it keeps
// between visits is the value type of the assignment in progress, the implicitly declared members
// waiting to join their class trees, and the diagnostics already reported. A new object starts
// with all three empty.
class TreeAttributor : public TreeVisitor<void, Env> {
public:
    explicit TreeAttributor(Attributor& owner, const ContextPtr& context)
        : owner_(owner), context_(context), names_(NameTable::instance(context)),
          symbols_(SymbolTable::instance(context)), trees_(TreeTable::instance(context)),
          options_(Options::instance(context)), enter_(Enter::instance(context)),
          mangler_(NameMangler::instance(context)), resolver_(Resolver::instance(context)),
          checker_(Checker::instance(context)), diagnostics_(context),
          platform_(PlatformStrategy::instance(context)->createAttributor(context)) {
        // Done once per pass, before any visit asks the resolver for a name.
        resolver_->collectGlobalClasses();
    }

    // Units at a level other than CLASS_LEVEL are left untouched. The unit's own annotations are
    // processed before its definitions are visited, and the frame made here has no class or
    // method, which is how the visits below recognise the outermost level.
    void attributeUnit(const std::shared_ptr<CompilationUnitTree>& unit) {
        if (!unit || unit->level != CLASS_LEVEL) return;
        processAnnotations(unit);
        Frame f;
        f.unit = unit;
        f.scope = std::make_shared<MutableScope>();
        for (auto& d : unit->definitions) visitTree(d, Env{&f});
    }

    // A template instance's class tree is the enter phase's copy of its template's tree, in no unit's
    // definitions; it is attributed like any class, so that its bodies refer to its own members and what
    // they use is traced for output. Instances met in those bodies are added to the table and taken in
    // turn; what they report that their template reported already is not reported again. The IDE, which
    // writes no code, leaves them alone.
    void attributeInstances() {
        if (options_->ideMode) return;
        diagnostics_.skipRepeats(true);
        // Goes by index and reads the size again each turn, because visiting one instance can
        // append others to the table. An iterator could be invalidated by that growth, and a size
        // read once would miss the new entries.
        for (size_t i = 0; i < trees_->classes().size(); ++i) {
            TreeTable::ClassEntry entry = trees_->classes()[i];  // a copy: attributing may add entries
            auto cls = entry.cls ? symbolAs<ClassSymbol>(entry.cls->symbol) : nullptr;
            // Leaves out entries without a class symbol, classes that are not template instances,
            // and instances already attributed.
            if (!cls || !instanceTypeOf(*cls) || cls->state >= STATE_ATTRIBUTED) continue;
            Frame f;
            f.unit = entry.unit;
            f.scope = std::make_shared<MutableScope>();
            visitClass(entry.cls, Env{&f});
        }
        diagnostics_.skipRepeats(false);
    }

    // Attributes one method afresh in rebuilt class frames. Old references are cleared first,
    // since visits only add to them. Names in the method that still carry a type are passed over
    // by visitIdentifier and visitFieldAccess, so a new resolution needs trees that are not typed
    // yet.
    void attributeMethodAgain(const std::shared_ptr<CompilationUnitTree>& unit, const std::shared_ptr<ClassTree>& t,
                              const std::shared_ptr<MethodTree>& method) {
        auto sym = symbolAs<MethodSymbol>(method->symbol);
        if (!sym) return;
        inClassAgain(unit, t, [&](Env e) {
            sym->references.clear();
            for (auto& p : method->parameters)
                if (auto ps = p ? symbolAs<VarSymbol>(p->symbol) : nullptr) {
                    ps->references.clear();
                    // visitVariable returns at once for a symbol at STATE_ATTRIBUTED, so the state
                    // has to be set back or the parameters would be skipped. STATE_ATTRIBUTING
                    // also keeps ensureParametersAttributed from starting on them when a default
                    // value calls this method.
                    ps->state = STATE_ATTRIBUTING;
                }
            visitMethod(method, e);
        });
    }

    void attributeFieldInitializerAgain(const std::shared_ptr<CompilationUnitTree>& unit,
                                        const std::shared_ptr<ClassTree>& t,
                                        const std::shared_ptr<VariableTree>& field) {
        auto sym = symbolAs<VarSymbol>(field->symbol);
        if (!sym) return;
        inClassAgain(unit, t, [&](Env e) {
            // The initializer's references are the only ones the field collects; those of its declared
            // type went to the class and stay.
            sym->references.clear();
            // attributeInitializer writes the constant and the conversion only when it finds them.
            // Without this reset, a field changed from a literal to a call would keep the old
            // literal as its constant value.
            sym->constantValue = nullptr;
            field->conversion = nullptr;
            sym->state = STATE_ATTRIBUTING;
            attributeInitializer(field, sym, e);
        });
    }

    // Runs `attribute` in the frames attributeUnit and visitClass build around a class's members.
    template <class Attribute>
    void inClassAgain(const std::shared_ptr<CompilationUnitTree>& unit, const std::shared_ptr<ClassTree>& t,
                      Attribute&& attribute) {
        // visitClass attributes nothing of a class kept out of the output.
        auto cls = symbolAs<ClassSymbol>(t->symbol);
        if (!cls || cls->hasFlag(FLAG_FORBID_OUTPUT)) return;
        Frame uf;
        uf.unit = unit;
        uf.scope = std::make_shared<MutableScope>();
        Frame f = classFrame(t, cls, unit);
        f.parent = &uf;
        attribute(Env{&f});
    }

    // ---- declarations --------------------------------------------------------------------------------

    void visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& t, Env) override { attributeUnit(t); }

    // Attributes a class once: the state is raised before its members are visited and again at the
    // end, and a class at STATE_ATTRIBUTED is passed over. Members come first, then class-level
    // code, then the superclass expression. A class kept out of the output is not entered at all,
    // so neither its names nor its bodies are reported on.
    void visitClass(const std::shared_ptr<ClassTree>& t, Env env) override {
        auto cls = symbolAs<ClassSymbol>(t->symbol);
        if (!cls || cls->hasFlag(FLAG_FORBID_OUTPUT) || cls->state >= STATE_ATTRIBUTED) return;
        cls->state = STATE_ATTRIBUTING;
        Frame f = classFrame(t, cls, env.f->unit);
        f.parent = env.f;
        Env e{&f};
        // The arguments go before the processors because visitAnnotation skips an annotation that
        // counts as processed; in the other order its argument names would stay unresolved.
        attributeAnnotations(t, e);
        processAnnotations(t);
        size_t implicitBefore = implicitMembers_.size();
        for (auto& m : t->members) visitTree(m, e);
        for (auto& c : t->codeStatements) visitTree(c, e);
        if (t->superclass) visitTree(t->superclass, e.with(MARK_TYPE));
        // Members declared by assignment are appended only after the loops over the class tree,
        // since growing t->members inside the range loop would invalidate its iterators. The class
        // tree is compared because visits started from here can also queue members for other
        // classes.
        if (int32_t(options_->sourceVersion) <= int32_t(SourceVersion::VERSION_4_6)) {
            for (size_t i = implicitBefore; i < implicitMembers_.size(); ++i)
                if (implicitMembers_[i].first == t) t->members.push_back(implicitMembers_[i].second);
        }
        cls->state = STATE_ATTRIBUTED;
    }

    // Fields and entered parameters bring their symbol along; a local variable has none and gets
    // one here. The steps then run in a fixed order: annotation arguments, the written type, and
    // finally attributeInitializer, which relies on the type tree having been visited.
    void visitVariable(const std::shared_ptr<VariableTree>& t, Env env) override {
        auto sym = symbolAs<VarSymbol>(t->symbol);
        if (sym && sym->state >= STATE_ATTRIBUTED) return;
        const Frame& f = *env.f;
        NamePtr name = t->name ? t->name->name : names_->error;
        if (!sym) {
            sym = std::make_shared<VarSymbol>();
            sym->name = name;
            sym->origin = {t->source, t->range()};
            sym->flags = t->modifiers;
            sym->isParameter = t->isParameter;
            if (f.method) sym->owner = f.method;
            else if (f.cls) sym->owner = f.cls;
            t->symbol = sym;
            // The local enters its scope before its initializer is visited, so it is already
            // declared when names inside that initializer are looked up.
            declareLocal(sym, t->name ? TreePtr(t->name) : TreePtr(t), f);
        }
        // Marks the variable as in progress. ensureMemberAttributed recognises a circle of
        // initializers by meeting a field in this state.
        sym->state = STATE_ATTRIBUTING;
        attributeAnnotations(t, env);
        if (t->varType) visitTree(t->varType, env.with(MARK_TYPE));
        attributeInitializer(t, sym, env);
    }

    // What follows a variable's declared type: its initializer, the type and the checks that depend on it.
    void attributeInitializer(const std::shared_ptr<VariableTree>& t, const std::shared_ptr<VarSymbol>& sym, Env env) {
        const Frame& f = *env.f;
        NamePtr name = t->name ? t->name->name : names_->error;
        if (t->init) {
            // The initializer is visited in a copy of the frame that names this variable, so that
            // what it uses is recorded on the variable. Scope, method and block state are shared
            // with the surrounding frame, so block tags opened in the initializer still count for
            // the block.
            Frame vf = f;
            vf.parent = env.f;
            vf.var = sym;
            visitTree(t->init, Env{&vf});
        }
        const bool initFailed = failed(t->init);
        TypePtr declared = t->varType ? t->varType->type : nullptr;
        // A written type that came out as void gives way to the type the symbol already has, if
        // there is one.
        if (declared && declared->getKind() == TypeKind::VOID && sym->type) declared = sym->type;
        // A declared type that named nothing was reported where it is written; the variable is of the
        // error type, which no value is checked against.
        const bool declaredFailed = isErroneous(declared);
        TypePtr type = declared;
        // Embedded code is of the variant type and is not checked against a declared type. Without
        // a declared type the variable simply becomes variant; inside an async method such an
        // initializer is an error.
        bool initIsCode = t->init && t->init->getKind() == TreeKind::CODE_EXPRESSION;
        // Without a written type the initializer decides: one of type int makes the variable an
        // int. No initializer, or one that yields no value, is reported; one that failed was
        // reported already and only leads to the error type set below.
        if (!type) {
            if (!t->init) {
                report(nameTree(t), "attr.var.type.cannot-infer", {name->getString()});
            } else if (!hasType(t->init->type)) {
                if (!initFailed) report(t->init, "attr.var.type.infer-failed", {name->getString()});
            } else {
                type = t->init->type;
            }
        }
        // Every way to here without a type reported why: the variable's uses report nothing more.
        if (!type) type = symbols_->errorType();
        sym->type = type;
        if (t->init) {
            if (initIsCode) {
                if (f.method && f.method->hasFlag(FLAG_ASYNC)) report(t->init, "attr.var.initializer.code.in-async");
            } else if (declared && !declaredFailed && !initFailed) {
                // fitValue answers whether the value fits and which conversion it needs. The
                // conversion is stored on the tree only when there is something to convert, so an
                // empty field means the value is used as it is.
                auto conv = checker_->fitValue(t->init, type);
                if (conv.first) {
                    if (conv.second.kind != CONVERSION_NONE) t->conversion = std::make_shared<Conversion>(conv.second);
                } else {
                    report(t->init, "attr.var.initializer.type.not-match", {name->getString()});
                }
            }
            // Only a bare literal becomes the constant value. An initializer such as -1 written
            // with a unary minus, or a literal in parentheses, is a different kind of tree and
            // records nothing.
            if (auto lit = treeAs<LiteralTree>(t->init)) sym->constantValue = std::make_shared<ConstValue>(lit->value);
        }
        // Processors run once the type is settled, and before the output name is made: a name that
        // is already set at the next line is kept, and only an empty one is mangled.
        processAnnotations(t);
        if (sym->outputName.empty()) sym->outputName = mangler_->mangle(sym);
        bool member = !f.method && f.cls;
        // A non-static member of an alias class has to carry an output name property and must not
        // have an initializer. Either an initializer or a missing property is enough for the
        // report.
        if (member && f.cls->hasFlag(FLAG_ALIAS_CLASS) && !sym->hasFlag(FLAG_STATIC) &&
            (t->init || !sym->hasProperty(names_->outputName)))
            report(nameTree(t), "attr.var.decl-in.alias-class");
        // A variable of a class marked FLAG_FORBID_NEW must have an initializer or the nullable
        // mark. Parameters are exempt, since their value comes from the call.
        if (!sym->isParameter && !t->init) {
            auto cls = classOf(type);
            if (cls && cls->hasFlag(FLAG_FORBID_NEW) && !sym->hasFlag(FLAG_NULLABLE_MARK))
                report(nameTree(t), "attr.var.forbid.new", {name->getString()});
        }
        EnvNode node = envNode(f);
        node.variableTree = t;
        // The platform step comes last, when type, conversion and output name are in place. The
        // variable still counts as in progress until it returns.
        platform_->attributeVariable(t, node);
        sym->state = STATE_ATTRIBUTED;
    }

    // Builds the body frame, puts the parameters into its scope and only then visits the body, so
    // that the body finds them. checkMethod runs last, when parameters and body have their types.
    // A method without a symbol is skipped.
    void visitMethod(const std::shared_ptr<MethodTree>& t, Env env) override {
        auto sym = symbolAs<MethodSymbol>(t->symbol);
        if (!sym) return;
        Frame f = bodyFrame(*env.f, t, sym);
        Env e{&f};
        processAnnotations(t);
        for (auto& p : t->parameters) attributeParameter(p, e);
        if (t->body) visitTree(t->body, e);
        checker_->checkMethod(t, sym, f.cls);
    }

    // Handles both handlers that are class members and those written inside a method body.
    // Parameters, return type and body are attributed even when the target is no class; only the
    // match against the event's declaration is left out then.
    void visitEvent(const std::shared_ptr<EventTree>& t, Env env) override {
        const Frame& outer = *env.f;
        auto sym = symbolAs<EventSymbol>(t->symbol);
        if (!sym) {
            // A handler inside a method body: the enter phase only sees class members.
            sym = std::make_shared<EventSymbol>();
            // The name joins target and event, so a handler for `clicked` on `button` is called
            // button$clicked. A target that is not a plain chain of names contributes the error
            // name's text instead.
            sym->name = names_->intern(targetText(t->target) + "$" + (t->name ? t->name->name->getString() : ""));
            sym->origin = {t->source, t->range()};
            sym->flags = t->modifiers;
            sym->owner = outer.method ? SymbolPtr(outer.method) : SymbolPtr(outer.cls);
            sym->methodKind = t->methodKind;
            t->symbol = sym;
        }
        bool classLevel = !outer.method;
        // What a handler inside a method body uses, the method uses: the output analysis reaches the
        // handler's own references through it.
        if (!classLevel) addReference(sym, outer);
        // Visited in the outer environment, so the target's references belong to the surrounding
        // method or class and the handler's parameters are not in scope for it.
        if (t->target) visitTree(t->target, env.with(0));
        Frame f = bodyFrame(outer, t, sym);
        Env e{&f};
        processAnnotations(t);
        // Decided before the loop, because the loop itself fills sym->parameters. Testing inside
        // it would stop after the first parameter was added.
        bool freshParameters = sym->parameters.empty() && !t->parameters.empty();
        for (auto& p : t->parameters) {
            attributeParameter(p, e);
            if (freshParameters)
                if (auto ps = symbolAs<VarSymbol>(p->symbol)) sym->parameters.push_back(ps);
        }
        if (t->returnType && !sym->type) {
            visitTree(t->returnType, e.with(MARK_TYPE));
            sym->type = t->returnType->type;
        }
        // A handler without a written return type returns nothing, and visitReturn checks against
        // this type, so it has to be set before the body is visited.
        if (!sym->type) sym->type = symbols_->voidType();
        if (sym->outputName.empty()) sym->outputName = mangler_->mangle(sym);
        if (t->body) visitTree(t->body, e);

        TypePtr targetType = t->target ? t->target->type : nullptr;
        auto targetClass = classOf(targetType);
        if (!targetClass) return;
        if (classLevel) {
            auto id = treeAs<IdentifierTree>(t->target);
            // At class level the target has to be a plain name that stands for a variable or a
            // class, and that symbol is recorded as the event's source. Inside a method body other
            // expressions are accepted as well, and no source is recorded.
            SymbolPtr source = id ? id->symbol : nullptr;
            if (source && (source->getKind() == SymbolKind::VAR || source->getKind() == SymbolKind::CLASS))
                sym->eventSource = source;
            else report(t->target, "attr.event.obj.invalid");
        }
        NamePtr eventName = t->name ? t->name->name : names_->error;
        auto decl = symbolAs<MethodSymbol>(resolver_->findMember(targetClass, eventName, Filter::EVENT_DECL));
        TreePtr at = t->name ? TreePtr(t->name) : TreePtr(t);
        if (!decl) {
            report(at, "attr.event.name.not-found", {targetClass->nameText(), eventName->getString()});
            return;
        }
        // Recorded before the parameters are compared, so the handler stays linked to its
        // declaration even when checkHandler finds a mismatch.
        sym->eventDeclaration = decl;
        checker_->checkHandler(at, eventName, sym, decl);
    }

    // The arguments of an annotation its processor has not taken yet; they may name members of any
    // kind, methods too.
    void visitAnnotation(const std::shared_ptr<AnnotationTree>& t, Env env) override {
        if (AnnotationManager::instance(context_)->isProcessed(t)) return;
        for (auto& a : t->arguments)
            if (a) visitTree(a, env.with(MARK_ANNOTATION_ARGUMENT));
    }

    // ---- statements ----------------------------------------------------------------------------------

    void visitBlock(const std::shared_ptr<BlockTree>& t, Env env) override {
        // Gives the statements a scope and a tag state of their own. Both end with the block, so a
        // tag opened in it must be closed by a later call in the same block, not in a nested one.
        Frame f = scopeFrame(*env.f);
        BlockState state;
        f.block = &state;
        Env e{&f};
        StmtPtr last;
        for (auto& s : t->statements) {
            if (!s) continue;
            visitTree(s, e);
            last = s;
        }
        // Whatever was not closed is reported from the oldest tag to the newest, at the last
        // statement. A tag known to blockTagMethods is reported by the name of its method, any
        // other by the tag's own text.
        while (!state.pendingTags.empty()) {
            std::string tag = state.pendingTags.back();
            state.pendingTags.pop_back();
            TreePtr at = last ? TreePtr(last) : TreePtr(t);
            auto it = symbols_->blockTagMethods.find(names_->intern(tag));
            if (it != symbols_->blockTagMethods.end() && it->second)
                report(at, "attr.block.tags.not-empty", {it->second->nameText()});
            else report(at, "attr.block.tag.not-found", {tag});
        }
    }

    void visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, Env env) override {
        // This mark is what permits a call of a FLAG_DEBUG method; visitMethodInvoke reports such
        // a call when it stands inside a larger expression.
        visitTree(t->expression, env.with(MARK_STATEMENT));
    }

    void visitIf(const std::shared_ptr<IfTree>& t, Env env) override {
        checkCondition(t->condition, env, "attr.if.condition.not-bool");
        visitTree(t->thenBlock, env.with(0));
        visitTree(t->elsePart, env.with(0));
    }

    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, Env env) override {
        checkCondition(t->condition, env, "attr.while.condition.not-bool");
        visitTree(t->body, env.with(0));
    }

    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, Env env) override {
        // A variable the loop declares is the loop's own: a later loop of the same name declares its own.
        Frame f = scopeFrame(*env.f);
        f.loop = t;
        // Has to come before noteOwnVariable and noteCountsDown are called for this loop, so that
        // what this visit notes is not dropped again.
        owner_.forgetLoop(t.get());
        Env e{&f};
        if (t->variable) visitTree(t->variable, e.with(MARK_LOOP_VARIABLE));
        for (auto* part : {&t->from, &t->to, &t->step})
            if (*part) visitTree(*part, e.with(0));
        // The variable, both bounds and the step must each be int or long. Parts left out are not
        // checked, and failed ones were reported already.
        for (auto* part : {&t->variable, &t->from, &t->to, &t->step}) {
            if (!*part || failed(*part)) continue;
            TypePtr type = (*part)->type;
            if (!checker_->isClassType(type, symbols_->intClass) && !checker_->isClassType(type, symbols_->longClass))
                report(*part, "attr.forloop.arg.must-integral");
        }
        // The direction is read from the way the step is written, not from its value. A step of -1
        // is noted as counting down, while a variable that happens to hold -1, or (-1) in
        // parentheses, is not.
        if (auto u = treeAs<UnaryTree>(t->step); u && u->op == int32_t(TokenKind::MINUS)) owner_.noteCountsDown(t);
        visitTree(t->body, e);
    }

    // Works out the types of one or two loop variables from the iterated value, then declares them
    // in a scope around the body. An array gives its element type to a single variable; a class
    // has to offer an iterator; map entries can be split over two variables. The body is
    // attributed even when this fails, with erroneous variables that cause no further reports.
    void visitForEach(const std::shared_ptr<ForEachTree>& t, Env env) override {
        if (t->iterated) visitTree(t->iterated, env.with(0));
        TypePtr source = t->iterated ? t->iterated->type : nullptr;
        TypePtr firstType, secondType;
        // A variable the loop cannot type was reported (or its source was): it is erroneous in the body.
        bool reported = failed(t->iterated);
        if (auto array = typeAs<ArrayType>(source)) {
            firstType = array->elementType;
            if (t->second) {
                report(t->second, "attr.foreach.array.var2.invalid");
                reported = true;
            }
        } else if (auto cls = classOf(source)) {
            TypePtr element;
            auto getter = symbolAs<MethodSymbol>(resolver_->findMember(cls, names_->getIterator, Filter::METHOD));
            if (getter) {
                // The getter's return type is first rewritten for the receiver. If it is declared
                // as Iterator<T> and the source is a List<int>, the substitution gives
                // Iterator<int>, and the single argument makes int the element type.
                auto args =
                    templateArgumentsOf(substitute(getter->type, substitutionOf(source)), symbols_->iteratorClass);
                if (args && args->size() == 1) element = (*args)[0];
            }
            if (element) {
                // The loop calls the iterator's methods where it stands: they, and what they use, are
                // traced for output as if written in the loop.
                addReference(getter, *env.f);
                if (auto iterator = classOf(getter->type))
                    for (const auto& name : {names_->hasNext, names_->next})
                        addReference(resolver_->findMember(iterator, name, Filter::METHOD), *env.f);
            }
            if (!element) {
                report(t->iterated, "attr.foreach.source.not-iterable");
                // With two variables, an entry of string and int types the first as string and the
                // second as int. With one variable, that variable is the whole entry, and a lint
                // warning points out that it could be split.
                reported = true;
            } else if (auto kv = templateArgumentsOf(element, symbols_->mapEntryClass); kv && kv->size() == 2) {
                if (t->second) {
                    firstType = (*kv)[0];
                    secondType = (*kv)[1];
                } else {
                    firstType = element;
                    if (!diagnostics_.lintOff("for-each.destruct"))
                        warn(t->iterated, "attr.foreach.source.destruct.enabled");
                }
            } else {
                firstType = element;
                if (t->second) {
                    report(t->second, "attr.foreach.source.var2.invalid");
                    reported = true;
                }
            }
        } else if (!failed(t->iterated)) {
            if (t->iterated) report(t->iterated, "attr.foreach.source.not-iterable");
            reported = true;
        }
        // Applies to a variable that received no type. Over an int array with two variables, the
        // first is still int and only the second becomes erroneous.
        TypePtr untyped = reported ? TypePtr(symbols_->errorType()) : nullptr;
        Frame f = scopeFrame(*env.f);
        declareLoopVariable(t->first, firstType ? firstType : untyped, f);
        declareLoopVariable(t->second, secondType ? secondType : untyped, f);
        visitTree(t->body, Env{&f});
    }

    void visitSwitch(const std::shared_ptr<SwitchTree>& t, Env env) override {
        if (t->selector) {
            visitTree(t->selector, env.with(0));
            if (!failed(t->selector) && !checker_->isConstantType(t->selector->type))
                report(t->selector, "attr.switch.selector.not-const");
        }
        for (auto& c : t->cases) visitTree(c, env.with(0));
        if (t->defaultCase) visitTree(t->defaultCase, env.with(0));
    }

    // Each condition is checked by itself for having a constant type; failed ones are skipped, so
    // one bad condition does not silence the others.
    void visitCase(const std::shared_ptr<CaseTree>& t, Env env) override {
        for (auto& c : t->conditions) {
            if (!c) continue;
            visitTree(c, env.with(0));
            if (!failed(c) && !checker_->isConstantType(c->type)) report(c, "attr.case.condition.not-const");
        }
        visitTree(t->body, env.with(0));
    }

    void visitReturn(const std::shared_ptr<ReturnTree>& t, Env env) override {
        t->type = symbols_->voidType();
        const Frame& f = *env.f;
        // Outside a method the expected type is void. For a handler, f.method is the event symbol,
        // whose type visitEvent fixed before visiting the body.
        TypePtr expected = f.method && f.method->type ? f.method->type : symbols_->voidType();
        // A declared return type that named nothing was reported; no value is checked against it.
        if (f.methodTree && f.methodTree->returnType && failed(f.methodTree->returnType))
            expected = symbols_->errorType();
        if (!t->expression) {
            if (expected->getKind() != TypeKind::VOID && !isErroneous(expected))
                report(t, "attr.return.cannot.empty", {typeName(expected)});
            return;
        }
        visitTree(t->expression, env.with(0));
        if (failed(t->expression)) return;
        // The returned value is fitted to the expected type just as an initializer is, and a
        // needed conversion is left on the return statement. The message differs for handlers and
        // methods, but the check is the same.
        auto conv = checker_->fitValue(t->expression, expected);
        if (!conv.first)
            report(t->expression,
                   f.inEvent() ? "attr.return.type.not-match.event" : "attr.return.type.not-match.method");
        else if (conv.second.kind != CONVERSION_NONE) t->conversion = std::make_shared<Conversion>(conv.second);
    }

    void visitBreak(const std::shared_ptr<BreakTree>& t, Env) override { t->type = symbols_->voidType(); }
    void visitContinue(const std::shared_ptr<ContinueTree>& t, Env) override { t->type = symbols_->voidType(); }

    void visitSubscribeEvent(const std::shared_ptr<SubscribeEventTree>& t, Env env) override {
        t->type = symbols_->voidType();
        for (auto& n : t->names) {
            if (!n) continue;
            visitTree(n, env.with(0));
            if (failed(n)) continue;
            // A name that resolved to a method or a class is refused too: subscribing needs a
            // variable that holds the object.
            if (!symbolAs<VarSymbol>(n->symbol)) report(n, "attr.subscribe.must-var");
        }
    }

    // ---- embedded code -------------------------------------------------------------------------------

    void visitCodeStatement(const std::shared_ptr<CodeStatementTree>& t, Env env) override {
        for (auto& s : t->segments) visitTree(s, env.with(0));
    }
    void visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, Env env) override {
        for (auto& s : t->segments) visitTree(s, env.with(0));
        t->type = symbols_->variantType();
    }
    void visitCodeSegment(const std::shared_ptr<CodeSegmentTree>& t, Env env) override {
        for (auto& p : t->parts) visitTree(p, env.with(0));
        t->type = symbols_->variantType();
    }
    void visitCodeText(const std::shared_ptr<CodeTextTree>& t, Env) override { t->type = symbols_->voidType(); }

    // Resolves what embedded code refers to. The reference starts out as void, takes its target's
    // type if it has one, and stays void for SYS and for a refused THIS.
    void visitCodeRef(const std::shared_ptr<CodeRefTree>& t, Env env) override {
        t->type = symbols_->voidType();
        const Frame& f = *env.f;
        switch (t->refKind) {
            case CodeRefKind::THIS: {
                // A reference to the current object is accepted only within an alias class or a
                // method flagged as platform code. When it is refused, the target is not visited.
                bool allowed =
                    (f.cls && f.cls->hasFlag(FLAG_ALIAS_CLASS)) || (f.method && f.method->hasFlag(FLAG_PLATFORM_CODE));
                if (!allowed) {
                    report(t, "attr.code-ref.ref-this.invalid");
                    return;
                }
                if (t->target) visitTree(t->target, env.with(MARK_CODE_THIS));
                else if (f.cls) t->type = f.cls->type;
                break;
            }
            case CodeRefKind::CLS:
            case CodeRefKind::NCLS:
                visitTree(t->target, env.with(MARK_CODE_CLASS));
                // The code names the class in the output, so it is output with the code (class-level code too).
                if (t->target) addReference(classOf(t->target->type), f);
                break;
            case CodeRefKind::NAME:
            case CodeRefKind::MEM: visitTree(t->target, env.with(MARK_CODE_MEMBER)); break;
            case CodeRefKind::EXPR: visitTree(t->target, env.with(0)); break;
            case CodeRefKind::SYS: return;
        }
        if (t->target && t->target->type) t->type = t->target->type;
    }

    // ---- expressions ---------------------------------------------------------------------------------

    // The parser reported what it could not read.
    void visitErroneous(const std::shared_ptr<ErroneousTree>& t, Env) override { t->type = symbols_->errorType(); }

    void visitLiteral(const std::shared_ptr<LiteralTree>& t, Env) override {
        t->type = symbols_->literalType(t->value.kind);
    }

    void visitParens(const std::shared_ptr<ParensTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (!t->expression) return;
        // The inner expression is visited without marks, so it is attributed as a plain value
        // wherever the parentheses stand.
        visitTree(t->expression, env.with(0));
        if (t->expression->type) t->type = t->expression->type;
    }

    // The tests run from the most specific to the most general: reserved names, the loop variable
    // position, callees, type positions, and last the general lookup of values. The type starts as
    // void so that a path that finds no better one still leaves a type behind, and fail turns it
    // into the error type.
    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, Env env) override {
        if (t->type) return;  // a type expression the enter phase resolved
        t->type = symbols_->voidType();
        const Frame& f = *env.f;
        NamePtr name = t->name;
        if (!name || name == names_->error) {
            t->type = symbols_->errorType();  // the parser reported it
            return;
        }
        if (name == names_->nullName) {
            t->type = symbols_->nullType();
            return;
        }
        if (name == names_->typeVariant) {
            t->type = symbols_->variantType();
            return;
        }
        if (name == names_->thisName && f.cls) {
            t->symbol = f.cls->thisVariable;
            t->type = f.cls->type;
            return;
        }
        if (name == names_->superName) {
            // Without a superclass the default base class stands in. The default base class itself
            // then has nothing above it, which is reported.
            std::shared_ptr<ClassSymbol> super = f.cls ? f.cls->superClass : nullptr;
            if (!super) super = symbols_->defaultBaseClass();
            if (!super || super == f.cls) {
                fail(t, "attr.identifier.super.invalid");
                return;
            }
            t->symbol = super->thisVariable;
            t->type = super->type;
            return;
        }
        if (env.has(MARK_LOOP_VARIABLE)) {
            // A local already visible under this name is reused as the loop's variable, with its
            // own type. Otherwise an int variable is declared in the loop's scope, and the owner
            // is told that the loop has its own.
            auto local = resolver_->findLocal(name, f.scope);
            if (!local) {
                auto v = std::make_shared<VarSymbol>();
                v->name = name;
                v->origin = {t->source, t->range()};
                v->owner = f.method ? SymbolPtr(f.method) : SymbolPtr(f.cls);
                v->type = symbols_->intClass ? symbols_->intClass->type : TypePtr(symbols_->voidType());
                v->state = STATE_ATTRIBUTED;
                v->outputName = mangler_->mangle(v);
                if (f.scope) f.scope->add(v);
                if (f.loop) owner_.noteOwnVariable(f.loop);
                local = v;
            }
            t->symbol = local;
            t->type = local->type ? local->type : TypePtr(symbols_->voidType());
            return;
        }
        const Resolver::Use use = nameUse(env);
        if (use == Resolver::Use::CALLEE) {
            auto called = resolver_->resolveName(name, use, f.cls, f.scope);
            if (!called) {
                fail(t, called.failure, {name->getString()});
                return;
            }
            SymbolPtr m = called.symbol;
            // Tested before the binding, so that a refused getter or setter call adds no reference
            // and keeps the error type.
            if (!accessorCallCheck(t, m)) return;
            bind(t, m, f);
            t->type = m->type ? m->type : TypePtr(symbols_->voidType());
            hiddenCheck(t, m, f);
            return;
        }
        if (env.has(MARK_TYPE) || env.has(MARK_CODE_CLASS)) {
            resolveTypeName(t, env);
            return;
        }
        if (name == names_->codeThis && env.has(MARK_CODE_THIS)) {
            if (f.cls) t->type = f.cls->type;
            return;
        }
        // A value, or a class named where a value is. An assignment in an old version's class may declare
        // the member it names, so it never names a class.
        const bool mayDeclare = use == Resolver::Use::ASSIGN_TARGET &&
                                int32_t(options_->sourceVersion) <= int32_t(SourceVersion::VERSION_4_6) && f.cls &&
                                f.classTree;
        auto r = resolver_->resolveName(name, use, f.cls, f.scope, !mayDeclare);
        switch (r.found) {
            case Resolver::Found::LOCAL:
                // A handler may assign its own locals and the members of classes, but not a local
                // of the method around it. The symbol is still recorded on the tree, without a
                // reference or a capture being added, and the expression is erroneous.
                if (f.inEvent() && use == Resolver::Use::ASSIGN_TARGET) {
                    auto owner = r.symbol->getOwner();
                    if (owner && owner->getKind() != SymbolKind::CLASS && owner != f.method) {
                        fail(t, "attr.assign.lhs.local-var", {name->getString()});
                        t->symbol = r.symbol;
                        return;
                    }
                }
                useValueSymbol(t, r.symbol, f);
                return;
            case Resolver::Found::MEMBER: useValueSymbol(t, r.symbol, f); return;
            case Resolver::Found::CLASS:
                t->symbol = r.symbol;
                t->type = instanceOrType(std::static_pointer_cast<ClassSymbol>(r.symbol), *t);
                return;
            case Resolver::Found::ANY_MEMBER:
                t->symbol = r.symbol;
                if (r.symbol->type) t->type = r.symbol->type;
                return;
            case Resolver::Found::NOTHING: break;
        }
        // Reached when the lookup found nothing: an assignment such as count = 1 then declares a
        // member named count, and any other use is reported with the resolver's reason.
        if (mayDeclare) declareImplicitMember(t, f);
        else fail(t, r.failure, {name->getString()});
    }

    // Attributes target.member. Type positions and package names are settled first, since neither
    // has a value; then the target is visited and its type decides where the member is looked up.
    // The member's type is rewritten for the receiver's type arguments at the end.
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, Env env) override {
        if (t->type) return;
        const Frame& f = *env.f;
        NamePtr name = t->member ? t->member->name : names_->error;
        if (env.has(MARK_TYPE) || env.has(MARK_CODE_CLASS)) {
            resolveQualifiedClass(t, env);
            return;
        }
        // A dotted text that names a package gets a symbol but no type. That missing type is how
        // the access around it notices the package: for a.b.C, the visit of a.b leaves no type,
        // and C is then looked up as a class in package a.b.
        if (auto pkg = packageOf(t)) {
            t->symbol = pkg;
            return;
        }
        t->type = symbols_->voidType();
        if (!t->target) {
            t->type = symbols_->errorType();  // the parser reported the missing target
            return;
        }
        visitTree(t->target, env.with(0));
        TypePtr targetType = t->target->type;
        if (!targetType) {
            if (symbolAs<PackageSymbol>(symbolOfTree(t->target))) {
                t->type = nullptr;
                resolveQualifiedClass(t, env.with(MARK_TYPE));
            }
            return;
        }
        // A member of an erroneous value is erroneous too, and reported no more.
        if (targetType->getKind() == TypeKind::ERROR) {
            t->type = targetType;
            return;
        }
        // An array has just one member, its length, which is an int. Any other name fails here
        // without a class lookup.
        if (auto array = typeAs<ArrayType>(targetType)) {
            if (name == names_->length) {
                if (symbols_->intClass) t->type = symbols_->intClass->type;
            } else {
                fail(t, "attr.field-access.array.member");
            }
            return;
        }
        // No class stands behind a type variable, so no member is looked up and the access keeps
        // the variable's type.
        if (targetType->getKind() == TypeKind::TYPE_VARIABLE) {
            t->type = targetType;
            return;
        }
        auto cls = classOf(targetType);
        if (!cls) {
            fail(t, "attr.field-access.unsupported", {name->getString()});
            return;
        }
        auto r = resolver_->resolveMember(cls, name, nameUse(env), f.cls);
        if (!r) {
            fail(t, r.failure, {name->getString()});
            return;
        }
        SymbolPtr found = r.symbol;
        if (env.has(MARK_CALLEE) && !accessorCallCheck(t, found)) return;
        if (auto v = symbolAs<VarSymbol>(found)) {
            // A field further down, or in another class, may not have a type yet. Attributing it
            // now is what makes valueTypeOf below give its real type.
            if (!ensureMemberAttributed(t, v, f)) return;
        }
        bind(t, found, f);
        // If the receiver is List<K> and the member is declared with the list's own parameter T,
        // the access is of type K.
        t->type = substitute(valueTypeOf(found), substitutionOf(targetType));
        SymbolPtr targetSymbol = symbolOfTree(t->target);
        bool targetIsClass = targetSymbol && targetSymbol->getKind() == SymbolKind::CLASS &&
                             t->target->getKind() != TreeKind::METHOD_INVOKE;
        // Through a class name only static members may be used, except for alias classes. The
        // other way round, a static member reached through a value is just a lint warning that can
        // be switched off.
        if (targetIsClass && !targetSymbol->hasFlag(FLAG_ALIAS_CLASS) && !found->hasFlag(FLAG_STATIC)) {
            report(t, "attr.symbol.member.not-static", {name->getString()});
        } else if (targetSymbol && !targetIsClass && found->hasFlag(FLAG_STATIC) &&
                   !diagnostics_.lintOff("object.access-static")) {
            warn(t, "attr.symbol.member.static", {name->getString()});
        }
        hiddenCheck(t, found, f);
    }

    void visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, Env env) override {
        if (t->type) return;
        if (t->elementType) visitTree(t->elementType, env.with(MARK_TYPE));
        if (t->size) visitTree(t->size, env.with(0));
        TypePtr element = t->elementType ? t->elementType->type : nullptr;
        if (isErroneous(element)) t->type = symbols_->errorType();
        else if (hasType(element)) t->type = std::make_shared<ArrayType>(element);
        else t->type = symbols_->voidType();
    }

    void visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, Env env) override {
        if (t->type) return;
        // The enter phase resolves it as it does in declarations: an instance when every argument is
        // concrete, else an open template type of the written arguments.
        EnvNode node = envNode(*env.f);
        TypePtr resolved = enter_->resolveType(t, node);
        t->type = resolved ? resolved : TypePtr(symbols_->errorType());  // the enter phase reported why
    }

    void visitUnary(const std::shared_ptr<UnaryTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (!t->operand) return;
        visitTree(t->operand, env.with(0));
        TypePtr type = t->operand->type;
        // Rank 0 stands for a type that is no number. The operand's type is still taken over
        // afterwards, so an erroneous operand makes the whole expression erroneous.
        if (!failed(t->operand) && checker_->numericRank(type) == 0) report(t, "attr.unary.value.must-number");
        if (type) t->type = type;
    }

    // Tries the meanings of an operator in a fixed order: logical combination, number pairs, two
    // booleans, a null operand, then the left class's operator method, and for equality a last
    // test of assignability. Because numbers come before the method lookup's result is used, a
    // number class's own operator method does not replace built-in arithmetic.
    void visitBinary(const std::shared_ptr<BinaryTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (!t->left || !t->right) {
            if (t->left) visitTree(t->left, env.with(0));
            if (t->right) visitTree(t->right, env.with(0));
            return;
        }
        visitTree(t->left, env.with(0));
        visitTree(t->right, env.with(0));
        TokenKind op = TokenKind(t->op);
        TypePtr L = t->left->type, R = t->right->type;
        TypePtr boolType = symbols_->boolClass ? symbols_->boolClass->type : nullptr;
        if (op == TokenKind::AND || op == TokenKind::OR) {
            for (auto& side : {t->left, t->right})
                if (!failed(side) && !checker_->equals(side->type, boolType))
                    report(side, "attr.binary.condition.combine.invalid");
            if (boolType) t->type = boolType;
            return;
        }
        // No operator is chosen for an erroneous operand.
        if (failed(t->left) || failed(t->right)) {
            t->type = symbols_->errorType();
            return;
        }
        NamePtr opName = operatorMethodName(*names_, op);
        if (!opName) opName = names_->error;
        std::shared_ptr<MethodSymbol> M;
        if (auto lc = classOf(L); lc && opName != names_->error)
            M = symbolAs<MethodSymbol>(resolver_->findInClass(lc, opName, Filter::COMMON_METHOD));
        // Answers false only when there is no usable operator method. A right operand of the wrong
        // type is reported but still answers true, so the caller does not add a second report that
        // the operator is invalid.
        auto useMethod = [&]() {
            if (!M || M->parameters.empty()) return false;
            Substitution subst = substitutionOf(L);
            if (!checker_->isAssignable(substitute(M->parameters[0]->type, subst), R))
                report(t->right, "attr.binary.right.type-err", {classOf(L)->nameText(), opName->getString()});
            t->operatorMethod = M;
            t->type = M->type ? substitute(M->type, subst) : TypePtr(symbols_->voidType());
            addReference(M, *env.f);
            return true;
        };
        if (op == TokenKind::QUESTION) {
            useMethod();
            return;
        }
        bool relational = op == TokenKind::LT || op == TokenKind::GT || op == TokenKind::LE || op == TokenKind::GE;
        bool equalityOp = op == TokenKind::EQEQ || op == TokenKind::NE;
        bool arithmetic = op == TokenKind::PLUS || op == TokenKind::MINUS || op == TokenKind::STAR ||
                          op == TokenKind::SLASH || op == TokenKind::AMP || op == TokenKind::BAR ||
                          op == TokenKind::CARET || op == TokenKind::PERCENT;
        if (!relational && !equalityOp && !arithmetic) {
            report(t, "attr.binary.operator.invalid", {opName->getString()});
            return;
        }
        int rl = checker_->numericRank(L), rr = checker_->numericRank(R);
        // Two numbers take the type of the higher rank: ranks 2 and 1 give the left operand's
        // type, and equal ranks give the right one's. Comparisons are boolean regardless of rank.
        if (rl && rr) {
            if (relational || equalityOp) t->type = boolType;
            else t->type = rl > rr ? L : R;
            return;
        }
        if (boolType && checker_->equals(L, boolType) && checker_->equals(R, boolType)) {
            if (equalityOp) t->type = boolType;
            else report(t, "attr.binary.bool.only-equality-logical");
            return;
        }
        // Null can be compared for equality with anything that got this far, but takes part in no
        // other operator. Testing it here keeps it from reaching the operator method below.
        if (isNull(L) || isNull(R)) {
            if (equalityOp) t->type = boolType;
            else report(t, "attr.binary.bool.only-equality");
            return;
        }
        if (useMethod()) return;
        if (equalityOp) {
            // It is enough that one side can be assigned to the other, so a base class value and a
            // derived one can be compared whichever stands on the left.
            if (!checker_->isAssignable(L, R) && !checker_->isAssignable(R, L))
                report(t, "attr.binary.cannot.cmp-equality");
            t->type = boolType;
            return;
        }
        report(t, "attr.binary.operator.invalid", {opName->getString()});
    }

    void visitTypeCast(const std::shared_ptr<TypeCastTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (t->expression) visitTree(t->expression, env.with(0));
        if (t->targetType) visitTree(t->targetType, env.with(0));
        TypePtr target = t->targetType ? t->targetType->type : nullptr;
        // Set before the check, so what is built on the cast sees the written type even when the
        // cast is reported as unsupported.
        if (target) t->type = target;
        if (!t->expression || failed(t->expression) || failed(t->targetType)) return;
        TypePtr source = t->expression->type;
        // Either direction will do: a cast may go up to a base type or down to a derived one, and
        // only types unrelated both ways are refused.
        if (!checker_->isAssignable(target, source) && !checker_->isAssignable(source, target))
            report(t, "attr.cast.unsupported", {typeName(source), typeName(target)});
    }

    void visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, Env env) override {
        // The result is boolean whatever the checks below find, so a condition made from it is not
        // reported a second time.
        t->type = symbols_->boolClass ? symbols_->boolClass->type : TypePtr(symbols_->voidType());
        if (t->expression) visitTree(t->expression, env.with(0));
        if (t->testedType) visitTree(t->testedType, env.with(0));
        if (!t->expression || !t->testedType || failed(t->expression) || failed(t->testedType)) return;
        TypePtr source = t->expression->type, target = t->testedType->type;
        if (!checker_->isAssignable(target, source) && !checker_->isAssignable(source, target))
            report(t, "attr.instanceof.unsupported", {typeName(source), typeName(target)});
    }

    void visitAwait(const std::shared_ptr<AwaitTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (t->expression) {
            visitTree(t->expression, env.with(0));
            if (t->expression->type) t->type = t->expression->type;
        }
        const Frame& f = *env.f;
        // Waiting needs an async method; a handler is refused whatever its flags, and so is code
        // outside a method. The report goes to the method's name when there is one, since that is
        // where the declaration has to change.
        if (!f.method || f.inEvent() || !f.method->hasFlag(FLAG_ASYNC)) {
            TreePtr at = f.methodTree && f.methodTree->name ? TreePtr(f.methodTree->name) : TreePtr(t);
            report(at, "attr.await.method.not-async");
        }
        if (t->expression && t->expression->getKind() != TreeKind::METHOD_INVOKE)
            report(t->expression, "attr.await.expr.not-method-invoke");
    }

    void visitNewClass(const std::shared_ptr<NewClassTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (t->classType) {
            visitTree(t->classType, env.with(0));
            if (t->classType->type) t->type = t->classType->type;
            // The created class is used even when no variable names its type: it must reach the output.
            if (auto created = classOf(t->type)) addReference(created, *env.f);
        }
        for (auto& a : t->arguments)
            if (a) visitTree(a, env.with(0));
    }

    void visitNewArray(const std::shared_ptr<NewArrayTree>& t, Env env) override {
        // In an annotation the elements keep the annotation mark, so they too may name members of
        // any kind. No element type is worked out.
        if (env.has(MARK_ANNOTATION_ARGUMENT)) {
            t->type = symbols_->voidType();
            for (auto& e : t->elements)
                if (e) visitTree(e, env.with(MARK_ANNOTATION_ARGUMENT));
            return;
        }
        t->type = symbols_->voidType();
        // An empty literal has no element to learn a type from, so it gets the null type.
        if (t->elements.empty()) {
            t->type = symbols_->nullType();
            return;
        }
        // The element type is folded from left to right. Nulls are passed over, the first typed
        // element starts the fold, and each later one widens it to a common base: two classes
        // derived from Shape give an array of Shape.
        TypePtr element;
        bool anyFailed = false;
        for (auto& e : t->elements) {
            if (!e) continue;
            visitTree(e, env.with(0));
            TypePtr type = e->type;
            if (failed(e)) {
                // Remembered so that an array whose only candidates failed becomes erroneous
                // instead of being reported as impossible to infer.
                anyFailed = true;
                continue;
            }
            if (!type || type->getKind() == TypeKind::VARIANT || type->getKind() == TypeKind::VOID ||
                type->getKind() == TypeKind::TYPE_VARIABLE) {
                report(e, "attr.array.element.invalid");
                continue;
            }
            if (type->getKind() == TypeKind::NULL_TYPE) continue;
            if (!element) {
                element = type;
                continue;
            }
            TypePtr common = checker_->commonBase(element, type);
            // Unrelated element types fall back to the default base type.
            if (!common) common = symbols_->defaultBaseType();
            element = common;
            if (!element) break;
        }
        if (element) t->type = std::make_shared<ArrayType>(element);
        else if (anyFailed) t->type = symbols_->errorType();
        else report(t, "attr.array.type.cannot-infer");
    }

    // An array needs an int index and gives its element type. A class is accessed through its
    // index operator methods, where the reading one has to exist even for an assignment; the
    // method that applies is left on the tree in accessMethod, and visitAssign takes the writer
    // from there.
    void visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (t->array) visitTree(t->array, env.with(0));
        if (t->index) visitTree(t->index, env.with(0));
        if (!t->array) return;
        if (failed(t->array) || failed(t->index)) {
            t->type = symbols_->errorType();
            return;
        }
        TypePtr target = t->array->type;
        if (auto array = typeAs<ArrayType>(target)) {
            if (t->index && !checker_->isClassType(t->index->type, symbols_->intClass))
                report(t->index, "attr.array-access.index.not-int");
            t->type = array->elementType;
            return;
        }
        if (auto cls = classOf(target)) {
            auto getter = symbolAs<MethodSymbol>(resolver_->findMember(cls, names_->opIndex, Filter::COMMON_METHOD));
            if (!getter) {
                fail(t, "attr.array-access.cannot.access");
                return;
            }
            auto recorded = getter;
            Substitution subst = substitutionOf(target);
            // This is the reader's type even when the writer is recorded below. visitAssign
            // therefore checks the stored value against the writer's second parameter rather than
            // this type.
            t->type = getter->type ? substitute(getter->type, subst) : TypePtr(symbols_->voidType());
            if (env.has(MARK_ASSIGN_TARGET) || env.has(MARK_EXCHANGE_LEFT)) {
                auto setter =
                    symbolAs<MethodSymbol>(resolver_->findMember(cls, names_->opIndexAssign, Filter::COMMON_METHOD));
                // Without a writer the access is no place to store to.
                if (setter) recorded = setter;
                else fail(t, "attr.array-access.cannot.access-assign");
            }
            t->accessMethod = recorded;
            // The index is checked against the first parameter of the method actually recorded,
            // after the receiver's type arguments are put in.
            if (!recorded->parameters.empty() && t->index &&
                !checker_->isAssignable(substitute(recorded->parameters[0]->type, subst), t->index->type))
                report(t->index, "attr.array-access.index.invalid");
            addReference(recorded, *env.f);
            return;
        }
        report(t->index ? TreePtr(t->index) : TreePtr(t), "attr.array-access.cannot.access");
        t->type = symbols_->errorType();
    }

    void visitAssign(const std::shared_ptr<AssignTree>& t, Env env) override {
        t->type = symbols_->voidType();
        // The value is visited before the target, because a target that declares an implicit
        // member takes its type from the value.
        if (t->value) visitTree(t->value, env.with(0));
        // In an annotation argument the left side is not looked up as a variable; only the value
        // is attributed.
        if (env.has(MARK_ANNOTATION_ARGUMENT)) return;
        if (!t->target) return;
        // Set just for the visit of the target and cleared right after, so a later implicit
        // declaration cannot pick up a type from this assignment.
        assignedValue_ = t->value ? t->value->type : nullptr;
        visitTree(t->target, env.with(MARK_ASSIGN_TARGET));
        assignedValue_ = nullptr;
        if (!t->value || failed(t->target) || failed(t->value)) return;
        TypePtr targetType = t->target->type;
        auto record = std::make_shared<AssignRecord>();
        const char* mismatch = "attr.assign.type.not-match";
        std::string writerName;
        auto access = treeAs<ArrayAccessTree>(t->target);
        if (access && access->accessMethod) {
            auto m = symbolAs<MethodSymbol>(access->accessMethod);
            if (m && m->name == names_->opIndexAssign) {
                record->writer = m;
                // For list[2] = v, the index goes to the writer's first parameter and v to its
                // second, so the second is what v has to fit.
                if (m->parameters.size() >= 2)
                    targetType = substitute(m->parameters[1]->type,
                                            substitutionOf(access->array ? access->array->type : nullptr));
            }
            mismatch = "attr.access-assign.type.not-match";
        } else if (auto w = symbolAs<MethodSymbol>(symbolOfTree(t->target)); w && w->methodKind == METHOD_SETTER) {
            record->writer = w;
            mismatch = "attr.setter-assign.type.not-match";
            writerName = w->nameText();
        }
        auto conv = checker_->fitValue(t->value, targetType);
        if (!conv.first) {
            if (writerName.empty()) report(t->value, mismatch);
            else report(t->value, mismatch, {writerName});
            return;
        }
        record->conversion = conv.second;
        // No record is left for a plain store that needs neither a writer nor a conversion.
        if (record->writer || record->conversion.kind != CONVERSION_NONE) t->record = record;
    }

    // Both sides must be of the same form. Two plain places need equal types; two indexed places
    // need containers of equal types, not just equal elements; one of each is refused.
    void visitExchange(const std::shared_ptr<ExchangeTree>& t, Env env) override {
        t->type = symbols_->voidType();
        if (t->left) visitTree(t->left, env.with(MARK_EXCHANGE_LEFT));
        if (t->right) visitTree(t->right, env.with(0));
        if (!t->left || !t->right || failed(t->left) || failed(t->right)) return;
        auto la = treeAs<ArrayAccessTree>(t->left), ra = treeAs<ArrayAccessTree>(t->right);
        if (!la && !ra) {
            if (!checker_->equals(t->left->type, t->right->type)) report(t, "attr.exchange.type.not-equal");
        } else if (la && ra) {
            if (!checker_->equals(la->array->type, ra->array->type)) report(t, "attr.exchange.type.not-equal");
        } else {
            report(t, "attr.exchange.lhs.rhs.format");
        }
    }

    void visitMultiExpr(const std::shared_ptr<MultiExprTree>& t, Env env) override {
        for (auto& e : t->expressions)
            if (e) visitTree(e, env.with(0));
        // Several expressions have no single type, so the list is left without one rather than as
        // void.
        t->type = nullptr;
    }

    // Resolves the callee, then brings the written arguments into line with the parameters:
    // defaults first, then possibly one argument supplied automatically, then a conversion for
    // each written one. If the callee is no method, the arguments are still visited so that their
    // own errors are reported.
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, Env env) override {
        t->type = symbols_->voidType();
        const Frame& f = *env.f;
        if (t->callee) visitTree(t->callee, env.with(MARK_CALLEE));
        auto M = symbolAs<MethodSymbol>(symbolOfTree(t->callee));
        if (M && M->getKind() == SymbolKind::EVENT) M = nullptr;
        if (!M) {
            // A call of what failed is erroneous, and its arguments are checked against nothing.
            if (failed(t->callee)) t->type = symbols_->errorType();
            for (auto& a : t->arguments)
                if (a) visitTree(a, env.with(0));
            return;
        }
        t->method = M;
        // Needed before the parameters are read below, since one typed by its default value may
        // have no type yet.
        ensureParametersAttributed(M);
        Substitution subst = substitutionOf(receiverOf(t->callee));
        t->type = M->type ? substitute(M->type, subst) : TypePtr(symbols_->voidType());
        // The tags are handled before the arguments are visited, so this call opens and closes its
        // tags ahead of any call nested in its arguments.
        if (f.block) {
            if (M->hasProperty(names_->nextStatement))
                f.block->pendingTags.push_front(M->property(names_->nextStatement));
            if (M->hasProperty(names_->blockMark) && !f.block->pendingTags.empty() &&
                f.block->pendingTags.back() == M->property(names_->blockMark))
                f.block->pendingTags.pop_back();
        }
        if (M->hasFlag(FLAG_DEBUG) && !env.has(MARK_STATEMENT))
            report(t, "attr.method-invoke.debug.not-statement", {M->nameText()});
        for (auto& a : t->arguments)
            if (a) visitTree(a, env.with(0));
        std::vector<std::shared_ptr<VarSymbol>> params;
        for (auto& p : M->parameters) {
            if (!p || subst.map.empty()) {
                params.push_back(p);
                continue;
            }
            // The parameter is copied before its type is replaced. The original symbol belongs to
            // the declaration and is shared by all calls, whatever their receiver.
            auto copy = std::make_shared<VarSymbol>(*p);
            copy->type = substitute(p->type, subst);
            params.push_back(copy);
        }
        size_t n = params.size(), written = t->arguments.size();
        if (written > n) {
            report(t, "attr.method-invoke.args.too-much", {M->nameText()});
            return;
        }
        std::vector<Conversion> records(n);
        std::vector<bool> filled(n, false);
        for (size_t i = 0; i < written; ++i) filled[i] = t->arguments[i] != nullptr;
        // Defaults fill the gaps from left to right and stop at the first parameter without one.
        // For (a, b = 1, c) called with one argument, b is filled and c stays missing, so the call
        // is reported as having too few.
        for (size_t i = 0; i < n; ++i) {
            if (filled[i]) continue;
            if (!params[i]->hasDefaultValue) break;
            records[i].kind = ARGUMENT_DEFAULT;
            filled[i] = true;
        }
        size_t missing = 0;
        for (bool b : filled) missing += b ? 0 : 1;
        bool shifted = false;
        // Exactly one argument short: the call may be leaving out a parameter that can be supplied
        // from the surrounding class, either the first or the last.
        if (missing == 1 && written == n - 1) {
            // Which parameter is supplied depends on the written arguments' types: with one of them
            // erroneous that cannot be told, and nothing more is reported of the call.
            if (std::any_of(t->arguments.begin(), t->arguments.end(), [](const ExprPtr& a) { return failed(a); }))
                return;
            auto fitsAt = [&](size_t offset) {
                for (size_t i = 0; i < written; ++i) {
                    auto& a = t->arguments[i];
                    if (!a) continue;
                    if (i + offset >= n || !checker_->isAssignable(params[i + offset]->type, a->type)) return false;
                }
                return true;
            };
            // The shifted fit is tried first, so it wins when both would do. For (Form owner, int
            // size) called as f(5), 5 fits size one place on, and owner is supplied automatically.
            if (fitsAt(1)) {
                shifted = true;
                // The written arguments move one place on; the first parameter is supplied.
                records.assign(n, Conversion{});
                if (auto s = checker_->automaticArgument(params[0]->type, f.cls))
                    records[0] = {ARGUMENT_FIRST_AUTO, params[0]->type, s};
                else report(t, "attr.method-invoke.resolve.first", {M->nameText()});
                // Cleared even when no automatic argument was found, since that was reported just
                // above and a second message about too few arguments would follow otherwise.
                missing = 0;
            } else if (fitsAt(0)) {
                if (auto s = checker_->automaticArgument(params[n - 1]->type, f.cls))
                    records[n - 1] = {ARGUMENT_LAST_AUTO, params[n - 1]->type, s};
                else report(t, "attr.method-invoke.resolve.last", {M->nameText()});
                missing = 0;
            }
        }
        if (missing > 0) {
            report(t, "attr.method-invoke.args.too-less", {M->nameText(), int(n), int(written)});
            return;
        }
        // Shifted arguments were already tested for assignability one place on. Checking them here
        // by their written position would compare each with the wrong parameter.
        if (!shifted) {
            for (size_t i = 0; i < written; ++i) {
                auto& a = t->arguments[i];
                if (!a || failed(a)) continue;
                auto conv = checker_->fitValue(a, params[i]->type);
                if (!conv.first) report(a, "attr.method-invoke.arg.type-err", {M->nameText(), int(i + 1)});
                else if (conv.second.kind != CONVERSION_NONE) records[i] = conv.second;
            }
        }
        bool any = false;
        for (auto& r : records) any = any || r.kind != CONVERSION_NONE;
        // The records are indexed by parameter, not by written argument, and are attached only
        // when at least one parameter needs something done.
        if (any) {
            auto record = std::make_shared<InvocationRecord>();
            record->arguments = std::move(records);
            t->conversions = record;
        }
    }

private:
    // ---- helpers: environment ------------------------------------------------------------------------

    // The annotations that run while declarations are attributed.
    void processAnnotations(const std::shared_ptr<AnnotatedTree>& declaration) {
        if (declaration && !declaration->annotations.empty())
            AnnotationManager::instance(context_)->processAnnotations(2, declaration);
    }

    // The frame of a method's or event handler's parameters and body.
    static Frame bodyFrame(const Frame& outer, const std::shared_ptr<MethodTree>& tree,
                           const std::shared_ptr<MethodSymbol>& method) {
        // Starts from a copy of the outer frame but drops its variable, block and loop, so a
        // handler inside a method does not credit references to an outer variable or touch outer
        // tags. The new scope keeps the outer one as its parent, which is how the handler still
        // sees the method's locals.
        Frame f = outer;
        f.parent = &outer;
        f.methodTree = tree;
        f.method = method;
        f.var = nullptr;
        f.block = nullptr;
        f.loop = nullptr;
        f.scope = std::make_shared<MutableScope>(outer.scope, method);
        return f;
    }

    // A frame with a local scope of its own (a block, the variables of a for-each loop).
    static Frame scopeFrame(const Frame& outer) {
        // Unlike bodyFrame, this keeps the variable, block and loop of the outer frame; a visit
        // that needs its own replaces them afterwards.
        Frame f = outer;
        f.parent = &outer;
        f.scope =
            std::make_shared<MutableScope>(outer.scope, outer.method ? SymbolPtr(outer.method) : SymbolPtr(outer.cls));
        return f;
    }

    void attributeAnnotations(const std::shared_ptr<AnnotatedTree>& declaration, Env env) {
        for (auto& a : declaration->annotations)
            if (a) visitAnnotation(a, env);
    }

    Frame classFrame(const std::shared_ptr<ClassTree>& t, const std::shared_ptr<ClassSymbol>& cls,
                     const std::shared_ptr<CompilationUnitTree>& unit) {
        Frame f;
        f.unit = unit;
        f.classTree = t;
        f.cls = cls;
        // The scope has no parent, so the search through local scopes ends at the class. Members
        // are found through f.cls, which is handed to the resolver alongside the scope.
        f.scope = std::make_shared<MutableScope>(std::weak_ptr<Scope>{}, cls);
        return f;
    }

    void attributeParameter(const std::shared_ptr<VariableTree>& p, Env e) {
        if (!p) return;
        auto ps = symbolAs<VarSymbol>(p->symbol);
        if (!ps) {
            visitVariable(p, e);  // declares it in the method's scope
            return;
        }
        // An entered parameter has a symbol but is not in this body's scope yet. It is added even
        // when visitVariable then returns at once because the parameter was attributed early for a
        // call.
        if (e.f->scope) e.f->scope->add(ps);
        visitVariable(p, e);
    }

    void declareLocal(const std::shared_ptr<VarSymbol>& sym, const TreePtr& at, const Frame& f) {
        if (!f.scope) return;
        // Only the same scope counts as a duplicate; the scopes around it count as shadowing,
        // which is a warning that can be switched off. A duplicate is still added after its
        // report.
        if (f.scope->firstByName(sym->name, isVariable)) {
            report(at, "attr.var.decl.duplicate", {sym->nameText()});
            f.scope->add(sym);
            return;
        }
        if (!diagnostics_.lintOff("var.shadowed")) {
            // Stops at the nearest scope holding the name, so a variable shadowing several others
            // is warned about once.
            for (auto p = f.scope->parent(); p; p = p->parent()) {
                if (p->firstByName(sym->name, isVariable)) {
                    warn(at, "attr.var.decl.shadowed", {sym->nameText()});
                    break;
                }
            }
        }
        f.scope->add(sym);
    }

    void declareLoopVariable(const ExprPtr& slot, const TypePtr& type, const Frame& f) {
        auto id = treeAs<IdentifierTree>(slot);
        if (!id) {
            // Only a plain name can declare a loop variable; anything else in the slot is left as
            // void, and an empty slot is fine.
            if (slot) slot->type = symbols_->voidType();
            return;
        }
        auto v = std::make_shared<VarSymbol>();
        v->name = id->name;
        v->origin = {id->source, id->range()};
        v->owner = f.method ? SymbolPtr(f.method) : SymbolPtr(f.cls);
        v->type = type ? type : TypePtr(symbols_->voidType());
        v->state = STATE_ATTRIBUTED;
        v->outputName = mangler_->mangle(v);
        if (f.scope) f.scope->add(v);
        id->symbol = v;
        id->type = v->type;
    }

    // The declaration whose references a resolved name joins.
    void addReference(const SymbolPtr& s, const Frame& f) {
        if (!s) return;
        // The innermost owner takes the reference: a variable whose initializer is being visited,
        // else the method or handler, else the class. A call in a local's initializer is thus
        // found through the local and not in the method's own list.
        if (f.var) f.var->references.add(s);
        else if (f.method) f.method->references.add(s);
        else if (f.cls) f.cls->references.add(s);
    }

    void bind(const std::shared_ptr<IdentifierTree>& t, const SymbolPtr& s, const Frame& f) {
        t->symbol = s;
        addReference(s, f);
    }
    void bind(const std::shared_ptr<FieldAccessTree>& t, const SymbolPtr& s, const Frame& f) {
        t->symbol = s;
        addReference(s, f);
    }

    // Binds a name to a variable or another value symbol. A member is attributed first if it still
    // has no type, and a handler notes the locals it borrows from outside.
    void useValueSymbol(const std::shared_ptr<IdentifierTree>& t, const SymbolPtr& s, const Frame& f) {
        if (auto v = symbolAs<VarSymbol>(s)) {
            auto owner = v->getOwner();
            bool member = owner && owner->getKind() == SymbolKind::CLASS;
            if (member && !ensureMemberAttributed(t, v, f)) return;
            // A local whose owner is not the handler itself comes from the method around it. It is
            // noted as captured once, however often the handler uses it.
            if (!member && f.inEvent() && owner != f.method) {
                auto ev = std::static_pointer_cast<EventSymbol>(f.method);
                bool known = false;
                for (auto& c : ev->capturedLocals) known = known || c == v;
                if (!known) ev->capturedLocals.push_back(v);
            }
        }
        bind(t, s, f);
        t->type = valueTypeOf(s);
        hiddenCheck(t, s, f);
    }

    TypePtr valueTypeOf(const SymbolPtr& s) {
        if (!s) return symbols_->voidType();
        if (auto m = symbolAs<MethodSymbol>(s)) {
            // A setter stands for the value it accepts, so an assignment is checked against its
            // first parameter rather than against its return type.
            if (m->methodKind == METHOD_SETTER && !m->parameters.empty() && m->parameters[0]->type)
                return m->parameters[0]->type;
            return m->type ? m->type : TypePtr(symbols_->voidType());
        }
        if (s->getKind() == SymbolKind::CLASS) return classTypeOf(std::static_pointer_cast<ClassSymbol>(s));
        return s->type ? s->type : TypePtr(symbols_->voidType());
    }

    TypePtr classTypeOf(const std::shared_ptr<ClassSymbol>& cls) {
        return cls && cls->type ? cls->type : TypePtr(symbols_->voidType());
    }

    // The table's entry of the class tree that declared `cls`, or none.
    const TreeTable::ClassEntry* declaringTree(const std::shared_ptr<ClassSymbol>& cls) const {
        // The table is searched by full name and the entry is accepted only if its tree declared
        // this very symbol, so a different class of the same name is not mistaken for it.
        auto entry = trees_->findClass(cls->fullName ? cls->fullName->getString() : std::string());
        return entry && entry->cls && entry->cls->symbol == cls ? entry : nullptr;
    }

    // A member variable read before its own declaration was attributed is attributed first, so its
    // type is known; answers false when the two initializers refer to each other.
    bool ensureMemberAttributed(const TreePtr& at, const std::shared_ptr<VarSymbol>& v, const Frame& f) {
        if (v->state >= STATE_ATTRIBUTED) return true;
        auto owner = symbolAs<ClassSymbol>(v->getOwner());
        if (!owner) return true;
        // Met again while still in progress. With a = b and b = a, visiting a leads to b, whose
        // initializer names a in this state; f.var is then b, and the circle is reported at that
        // use.
        if (v->state == STATE_ATTRIBUTING) {
            if (f.var && f.var != v) {
                auto currentClass = symbolAs<ClassSymbol>(f.var->getOwner());
                report(at, "attr.var.circle.reference",
                       {owner->nameText(), v->nameText(), currentClass ? currentClass->nameText() : std::string(),
                        f.var->nameText()});
                return true;
            }
            return true;
        }
        auto entry = declaringTree(owner);
        if (!entry) return true;
        for (auto& m : entry->cls->members) {
            auto vt = treeAs<VariableTree>(m);
            if (!vt || vt->symbol != v) continue;
            // A new class frame is built from the owner's tree, so the field does not see the
            // locals, method or block of the place that asked for its type.
            Frame cf = classFrame(entry->cls, owner, entry->unit);
            visitVariable(vt, Env{&cf});
            if (!hasType(v->type)) report(at, "attr.var.type.infer-failed", {v->nameText()});
            break;
        }
        return true;
    }

    // A parameter typed by its default value, or whose written type named nothing, has no type until its
    // method is attributed: a call met before that attributes the method's parameters first, so that the
    // arguments are checked against what the method declares wherever the call stands.
    void ensureParametersAttributed(const std::shared_ptr<MethodSymbol>& m) {
        auto untyped = [](const std::shared_ptr<VarSymbol>& p) {
            return p && !p->type && p->state < STATE_ATTRIBUTING;
        };
        if (std::none_of(m->parameters.begin(), m->parameters.end(), untyped)) return;
        auto owner = symbolAs<ClassSymbol>(m->getOwner());
        if (!owner) return;
        auto entry = declaringTree(owner);
        if (!entry) return;
        for (auto& member : entry->cls->members) {
            auto mt = treeAs<MethodTree>(member);
            if (!mt || mt->symbol != m) continue;
            Frame cf = classFrame(entry->cls, owner, entry->unit);
            // The frame serves the parameters alone; the body is not visited here. When
            // visitMethod comes to the method later, it adds the parameters to its own scope and
            // finds them already attributed.
            Frame bf = bodyFrame(cf, mt, m);
            for (auto& p : mt->parameters)
                if (p && untyped(symbolAs<VarSymbol>(p->symbol))) attributeParameter(p, Env{&bf});
            return;
        }
    }

    // Makes a nullable member for a name that an assignment uses without a declaration. The symbol
    // is added to the class at once, so later names find it, while the tree waits in
    // implicitMembers_ until visitClass can append it.
    void declareImplicitMember(const std::shared_ptr<IdentifierTree>& t, const Frame& f) {
        auto v = std::make_shared<VarSymbol>();
        v->name = t->name;
        v->origin = {t->source, t->range()};
        v->owner = f.cls;
        v->flags = FLAG_NULLABLE_MARK;
        // For count = 1 the member is an int; when the value has no usable type, for instance
        // because it failed, the member is variant.
        v->type = hasType(assignedValue_) ? assignedValue_ : TypePtr(symbols_->variantType());
        // The written name is used as the output name without mangling.
        v->outputName = t->name->getString();
        v->state = STATE_ATTRIBUTED;
        f.cls->members->add(v);
        auto tree = std::make_shared<VariableTree>();
        tree->source = t->source;
        tree->start = t->start;
        tree->end = t->end;
        // The declaration gets its own copy of the name, so the tree of the use is not shared
        // between two parents.
        tree->name = std::make_shared<IdentifierTree>(*t);
        tree->modifiers = FLAG_NULLABLE_MARK;
        tree->symbol = v;
        implicitMembers_.push_back({f.classTree, tree});
        t->symbol = v;
        t->type = v->type;
    }

    // ---- helpers: lookups ----------------------------------------------------------------------------

    // How the name a visit attributes is used, from the mark its parent set (one at a time).
    static Resolver::Use nameUse(Env env) {
        // The left side of an exchange has no use of its own and counts as a plain value.
        if (env.has(MARK_CALLEE)) return Resolver::Use::CALLEE;
        if (env.has(MARK_ASSIGN_TARGET)) return Resolver::Use::ASSIGN_TARGET;
        if (env.has(MARK_CODE_MEMBER)) return Resolver::Use::CODE_MEMBER;
        if (env.has(MARK_ANNOTATION_ARGUMENT)) return Resolver::Use::ANNOTATION_ARGUMENT;
        return Resolver::Use::VALUE;
    }

    static std::shared_ptr<ClassSymbol> memberClass(const SymbolPtr& s) { return symbolAs<ClassSymbol>(s->getOwner()); }

    void hiddenCheck(const TreePtr& at, const SymbolPtr& s, const Frame& f) {
        // Hidden members can be used only inside their own class. The report leaves symbol and
        // type in place, so the expression around it is still checked; locals have no owning class
        // and pass.
        if (!s || !s->hasFlag(FLAG_HIDDEN) || s->getKind() == SymbolKind::CLASS) return;
        auto owner = memberClass(s);
        if (owner && owner != f.cls) report(at, "attr.symbol.member.hidden", {s->nameText()});
    }

    // A reader or writer called as a method is reported and leaves the callee erroneous.
    bool accessorCallCheck(const ExprPtr& callee, const SymbolPtr& m) {
        auto method = symbolAs<MethodSymbol>(m);
        if (!method) return true;
        if (method->methodKind == METHOD_GETTER) {
            fail(callee, "attr.method-invoke.getter.invalid", {m->nameText()});
            return false;
        }
        if (method->methodKind == METHOD_SETTER) {
            fail(callee, "attr.method-invoke.setter.invalid", {m->nameText()});
            return false;
        }
        return true;
    }

    std::shared_ptr<PackageSymbol> packageOf(const std::shared_ptr<FieldAccessTree>& t) {
        std::string text;
        return Resolver::dottedText(t, text) ? resolver_->findPackage(text) : nullptr;
    }

    std::string targetText(const ExprPtr& e) {
        std::string text;
        if (Resolver::dottedText(e, text)) return text;
        return names_->error->getString();
    }

    // A class name in a type position.
    void resolveTypeName(const std::shared_ptr<IdentifierTree>& t, Env env) {
        const Frame& f = *env.f;
        if (f.cls) {
            // The class's type parameters are searched before the known classes, so inside a
            // template with a parameter T, the name T means that parameter even if a class T
            // exists.
            for (auto& tp : f.cls->typeParameters) {
                if (tp->name != t->name) continue;
                if (env.has(MARK_CLASS_REQUIRED)) {
                    fail(t, "enter.type.typevar.cannot.be.class", {t->name->getString()});
                    return;
                }
                t->symbol = tp;
                t->type = tp->type;
                return;
            }
        }
        auto& classes = symbols_->findClasses(t->name);
        if (classes.empty()) {
            fail(t, "enter.class.name.not-found", {t->name->getString()});
            return;
        }
        // A simple name shared by several classes is refused rather than decided by order; a
        // qualified name goes through resolveQualifiedClass instead.
        if (classes.size() > 1) {
            fail(t, "enter.class.name.ambiguous", {t->name->getString()});
            return;
        }
        t->symbol = classes[0];
        t->type = env.has(MARK_CLASS_REQUIRED) ? classTypeOf(classes[0]) : instanceOrType(classes[0], *t);
    }

    // A template class named without arguments stands for the instance of its default arguments.
    TypePtr instanceOrType(const std::shared_ptr<ClassSymbol>& cls, const Tree& at) {
        if (cls->isTemplate()) {
            if (TypePtr t = enter_->defaultInstance(cls, at)) return t;
        }
        return classTypeOf(cls);
    }

    EnvNode envNode(const Frame& f) {
        EnvNode node;
        node.unit = f.unit;
        node.classTree = f.classTree;
        node.methodTree = f.methodTree;
        node.scope = f.scope;
        return node;
    }

    // Every way but the class found reports: the name is erroneous until then.
    void resolveQualifiedClass(const std::shared_ptr<FieldAccessTree>& t, Env) {
        t->type = symbols_->errorType();
        std::string packageText;
        NamePtr name = t->member ? t->member->name : names_->error;
        if (!Resolver::dottedText(t->target, packageText)) {
            report(t->member ? TreePtr(t->member) : TreePtr(t), "enter.class.name.not-found", {name->getString()});
            return;
        }
        std::shared_ptr<PackageSymbol> pkg = resolver_->findPackage(packageText);
        std::shared_ptr<ClassSymbol> cls = pkg ? symbols_->findClass(pkg->name, name) : nullptr;
        if (!cls) {
            // An unknown package is reported at the target, and the class at the member's name in
            // either case.
            if (!pkg) report(t->target, "enter.package.name.not-found", {packageText});
            report(t->member ? TreePtr(t->member) : TreePtr(t), "enter.class.name.not-found", {name->getString()});
            return;
        }
        t->symbol = cls;
        t->type = classTypeOf(cls);
    }

    // The type arguments of the first instance of `templateClass` met on `type` and its super types.
    std::optional<std::vector<TypePtr>> templateArgumentsOf(const TypePtr& type,
                                                            const std::shared_ptr<ClassSymbol>& templateClass) {
        if (!templateClass) return std::nullopt;
        // The callback ends the walk at the wanted instance or at a type that is no class; the
        // latter gives no arguments. For a class derived from List<string>, asking for List
        // answers string.
        auto instance = walkSuperTypes(type, [&](const TypePtr& t) {
            if (!typeAs<ClassType>(t)) return true;
            auto tt = typeAs<TemplateType>(t);
            return tt && checker_->sameClass(tt->templateSymbol(), templateClass);
        });
        auto tt = typeAs<TemplateType>(instance);
        if (!tt) return std::nullopt;
        return tt->typeArguments;
    }

    // ---- helpers: types ------------------------------------------------------------------------------

    // Reached through an open template type (inside another template, say 列表<键类型>), a member's
    // types speak of the template's own parameters; the receiver's type arguments stand in for them.
    struct Substitution {
        // Pairs a type parameter with what replaces it. Parameters are compared by address, and
        // the pointer does not keep the type alive, so the map is meant for use within one visit.
        std::vector<std::pair<const Type*, TypePtr>> map;
    };

    static Substitution substitutionOf(const TypePtr& receiver) {
        Substitution s;
        auto tt = typeAs<TemplateType>(receiver);
        auto tc = tt ? tt->templateSymbol() : nullptr;
        if (!tc) return s;
        // Extra parameters or arguments are ignored. For Map<K, V> received as Map<string, int>
        // the pairs are K to string and V to int; a parameter standing for itself is left out,
        // which keeps the map empty and substitute trivial.
        size_t n = std::min(tc->typeParameters.size(), tt->typeArguments.size());
        for (size_t i = 0; i < n; ++i) {
            TypePtr from = tc->typeParameters[i] ? tc->typeParameters[i]->type : nullptr;
            TypePtr to = tt->typeArguments[i];
            if (from && to && from != to) s.map.push_back({from.get(), to});
        }
        return s;
    }

    // Rebuilds a type with the parameters replaced and hands back the same object when nothing
    // changed, which the comparisons by pointer below depend on. With T as string, Pair<T[], int>
    // becomes Pair<string[], int>. Beyond 32 levels the rest is returned unchanged, which bounds
    // the recursion.
    static TypePtr substitute(const TypePtr& t, const Substitution& s, int depth = 0) {
        if (!t || s.map.empty() || depth > 32) return t;
        switch (t->getKind()) {
            case TypeKind::TYPE_VARIABLE:
                for (auto& [from, to] : s.map)
                    if (from == t.get()) return to;
                return t;
            case TypeKind::ARRAY: {
                auto a = std::static_pointer_cast<ArrayType>(t);
                TypePtr e = substitute(a->elementType, s, depth + 1);
                return e == a->elementType ? t : TypePtr(std::make_shared<ArrayType>(e));
            }
            case TypeKind::TEMPLATE: {
                auto tt = std::static_pointer_cast<TemplateType>(t);
                std::vector<TypePtr> args;
                bool changed = false;
                for (auto& a : tt->typeArguments) {
                    args.push_back(substitute(a, s, depth + 1));
                    changed = changed || args.back() != a;
                }
                if (!changed) return t;
                // A copy is changed because the original type object is shared with the
                // declaration and other uses.
                auto copy = std::make_shared<TemplateType>(*tt);
                copy->typeArguments = std::move(args);
                return copy;
            }
            default: return t;
        }
    }

    static TypePtr receiverOf(const ExprPtr& callee) {
        // A method called by its bare name has no written receiver, so the substitution made from
        // this is empty and its types are used as declared.
        auto fa = treeAs<FieldAccessTree>(callee);
        return fa && fa->target ? fa->target->type : nullptr;
    }

    // A value's type: neither void nor erroneous.
    static bool hasType(const TypePtr& t) {
        return t && t->getKind() != TypeKind::VOID && t->getKind() != TypeKind::ERROR;
    }
    // Whether the expression's attribution failed (and reported why): nothing is checked against it.
    static bool failed(const ExprPtr& e) { return e && isErroneous(e->type); }
    static bool isNull(const TypePtr& t) { return t && t->getKind() == TypeKind::NULL_TYPE; }

    void checkCondition(const ExprPtr& condition, Env env, const char* key) {
        if (!condition) return;
        visitTree(condition, env.with(0));
        if (failed(condition)) return;
        TypePtr boolType = symbols_->boolClass ? symbols_->boolClass->type : nullptr;
        if (!checker_->equals(condition->type, boolType)) report(condition, key);
    }

    // ---- helpers: diagnostics ------------------------------------------------------------------------

    static TreePtr nameTree(const std::shared_ptr<VariableTree>& t) { return t->name ? TreePtr(t->name) : TreePtr(t); }

    void report(const TreePtr& at, const char* key, FormatArgs args = {}) const { diagnostics_.report(at, key, args); }
    // Reports why the expression failed and makes it erroneous, so that nothing built on it reports again.
    void fail(const ExprPtr& e, const char* key, FormatArgs args = {}) const {
        report(e, key, args);
        e->type = symbols_->errorType();
    }
    void warn(const TreePtr& at, const char* key, FormatArgs args = {}) const { diagnostics_.warn(at, key, args); }

    Attributor& owner_;
    ContextPtr context_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<TreeTable> trees_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<Enter> enter_;
    std::shared_ptr<NameMangler> mangler_;
    std::shared_ptr<Resolver> resolver_;
    std::shared_ptr<Checker> checker_;
    AttrDiagnostics diagnostics_;
    std::unique_ptr<PlatformAttributor> platform_;
    // Holds a type only while visitAssign visits its target; declareImplicitMember reads it.
    TypePtr assignedValue_;
    // Each entry pairs the class tree with the declaration to append to it, in the order the
    // assignments were met.
    std::vector<std::pair<std::shared_ptr<ClassTree>, std::shared_ptr<VariableTree>>> implicitMembers_;
};

}  // namespace

Attributor::Attributor(const ContextPtr& context) : context_(context) {}
Attributor::~Attributor() = default;

std::shared_ptr<Attributor> Attributor::instance(const ContextPtr& context) {
    return Context::instance<Attributor>(context);
}

void Attributor::attributeAll() {
    // The context is held weakly, so once it is gone the call does nothing.
    auto context = context_.lock();
    if (!context) return;
    ownVariableLoops_.clear();
    downLoops_.clear();
    TreeAttributor attributor(*this, context);
    // A copy of the list, so the loop does not depend on the table staying unchanged while units
    // are attributed.
    auto units = TreeTable::instance(context)->units();
    for (auto& entry : units) attributor.attributeUnit(entry.unit);
    attributor.attributeInstances();
}

void Attributor::attribute(const std::vector<std::shared_ptr<CompilationUnitTree>>& units) {
    auto context = context_.lock();
    if (!context) return;
    ownVariableLoops_.clear();
    downLoops_.clear();
    TreeAttributor attributor(*this, context);
    for (auto& unit : units) attributor.attributeUnit(unit);
    // Template instances are taken from the whole table, not just from the given units, since they
    // belong to no unit's definitions. They come after the units so that repeats of a template's
    // messages can be recognised.
    attributor.attributeInstances();
}

void Attributor::dropGoneLoops() {
    // The entries hold their loops weakly. Removing those whose tree is gone keeps a loop mark
    // from outliving the loop it describes.
    for (auto* marks : {&ownVariableLoops_, &downLoops_})
        std::erase_if(*marks, [](const auto& entry) { return entry.second.expired(); });
}

// Keeps the loop marks of other units, where the calls above clear them all, and does not go on to
// template instances.
void Attributor::attribute(const std::shared_ptr<CompilationUnitTree>& unit) {
    auto context = context_.lock();
    if (!context) return;
    dropGoneLoops();
    TreeAttributor attributor(*this, context);
    attributor.attributeUnit(unit);
}

void Attributor::attributeFieldInitializerAgain(const std::shared_ptr<CompilationUnitTree>& unit,
                                                const std::shared_ptr<ClassTree>& cls,
                                                const std::shared_ptr<VariableTree>& field) {
    auto context = context_.lock();
    if (!context) return;
    dropGoneLoops();
    // A new attributor remembers no earlier messages, so problems that still exist in the
    // initializer are reported again.
    TreeAttributor attributor(*this, context);
    attributor.attributeFieldInitializerAgain(unit, cls, field);
}

void Attributor::attributeMethodAgain(const std::shared_ptr<CompilationUnitTree>& unit,
                                      const std::shared_ptr<ClassTree>& cls,
                                      const std::shared_ptr<MethodTree>& method) {
    auto context = context_.lock();
    if (!context) return;
    dropGoneLoops();
    TreeAttributor attributor(*this, context);
    // Loops inside the method have their marks renewed by visitForLoop as the body is visited;
    // those of other methods stay as they were.
    attributor.attributeMethodAgain(unit, cls, method);
}

}  // namespace voxc
