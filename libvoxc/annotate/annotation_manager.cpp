/*
 * Turns the annotations on a declaration into processor calls. The manager keeps processors
 * registered by name; for a declaration and a phase, it looks up each annotation's processor,
 * checks that the annotation may stand at that level, has the collector turn the argument
 * expressions into typed arguments, matches these against the processor's parameters and then runs
 * it. The collector resolves names and constants through symbols, so what it can make of an
 * argument depends on which classes and members are known by that phase. Problems go out as error
 * messages, and an annotation with a reported problem is skipped while the others still run.
 * Annotations whose processor ran are remembered through weak pointers, so the marks do not keep
 * trees alive.
 */
#include "annotate/annotation_manager.h"

#include <algorithm>

#include "annotate/const_expression_interpreter.h"
#include "annotate/const_folding.h"
#include "annotate/generic_processors.h"
#include "code/super_chain.h"
#include "tree/tree_table.h"
#include "util/options.h"

namespace voxc {

namespace {
constexpr int32_t kError = int32_t(LogLevel::ERROR);

// A member variable's declaration among the class trees of the tree table, found by symbol identity.
// Stands in until the tree API can be asked.
TreePtr memberDeclaration(const std::weak_ptr<Context>& weakContext, const SymbolPtr& symbol) {
    // The lookup goes by the enclosing class's full name, so a symbol outside a named class, or a
    // class with no entry in the tree table, gives null. So does a context that is already gone.
    auto context = weakContext.lock();
    if (!context || !symbol) return nullptr;
    auto cls = symbol->enclosingClass();
    auto trees = context->lookup<TreeTable>();
    if (!cls || !cls->fullName || !trees) return nullptr;
    auto entry = trees->findClass(cls->fullName->getString());
    if (!entry || !entry->cls) return nullptr;
    for (auto& m : entry->cls->members)
        if (auto v = treeAs<VariableTree>(m); v && v->symbol == symbol) return v;
    return nullptr;
}

// Appends the name parts from left to right by recursing into the target first: for a.b.C it
// writes "a", then ".b", then ".C". It only ever clears ok, so the caller must start it as true,
// and when it comes back false, out may hold part of a name and must not be used.
void dottedName(const ExprPtr& e, std::string& out, bool& ok) {
    if (auto id = treeAs<IdentifierTree>(e)) {
        if (id->name) out += id->name->getString();
        else ok = false;
    } else if (auto fa = treeAs<FieldAccessTree>(e); fa && fa->member && fa->member->name) {
        dottedName(fa->target, out, ok);
        out += ".";
        out += fa->member->name->getString();
    } else {
        ok = false;
    }
}

// Gives the class in which names in the declaration's annotations are looked up. It is null while
// the declaration has no symbol; classNamed then has no package to prefer.
std::shared_ptr<ClassSymbol> scopeOf(const Tree& declaration) {
    auto s = declarationSymbol(declaration);
    return s ? s->enclosingClass() : nullptr;
}

// Where a finding about the declaration goes: its name, or the annotation while the parser has not
// read the name yet.
const Tree& declarationPlace(const AnnotatedTree& d, const AnnotationTree& a) {
    if (d.name) return *d.name;
    return a;
}
}  // namespace

// ---- levels and names ----------------------------------------------------------------------------

uint64_t annotationLevel(const Tree& tree) {
    // The result is tested with & against the levels of a processor in processAnnotations, so a
    // tree kind must map to a level whose bits a processor can include in its mask.
    switch (tree.getKind()) {
        case TreeKind::COMPILATION_UNIT: return LEVEL_PACKAGE;
        case TreeKind::CLASS: return LEVEL_CLASS;
        case TreeKind::METHOD: return LEVEL_METHOD;
        case TreeKind::EVENT: return LEVEL_EVENT;
        case TreeKind::VARIABLE: return LEVEL_VARIABLE;
        default: return LEVEL_OTHER;
    }
}

const char* annotationLevelName(uint64_t level) {
    switch (level) {
        case LEVEL_PACKAGE: return "包名";
        case LEVEL_CLASS: return "类";
        case LEVEL_METHOD: return "方法";
        case LEVEL_EVENT: return "事件";
        case LEVEL_VARIABLE: return "变量";
        default: return "非法";
    }
}

const char* annotationArgTypeName(AnnotationArgType type) {
    switch (type) {
        case AnnotationArgType::TEXT: return "文本";
        case AnnotationArgType::INT: return "整数";
        case AnnotationArgType::BOOL: return "真/假";
        case AnnotationArgType::TYPE_NAME: return "类型名称";
        case AnnotationArgType::MEMBER_NAME: return "成员名称";
        case AnnotationArgType::PROPERTY_LIST: return "";
    }
    return "";
}

// The casts rely on the kind alone, so each kind must stay paired with its tree class; events are
// method trees here. The symbol may still be null if the declaration has none yet.
SymbolPtr declarationSymbol(const Tree& tree) {
    switch (tree.getKind()) {
        case TreeKind::COMPILATION_UNIT: return static_cast<const CompilationUnitTree&>(tree).packageSymbol;
        case TreeKind::CLASS: return static_cast<const ClassTree&>(tree).symbol;
        case TreeKind::METHOD:
        case TreeKind::EVENT: return static_cast<const MethodTree&>(tree).symbol;
        case TreeKind::VARIABLE: return static_cast<const VariableTree&>(tree).symbol;
        default: return nullptr;
    }
}

// ---- collector -----------------------------------------------------------------------------------

struct AnnotationArgumentsCollector::Node {
    // Result of fill for one argument. At most one of constant, type, member and isList is set;
    // with none of them set, collect treats the value as invalid.
    NamePtr name;
    std::optional<ConstValue> constant;
    TypePtr type;
    SymbolPtr member;
    bool isList = false;
    std::vector<AnnotationProperty> properties;
    ExprPtr value;  // the expression the value came from
};

// The resolver's callback captures this, so the collector must stay at the address where it was
// built for as long as the resolver is used.
AnnotationArgumentsCollector::AnnotationArgumentsCollector(std::shared_ptr<NameTable> names,
                                                           std::shared_ptr<SymbolTable> symbols,
                                                           std::shared_ptr<Messages> messages,
                                                           std::shared_ptr<SourceManager> sources)
    : names_(std::move(names)), symbols_(std::move(symbols)), messages_(std::move(messages)),
      sources_(std::move(sources)) {
    resolver_.setNameResolver(
        [this](const ExprPtr& e, const std::shared_ptr<ClassSymbol>& scope) { return denote(e, scope); });
}

void AnnotationArgumentsCollector::setDeclarationFinder(DeclarationFinder finder) {
    resolver_.setDeclarationFinder(std::move(finder));
}

// Counts as well as reports: collect returns the count, and processAnnotations does not run the
// processor when it is above zero.
void AnnotationArgumentsCollector::report(const Tree& at, const std::string& key, FormatArgs args, int& reported) {
    reportAt(*messages_, sources_->uriOf(at.source), at.range(), kError, key, args);
    ++reported;
}

SymbolPtr AnnotationArgumentsCollector::member(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) const {
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> SymbolPtr {
        return c->members ? c->members->findByName(name, false) : nullptr;
    });
}

