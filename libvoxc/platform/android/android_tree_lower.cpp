/*
 * Builds the statements that Android windows and components need and splices them into class trees
 * around the lowering of each class. beforeClass appends its statement to the created method
 * before the class is lowered; afterClass runs when that is done and puts whatever it adds into
 * `pending`, to be lowered separately. lowerVariable and afterClass share the initial values:
 * defaultValue returns null for a component that is a class member, so its `init` stays empty, and
 * afterClass recognises it by that and creates it. The statements then run in a fixed order:
 * creation of the members, layout bindings, and last the use of the root layout.
 */
#include "platform/android/android_tree_lower.h"

#include <functional>

#include "backend/added_members.h"
#include "backend/default_values.h"
#include "code/scope.h"
#include "code/super_chain.h"
#include "code/type.h"
#include "diag/messages.h"
#include "platform/android/android_classes.h"
#include "util/source_manager.h"

namespace voxc {

namespace {
Origin originOf(const Tree& t) { return {t.source, t.range()}; }

// The mark may sit on the symbol or on the tree's modifiers, and either is enough. Such a variable
// gets no initial value from lowerVariable and no creation from afterClass.
bool isReferenceVariable(const VariableTree& variable) {
    return (variable.symbol && variable.symbol->hasFlag(FLAG_NULLABLE_MARK)) ||
           (variable.modifiers & FLAG_NULLABLE_MARK);
}
}  // namespace

AndroidTreeLower::AndroidTreeLower(const ContextPtr& context)
    : context_(context), names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)),
      trees_(TreeTable::instance(context)), maker_(context), arrays_(context) {}

// The flags are independent and several can be set for one class, so afterClass tests them in a
// fixed order: activity, then container or custom, then the rest.
AndroidTreeLower::Kind AndroidTreeLower::kindOf(const std::shared_ptr<ClassSymbol>& cls) const {
    auto is = [&](const char* name) { return classExtends(cls, android::platformClass(*symbols_, name)); };
    Kind kind;
    kind.activity = is(android::kActivity);
    kind.container = is(android::kContainer);
    kind.custom = is(android::kCustomComponent);
    kind.component = is(android::kWindowComponent);
    return kind;
}

// The type itself must be a class type, so an array of components does not count as a component.
bool AndroidTreeLower::isComponentType(const TypePtr& type) const {
    return typeAs<ClassType>(type) &&
           classExtends(classOf(type), android::platformClass(*symbols_, android::kWindowComponent));
}

bool AndroidTreeLower::isActivity(const std::shared_ptr<ClassSymbol>& cls) const {
    return classExtends(cls, android::platformClass(*symbols_, android::kActivity));
}

void AndroidTreeLower::beforeClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || !kindOf(symbol).any()) return;
    auto created = ownCreatedMethod(maker_, *names_, cls);
    if (!created->body) created->body = std::make_shared<BlockTree>();
    // A subscription without sources subscribes the object's own event handlers.
    auto subscribe = std::make_shared<SubscribeEventTree>();
    subscribe->source = cls->source;
    subscribe->start = cls->start;
    subscribe->end = cls->end;
    // Appended at the end, so the statements already in the created method run before the
    // subscription. For a plain component afterClass later inserts the member creations in front,
    // which gives the order: create members, own code, subscribe.
    created->body->statements.push_back(maker_.makeExpressionStatement(subscribe, originOf(*cls)));
}

// For an output name "Foo" this yields "public Foo(android.content.Context context) {",
// "super(context);", the call of the created method and "}". The method goes in as a reference to
// its symbol and not as text, so its name is not fixed here.
void AndroidTreeLower::addConstructor(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    Origin at = originOf(*cls);
    auto call = std::make_shared<CodeRefTree>();
    call->refKind = CodeRefKind::NAME;
    call->target = maker_.makeIdentifier(ownCreatedMethod(maker_, *names_, cls)->symbol, at);
    cls->codeStatements.push_back(classCode(
        *cls, {{0, {maker_.makeCodeText("public " + symbol->outputName + "(android.content.Context context) {", at)}},
               {0, {maker_.makeCodeText("  super(context);", at)}},
               {0, {maker_.makeCodeText("  ", at), call, maker_.makeCodeText("();", at)}},
               {0, {maker_.makeCodeText("}", at)}}}));
}

// Returns null when the platform class has no such getter; the callers then leave the argument
// out.
ExprPtr AndroidTreeLower::currentEnvironment(const std::shared_ptr<ClassSymbol>& cls, const Origin& at) {
    auto getter = findCommonMethod(android::platformClass(*symbols_, android::kWindowComponent),
                                   names_->intern(android::kGetEnvironment));
    if (!getter) return nullptr;
    return maker_.makeInvoke(maker_.makeThis(cls, at), getter, {}, at);
}

void AndroidTreeLower::afterClass(const std::shared_ptr<ClassTree>& cls) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol) return;
    Kind kind = kindOf(symbol);
    if (!kind.any()) return;
    Origin at = originOf(*cls);
    // Android creates a window through a constructor without arguments, so a window gets none
    // here. Class-level code may already hold a constructor, so its presence also stops this one.
    if (!kind.activity && cls->codeStatements.empty()) addConstructor(cls);
    // Tested after the constructor is added: a class that cannot be created itself can still be a
    // base class, and the "super(context)" of a derived class needs that constructor.
    if (symbol->hasFlag(FLAG_FORBID_NEW)) return;

    // The method that creates the component members, and what each creation is handed.
    std::shared_ptr<MethodTree> target;
    // A function and not a ready expression, so that each creation gets an argument tree of its
    // own.
    std::function<ExprPtr()> environment;
    // `fresh` is true while `target` is a method made here, none of which has been lowered yet;
    // the created method is the exception.
    bool returnsLayout = false, fresh = true;
    if (kind.activity) {
        target = appendMethod(maker_, cls, "onInit", nullptr, {}, "onInit");
        environment = [&] { return maker_.makeThis(symbol, at); };
    } else if (kind.container || kind.custom) {
        auto environmentClass = android::platformClass(*symbols_, android::kEnvironment);
        auto layout = android::platformClass(*symbols_, android::kLayoutComponent);
        // When the environment class is not found, the parameter falls back to the variant type so
        // that the method can still be built.
        TypePtr parameterType = environmentClass ? environmentClass->type : TypePtr(symbols_->variantType());
        auto parameter = maker_.makeVariable("context", parameterType, nullptr, 0, symbol, at);
        parameter->symbol->outputName = "context";
        auto context = parameter->symbol;
        target = appendMethod(maker_, cls, "onCreateComponent", layout ? layout->type : nullptr, {parameter},
                              "onCreateComponent");
        // `context` is captured by value because it is declared in this branch, while the function
        // is called in the member loop after the branch has ended. What is captured by reference
        // lives as long as the whole method.
        environment = [&, context] { return maker_.makeIdentifier(context, at); };
        returnsLayout = true;
    } else {
        target = ownCreatedMethod(maker_, *names_, cls);
        environment = [&] { return currentEnvironment(symbol, at); };
        fresh = false;
    }
    if (!target->body) target->body = std::make_shared<BlockTree>();

    std::vector<StmtPtr> made;
    for (const auto& m : cls->members) {
        auto v = treeAs<VariableTree>(m);
        // A member with an initialiser keeps it. An empty one is what defaultValue leaves behind
        // for a component member, so those pass this test.
        if (!v || v->init || isReferenceVariable(*v) || !v->symbol || !v->symbol->forceOutput) continue;
        if (v->symbol->getKind() != SymbolKind::VAR || !isComponentType(v->symbol->type)) continue;
        auto creation = maker_.makeNewClass(v->symbol->type, at);
        // With no environment to hand over, the component is created without arguments.
        if (auto argument = environment()) creation->arguments.push_back(argument);
        made.push_back(
            maker_.makeExpressionStatement(maker_.makeAssign(maker_.makeIdentifier(v->symbol, at), creation, at), at));
    }
    // The bindings follow the creations because they use the members: a child can be added to its
    // parent after both exist.
    auto root = applyBindings(cls, made);
    if (root && kind.activity) {
        auto ref = std::make_shared<CodeRefTree>();
        ref->refKind = CodeRefKind::NAME;
        ref->target = maker_.makeIdentifier(root, at);
        made.push_back(
            classCode(*cls, {{0, {maker_.makeCodeText("setLayout(", at), ref, maker_.makeCodeText(");", at)}}}));
    }
    // Without a root layout there is nothing to show; the method still answers, as Java requires.
    if (returnsLayout)
        made.push_back(maker_.makeExpressionStatement(
            maker_.makeReturn(
                root ? ExprPtr(maker_.makeIdentifier(root, at)) : maker_.makeLiteral(ConstValue::none(), at), at),
            at));

    if (!fresh) {
        // The created method was lowered with the members already: only the new statements are lowered,
        // as a block of their own at the start, since the method's own code may use the members.
        if (made.empty()) return;
        auto block = std::make_shared<BlockTree>();
        block->source = cls->source;
        block->start = cls->start;
        block->end = cls->end;
        block->statements = std::move(made);
        // Inserted as one block, so the statements keep their order among themselves; inserting
        // them one by one at the start would reverse them.
        target->body->statements.insert(target->body->statements.begin(), block);
        pending.push_back(block);
        return;
    }
    for (auto& s : made) target->body->statements.push_back(std::move(s));
    // The whole method is handed over, since neither its signature nor its body has been through
    // lowering.
    pending.push_back(target);
}