// Several packages may have a class of this simple name. The one whose owner is also the owner of
// the scope wins; otherwise, or without a scope, the first in the symbol table's list is taken.
std::shared_ptr<ClassSymbol> AnnotationArgumentsCollector::classNamed(const NamePtr& simpleName,
                                                                      const std::shared_ptr<ClassSymbol>& scope) const {
    auto& classes = symbols_->findClasses(simpleName);
    if (classes.empty()) return nullptr;
    SymbolPtr package = scope ? scope->getOwner() : nullptr;
    for (auto& c : classes)
        if (package && c->getOwner() == package) return c;
    return classes.front();
}

// Finds what a name stands for without needing attribution to have run: a symbol already on the
// tree comes first, and only then is the name searched for. For a plain name, a member of the
// scope hides a class of the same name.
SymbolPtr AnnotationArgumentsCollector::denote(const ExprPtr& e, const std::shared_ptr<ClassSymbol>& scope) const {
    if (auto id = treeAs<IdentifierTree>(e)) {
        if (id->symbol) return id->symbol;
        if (auto m = member(scope, id->name)) return m;
        return classNamed(id->name, scope);
    }
    if (auto fa = treeAs<FieldAccessTree>(e)) {
        if (fa->symbol) return fa->symbol;
        if (fa->member && fa->member->symbol) return fa->member->symbol;
        if (!fa->member) return nullptr;
        // The target is tried as a class first, so that C.x finds member x of C. If that fails,
        // the whole chain is read as a full class name, which covers a class written with its
        // package.
        if (auto target = symbolAs<ClassSymbol>(denote(fa->target, scope)))
            if (auto m = member(target, fa->member->name)) return m;
        std::string dotted;
        bool ok = true;
        dottedName(e, dotted, ok);
        return ok ? symbols_->findClassByFullName(dotted) : nullptr;
    }
    return nullptr;
}

// Accepts a name written as an identifier or as a text literal. The text is interned so that it
// compares equal to the same name written as an identifier. On false, name is left as it was.
bool AnnotationArgumentsCollector::argumentName(const ExprPtr& left, NamePtr& name) {
    if (auto id = treeAs<IdentifierTree>(left)) {
        name = id->name;
        return true;
    }
    if (auto lit = treeAs<LiteralTree>(left); lit && lit->value.isText()) {
        name = names_->intern(lit->value.text);
        return true;
    }
    return false;
}

// Evaluates one argument expression into node. Forms it cannot use leave the node empty without a
// report, since the caller decides which message fits: collect reports an invalid value, and the
// list branch a property that is not constant.
void AnnotationArgumentsCollector::fill(const ExprPtr& e, const std::shared_ptr<ClassSymbol>& scope, Node& node,
                                        int& reported, bool allowList) {
    // For name = value, the recursive call sets this again, so it ends as the right-hand side and
    // not as the whole assignment.
    node.value = e;
    // A null expression takes the ERRONEOUS path to the default branch, which keeps the casts
    // below from touching a null tree.
    switch (e ? e->getKind() : TreeKind::ERRONEOUS) {
        case TreeKind::LITERAL: node.constant = static_cast<LiteralTree&>(*e).value; return;
        case TreeKind::UNARY: {
            // A number written with a minus sign is a constant like the number itself.
            auto& unary = static_cast<UnaryTree&>(*e);
            // Only a minus directly before a literal counts, such as -5; a minus before a name, or
            // another unary operator, leaves the node empty.
            if (unary.op != int32_t(TokenKind::MINUS) || !unary.operand ||
                unary.operand->getKind() != TreeKind::LITERAL)
                return;
            ConstValue v = negatedNumber(static_cast<LiteralTree&>(*unary.operand).value);
            if (!v.isNone()) node.constant = std::move(v);
            return;
        }
        case TreeKind::IDENTIFIER:
        case TreeKind::FIELD_ACCESS: {
            // The order decides the argument's type: a class with a type becomes a type name, then
            // a name with a constant value becomes that constant, and only a name without one is
            // kept as a member. A name that denotes nothing leaves member null.
            SymbolPtr s = denote(e, scope);
            if (auto cls = symbolAs<ClassSymbol>(s); cls && cls->type) {
                node.type = cls->type;
                return;
            }
            ConstValue v = resolver_.resolve(e, scope);
            if (!v.isNone()) node.constant = std::move(v);
            else node.member = s;
            return;
        }
        case TreeKind::ASSIGN: {
            auto& a = static_cast<AssignTree&>(*e);
            // After a bad name the value is still evaluated, so that its own errors are reported
            // in the same pass. The node then keeps the name it had before.
            if (!argumentName(a.target, node.name)) report(*e, "annotation.process.arg.name.invalid", {}, reported);
            fill(a.value, scope, node, reported, allowList);
            return;
        }
        case TreeKind::NEW_ARRAY: {
            // Lists do not nest: elements are filled with allowList false, so a list inside a list
            // yields no constant and is reported as not constant.
            if (!allowList) return;
            node.isList = true;
            for (auto& element : static_cast<NewArrayTree&>(*e).elements) {
                if (!element) continue;
                auto pair = treeAs<AssignTree>(element);
                AnnotationProperty property;
                property.range = element->range();
                // An element that is no assignment has no value to look at and is dropped after
                // the report. One with only a bad name goes on, so that its value is checked too;
                // the count already keeps the processor from seeing it.
                if (!pair || !argumentName(pair->target, property.name)) {
                    report(*element, "annotation.process.arg.name.invalid", {}, reported);
                    if (!pair) continue;
                }
                property.expression = pair->value;
                Node value;
                fill(pair->value, scope, value, reported, false);
                // A property whose value expression is missing is kept without a value and gets no
                // report here.
                if (value.constant) property.value = value.constant;
                else if (pair->value) report(*pair->value, "annotation.process.arg.prop.not-const", {}, reported);
                node.properties.push_back(std::move(property));
            }
            return;
        }
        default: return;
    }
}