// Appends the layout statements recorded for the class and returns the variable of the root
// layout, or null. With `panel` as root and `button` bound to the parent `panel`, the result is
// panel's own statements, then the call that adds button to panel, then button's statements, if
// the table holds them in that order.
SymbolPtr AndroidTreeLower::applyBindings(const std::shared_ptr<ClassTree>& cls, std::vector<StmtPtr>& made) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || !symbol->fullName) return nullptr;
    const auto& bindings = trees_->bindingsOf(symbol->fullName->getString());
    if (bindings.empty()) return nullptr;
    auto add = findCommonMethod(android::platformClass(*symbols_, android::kLayoutComponent),
                                names_->intern(android::kAddComponent));
    SymbolPtr root;
    for (const auto& binding : bindings) {
        // The class is the fallback position; when the variable is found among the members, its
        // declaration is used instead, so that messages point there.
        Origin at = originOf(*cls);
        for (const auto& m : cls->members)
            if (auto v = treeAs<VariableTree>(m); v && v->symbol == binding.variable) at = originOf(*v);
        // A binding without a parent, such as that of a root, is not added to anything, but its
        // own statements still follow.
        if (binding.parent && add)
            made.push_back(
                maker_.makeExpressionStatement(maker_.makeInvoke(maker_.makeIdentifier(binding.parent, at), add,
                                                                 {maker_.makeIdentifier(binding.variable, at)}, at),
                                               at));
        made.insert(made.end(), binding.statements.begin(), binding.statements.end());
        // Should several bindings be marked as root, the last one counts.
        if (binding.root) root = binding.variable;
    }
    // The class has bindings but none is the root. The error is placed on the class name, or on
    // the whole class when it has none, and the null result makes afterClass leave out the layout
    // call or return an empty value.
    if (!root)
        if (auto context = context_.lock())
            reportAt(*Messages::instance(context), SourceManager::instance(context)->uriOf(cls->source),
                     cls->name ? cls->name->range() : cls->range(), int32_t(LogLevel::ERROR),
                     "lower.ui-bindings.root.not-found");
    return root;
}

// Returns the initial value for a variable declared without one, or null to leave it without. The
// cases are tried in order: arrays, basic types, classes that may not be created, ordinary
// classes, components.
ExprPtr AndroidTreeLower::defaultValue(const std::shared_ptr<VariableTree>& variable,
                                       const std::shared_ptr<ClassSymbol>& current) {
    auto symbol = variable->symbol;
    Origin at = originOf(*variable);
    TypePtr type = symbol->type;
    if (typeAs<ArrayType>(type)) {
        // The size stands in the declared type tree and not in the type, so without that tree no
        // array can be created.
        auto declared = treeAs<ArrayTypeTree>(variable->varType);
        if (!declared) return nullptr;
        // The type tree is copied, so that the declaration and the creation do not share nodes.
        return arrayCreation(*variable, arrays_.copy(declared, nullptr));
    }
    auto cls = classOf(type);
    if (!cls) return nullptr;
    // Tried before the creation ban, so a basic type gets its literal whatever flags its class
    // carries.
    if (auto literal = basicDefaultLiteral(maker_, *symbols_, type, at)) return literal;
    if (cls->hasFlag(FLAG_FORBID_NEW)) return nullptr;
    auto creation = maker_.makeNewClass(type, at);
    if (!isComponentType(type)) return creation;
    // A component member is created with the others by its window or component (afterClass).
    if (symbolAs<ClassSymbol>(symbol->getOwner())) return nullptr;
    // A window is itself an Android context and passes itself; any other class asks its getter.
    auto argument = isActivity(current) ? ExprPtr(maker_.makeThis(current, at)) : currentEnvironment(current, at);
    if (argument) creation->arguments.push_back(argument);
    return creation;
}

// Parameters are left out, whether the tree or the symbol marks them, because their value comes
// from the caller.
void AndroidTreeLower::lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode& node) {
    if (variable->init || variable->isParameter || !variable->symbol || isReferenceVariable(*variable)) return;
    auto symbol = symbolAs<VarSymbol>(variable->symbol);
    if (!symbol || symbol->isParameter) return;
    variable->init = defaultValue(variable, node.classTree ? symbolAs<ClassSymbol>(node.classTree->symbol) : nullptr);
}

void AndroidTreeLower::lowerNewClass(const std::shared_ptr<NewClassTree>& creation, LowerNode& node) {
    // Arguments written in the source or already added by defaultValue or afterClass stay as they
    // are, so the environment is not passed twice.
    if (!creation->arguments.empty()) return;
    // The creation's own type is preferred; the type of its class expression stands in when it has
    // none.
    TypePtr type = creation->type ? creation->type : (creation->classType ? creation->classType->type : nullptr);
    if (!isComponentType(type)) return;
    auto current = node.classTree ? symbolAs<ClassSymbol>(node.classTree->symbol) : nullptr;
    Origin at = originOf(*creation);
    auto argument = isActivity(current) ? ExprPtr(maker_.makeThis(current, at)) : currentEnvironment(current, at);
    if (argument) creation->arguments.push_back(argument);
}

}  // namespace voxc