// Adds the usable arguments to out under their names and returns how many errors it reported.
// Arguments are keyed by name, so a later one replaces an earlier one of the same name.
int AnnotationArgumentsCollector::collect(int32_t phase, const AnnotationTree& annotation,
                                          const std::shared_ptr<ClassSymbol>& scope, AnnotationArgumentMap& out,
                                          const AnnotationBindings* bindings) {
    int reported = 0;
    for (auto& e : annotation.arguments) {
        if (!e) continue;
        Node node;
        // An argument written without a name goes under this default one; fill overwrites it when
        // the argument is an assignment with a readable name.
        node.name = names_->arguments;
        fill(e, scope, node, reported, true);

        AnnotationArgument arg;
        arg.name = node.name;
        arg.range = e->range();
        arg.expression = node.value;
        if (node.constant) {
            switch (node.constant->kind) {
                case ConstKind::BOOL: arg.type = AnnotationArgType::BOOL; break;
                case ConstKind::INT: arg.type = AnnotationArgType::INT; break;
                case ConstKind::TEXT: arg.type = AnnotationArgType::TEXT; break;
                // This goes on to the next argument and reports nothing here. If the parameter is
                // required and nothing else supplies it, parametersFit reports it as missing.
                default: continue;  // long, float, double and character values make no argument
            }
            arg.constant = std::move(*node.constant);
            if (arg.type == AnnotationArgType::TEXT && bindings)
                for (auto& [name, text] : *bindings) {
                    // Replaces each ${name} in the text. The search resumes after the inserted
                    // text, so a binding whose text holds its own placeholder cannot loop forever:
                    // with n bound to "ab", "x${n}y" matches at 1, becomes "xaby", and the search
                    // goes on from 3. A later binding does see text that an earlier one put in.
                    std::string pattern = "${" + name + "}";
                    for (size_t at = arg.constant.text.find(pattern); at != std::string::npos;
                         at = arg.constant.text.find(pattern, at + text.size()))
                        arg.constant.text.replace(at, pattern.size(), text);
                }
        } else if (node.type) {
            arg.type = AnnotationArgType::TYPE_NAME;
            arg.typeValue = node.type;
        } else if (node.member) {
            arg.type = AnnotationArgType::MEMBER_NAME;
            arg.member = node.member;
        } else if (node.isList) {
            arg.type = AnnotationArgType::PROPERTY_LIST;
            arg.properties = std::move(node.properties);
        } else {
            auto id = treeAs<IdentifierTree>(node.value);
            auto& classes = id ? symbols_->findClasses(id->name) : symbols_->findClasses(nullptr);
            if (phase == PHASE_ENTER && node.name == names_->arguments && id && !classes.empty() &&
                classes.front()->type) {
                arg.type = AnnotationArgType::TYPE_NAME;
                arg.typeValue = classes.front()->type;
            } else {
                // When the value itself is missing there is no tree to point at, so the message
                // covers the whole argument.
                report(node.value ? *node.value : *e, "annotation.process.arg.value.invalid", {}, reported);
                continue;
            }
        }
        out.arguments[arg.name] = std::move(arg);
    }
    return reported;
}

// ---- manager -------------------------------------------------------------------------------------

AnnotationManager::AnnotationManager(const ContextPtr& context)
    : context_(context), names_(NameTable::instance(context)), messages_(Messages::instance(context)),
      sources_(SourceManager::instance(context)),
      collector_(names_, SymbolTable::instance(context), messages_, sources_),
      evaluator_(std::make_shared<ConstExpressionInterpreter>(names_)) {
    // The finder captures the context weakly, so it does not keep it alive; once the context is
    // gone, memberDeclaration answers null.
    collector_.setDeclarationFinder([weak = context_](const SymbolPtr& s) { return memberDeclaration(weak, s); });
    registerGenericProcessors(*this);
}

std::shared_ptr<AnnotationManager> AnnotationManager::instance(const ContextPtr& context) {
    return Context::instance<AnnotationManager>(context);
}

namespace {
// Registers `value` under `key`; a key already there keeps its place and takes the new value.
template <class Key, class Value, class Index>
void putInPlace(std::vector<std::pair<Key, Value>>& registry, Index& index, const Key& key, Value value) {
    // The vector's size is the slot a new key would get, and it is stored only if the key is new.
    // After A and B take slots 0 and 1, registering A again finds 0 and replaces the value there.
    // Slots stay valid only as long as nothing is removed from the vector.
    auto [at, added] = index.try_emplace(key, registry.size());
    if (added) registry.emplace_back(key, std::move(value));
    else registry[at->second].second = std::move(value);
}
}  // namespace

void AnnotationManager::registerProcessor(const NamePtr& name, AnnotationProcessorPtr processor) {
    putInPlace(registry_, byName_, name, std::move(processor));
}

AnnotationProcessorPtr AnnotationManager::findProcessor(const NamePtr& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : registry_[it->second].second;
}

void AnnotationManager::registerValueOutputRule(const std::string& name, std::shared_ptr<ValueOutputRule> rule) {
    putInPlace(rules_, rulesByName_, name, std::move(rule));
}

std::shared_ptr<ValueOutputRule> AnnotationManager::findValueOutputRule(const std::string& name) const {
    auto it = rulesByName_.find(name);
    return it == rulesByName_.end() ? nullptr : rules_[it->second].second;
}

// True only once the processor has run on this very tree. An annotation skipped for its phase, its
// level or its arguments is not marked.
bool AnnotationManager::isProcessed(const std::shared_ptr<AnnotationTree>& annotation) const {
    return processed_.count(annotation) != 0;
}

// Gives names_->error for a name that cannot be read in full, such as one broken off while typing,
// so that callers need no null check. Otherwise a dotted name is interned whole, a.B as "a.B", and
// must be registered in that form to be found.
NamePtr AnnotationManager::annotationName(const ExprPtr& e) const {
    if (auto id = treeAs<IdentifierTree>(e)) return id->name ? id->name : names_->error;
    std::string dotted;
    bool ok = true;
    dottedName(e, dotted, ok);
    return ok && !dotted.empty() ? names_->intern(dotted) : names_->error;
}

void AnnotationManager::report(const Tree& at, const std::string& key, FormatArgs args) {
    reportAt(*messages_, sources_->uriOf(at.source), at.range(), kError, key, args);
}

void AnnotationManager::report(SourceId source, const Range& range, const std::string& key, FormatArgs args) {
    reportAt(*messages_, sources_->uriOf(source), range, kError, key, args);
}

// Checks in both directions, parameters without a fitting argument and arguments without a
// parameter, and goes on after a mismatch so that one pass reports them all. It reads the source
// from arguments.annotation, which must be set before the call.
bool AnnotationManager::parametersFit(const AnnotationProcessor& processor, const NamePtr& name,
                                      const AnnotatedTree& declaration, const AnnotationArgumentMap& arguments) {
    auto& parameters = processor.parameters();
    SourceId source = arguments.annotation->source;
    if (parameters.empty()) {
        if (arguments.arguments.empty()) return true;
        report(source, arguments.range, "annotation.process.arg.must-empty", {name->getString()});
        return false;
    }
    bool fit = true;
    for (auto& p : parameters) {
        auto arg = arguments.find(p.name);
        if (!arg) {
            if (!p.optional) {
                // A missing argument has no place of its own in the text, so this message goes to
                // the declaration's name, unlike the others, which point at the argument.
                report(declarationPlace(declaration, *arguments.annotation), "annotation.process.arg.missed",
                       {p.name->getString()});
                fit = false;
            }
        } else if (arg->type != p.type) {
            report(source, arg->range, "annotation.process.arg.type.not-match", {annotationArgTypeName(p.type)});
            fit = false;
        }
    }
    for (auto& entry : arguments.arguments) {
        const NamePtr& argName = entry.first;
        bool known = std::any_of(parameters.begin(), parameters.end(), [&](auto& p) { return p.name == argName; });
        if (!known) {
            report(source, entry.second.range, "annotation.process.arg.unexpected", {argName->getString()});
            fit = false;
        }
    }
    return fit;
}

// Runs those annotations of the declaration whose processor belongs to the given phase; it is
// meant to be called again for other phases. A failure in one annotation does not stop the next.
void AnnotationManager::processAnnotations(int32_t phase, const std::shared_ptr<AnnotatedTree>& declaration,
                                           const AnnotationBindings* bindings) {
    if (!declaration) return;
    auto context = context_.lock();
    if (!context) return;
    // A processor may not add annotations, but copy the list so that one that does cannot invalidate it.
    auto annotations = declaration->annotations;
    for (auto& a : annotations) {
        if (!a) continue;
        NamePtr name = annotationName(a->name);
        // An unreadable name is passed over without a message here.
        if (name == names_->error) continue;
        auto processor = findProcessor(name);
        if (!processor) {
            // This check comes before the phase test, so without the set an unknown name would be
            // reported again in every phase. The set is kept per source, so a name used on five
            // declarations of one file gives one message.
            if (reportedUnknown_[a->source].insert(name).second)
                report(a->name ? static_cast<const Tree&>(*a->name) : *a, "annotation.process.name.not-found",
                       {name->getString()});
            continue;
        }
        // Testing the phase before the level and the arguments keeps their messages to the one
        // phase in which the processor would run.
        if (processor->phase() != phase) continue;
        uint64_t level = annotationLevel(*declaration);
        if (!(level & processor->levels())) {
            report(*a, "annotation.process.level.not-match", {name->getString(), annotationLevelName(level)});
            continue;
        }
        AnnotationArgumentMap arguments;
        arguments.range = a->range();
        arguments.annotation = a;
        // The condition is handed over as an unevaluated expression: collect would try to reduce
        // it to a single constant, type or member and report an operator expression as invalid. So
        // the count check here takes the place of parametersFit.
        if (name == names_->compileCondition) {
            if (a->arguments.size() != 1 || !a->arguments[0]) {
                report(declarationPlace(*declaration, *a), "annotation.process.arg.missed",
                       {names_->arguments->getString()});
                continue;
            }
            AnnotationArgument arg;
            arg.name = names_->arguments;
            arg.range = a->arguments[0]->range();
            arg.expression = a->arguments[0];
            arguments.arguments[arg.name] = std::move(arg);
        } else {
            int reported = collector_.collect(phase, *a, scopeOf(*declaration), arguments, bindings);
            // parametersFit stands first so that its messages appear even when collect has already
            // reported something; either one keeps the processor from running.
            if (!parametersFit(*processor, name, *declaration, arguments) || reported) continue;
        }
        processor->process(declaration, arguments, context);
        processed_.insert(a);
    }
    // Forget the marks of trees that are gone, now and then.
    if (processed_.size() > 2 * prunedSize_ + 1024) {
        // The threshold grows with what survived the last sweep, so the cost of sweeping stays
        // small next to the number of insertions. If 300 marks are left, the next sweep waits
        // until there are more than 1624.
        std::erase_if(processed_, [](const std::weak_ptr<AnnotationTree>& w) { return w.expired(); });
        prunedSize_ = processed_.size();
    }
}

}  // namespace voxc
