/*
 * Gives annotations their effect on the declarations they stand on. registerGenericProcessors
 * hands the manager a processor for each annotation name, made of a phase, the levels it applies
 * to, its parameters and a function that changes the declaration. Parse-phase effects write to the
 * tree, and to the symbol if it exists; later ones work mainly through the symbol, leaving flags,
 * properties and fields on it or entries in the context's SymbolTable. Rejected arguments are
 * reported through the manager. The processors refer back to the manager and its name table, so
 * both must outlive them.
 */
#include "annotate/generic_processors.h"

#include <functional>
#include <regex>
#include <unordered_set>

#include "annotate/annotation_manager.h"
#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "util/options.h"

namespace voxc {

namespace {

using Process = std::function<void(AnnotatedTree&, AnnotationArgumentMap&, const ContextPtr&)>;

// Whether `from` holds `target`, itself or through the types it holds (super type, value-type slots, array
// elements, type arguments, a type variable's default).
bool holdsType(const TypePtr& from, const Type* target, std::unordered_set<const Type*>& seen) {
    // Ends a chain, for instance at a class without a super type or with an unset slot.
    if (!from) return false;
    if (from.get() == target) return true;
    // Types may refer to each other in circles, so a type met before is not entered again; without
    // this the recursion would not end. The target test comes first, so a visit that reaches the
    // target still answers true.
    if (!seen.insert(from.get()).second) return false;
    if (auto array = typeAs<ArrayType>(from)) return holdsType(array->elementType, target, seen);
    if (auto variable = typeAs<TypeVariable>(from)) return holdsType(variable->defaultType, target, seen);
    auto cls = typeAs<ClassType>(from);
    if (!cls) return false;
    // A template is searched through its arguments first and then, like a plain class, through its
    // super type and slots, so a match in either place counts.
    if (auto tmpl = typeAs<TemplateType>(from))
        for (const auto& argument : tmpl->typeArguments)
            if (holdsType(argument, target, seen)) return true;
    return holdsType(cls->superType, target, seen) || holdsType(cls->requiredValueType, target, seen) ||
           holdsType(cls->constantType, target, seen);
}

// Most processors are a phase, levels, parameters and one effect.
class SimpleProcessor : public AnnotationProcessor {
public:
    SimpleProcessor(int32_t phase, uint64_t levels, std::vector<AnnotationParameter> parameters, Process effect)
        : phase_(phase), levels_(levels), parameters_(std::move(parameters)), effect_(std::move(effect)) {}
    int32_t phase() const override { return phase_; }
    uint64_t levels() const override { return levels_; }
    const std::vector<AnnotationParameter>& parameters() const override { return parameters_; }
    // The result is 0 whatever the effect did: an effect that rejects its argument says so through
    // the manager's report, not through this value.
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        effect_(*declaration, arguments, context);
        return 0;
    }

private:
    int32_t phase_;
    uint64_t levels_;
    std::vector<AnnotationParameter> parameters_;
    Process effect_;
};

// "编译条件": the condition, evaluated with the options' compile-time switches bound by name, becomes
// the declaration's included mark.
class CompileConditionProcessor : public AnnotationProcessor {
public:
    explicit CompileConditionProcessor(AnnotationManager& manager) : manager_(manager) {}
    int32_t phase() const override { return PHASE_PARSE; }
    uint64_t levels() const override { return LEVEL_CLASS | LEVEL_METHOD | LEVEL_VARIABLE; }
    const std::vector<AnnotationParameter>& parameters() const override { return parameters_; }
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        // May be null when the annotation was written without an argument; the value then stays
        // none and the error below is placed on the whole argument range.
        const AnnotationArgument* arg = arguments.find(manager_.names()->arguments);
        // The switches are read from the options once, for the first condition processed, and
        // reused afterwards. They must therefore be complete in Options before that, since a
        // switch added later would not be bound.
        if (!switches_) {
            switches_ = std::make_unique<InterpreterContext>();
            for (auto& [name, on] : Options::instance(context)->compileSwitches)
                switches_->bind(manager_.names()->intern(name), ConstValue::ofBool(on));
        }
        // Starts as none, so a missing argument, a missing evaluator and an expression without a
        // constant value all end in the same report.
        ConstValue value;
        if (arg && manager_.expressionEvaluator()) {
            InterpreterContext scratch = *switches_;  // an evaluation may bind names; the switches stay as built
            value = manager_.expressionEvaluator()->evaluate(arg->expression, scratch);
        }
        // Only a logical value decides. A condition that yields the integer 1 is reported, and the
        // included mark keeps the value it had.
        if (value.isBool()) declaration->included = value.asBool();
        else
            manager_.report(arguments.annotation->source, arg ? arg->range : arguments.range,
                            "annotation.macro-if.arg.invalid");
        return 0;
    }

private:
    AnnotationManager& manager_;
    // Stays empty: the condition is not described as a typed parameter, and process evaluates its
    // raw expression itself.
    std::vector<AnnotationParameter> parameters_;
    std::unique_ptr<InterpreterContext> switches_;
};

SymbolPtr symbolOf(const AnnotatedTree& d) { return declarationSymbol(d); }

// Sets a flag on the tree's modifiers and, once there is one, on its symbol.
Process flag(uint64_t bit) {
    // The bit is captured by value, since the returned function runs long after flag has returned.
    // The tree gets the bit even when there is no symbol yet, as can happen in the parse phase.
    return [bit](AnnotatedTree& d, AnnotationArgumentMap&, const ContextPtr&) {
        d.modifiers |= bit;
        if (auto s = symbolOf(d)) s->flags |= bit;
    };
}

Process methodKind(int32_t kind) {
    return [kind](AnnotatedTree& d, AnnotationArgumentMap&, const ContextPtr&) {
        // The cast is unchecked, so the kind test before it must stay. Tree and symbol are then
        // updated separately, because the symbol may not exist yet.
        if (d.getKind() == TreeKind::METHOD) static_cast<MethodTree&>(d).methodKind = kind;
        if (auto m = symbolAs<MethodSymbol>(symbolOf(d))) m->methodKind = kind;
    };
}

// Records the text argument 参数 as a property of the same name as the annotation.
Process textProperty(NamePtr property, NamePtr argument) {
    // Both names are copied into the function, which keeps them valid for as long as the processor
    // lives. A declaration without a symbol is skipped silently.
    return [property, argument](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
        if (auto s = symbolOf(d)) s->setProperty(property, args.text(argument));
    };
}

}  // namespace

void registerGenericProcessors(AnnotationManager& manager) {
    // Refers to the manager's own table rather than a local, which is why the effects below may
    // capture it by reference and still use it after this function has returned.
    NameTable& n = *manager.names();
    using T = AnnotationArgType;
    const uint64_t CMV = LEVEL_CLASS | LEVEL_METHOD | LEVEL_VARIABLE;
    // A parameter list with a single entry, required unless told otherwise. Several effects below
    // dereference args.find(n.arguments) without a test, so making one of their parameters
    // optional also means adding a null check there.
    auto one = [&](T type, bool optional = false) {
        return std::vector<AnnotationParameter>{{type, n.arguments, optional}};
    };
    auto add = [&](const NamePtr& name, int32_t phase, uint64_t levels, std::vector<AnnotationParameter> params,
                   Process effect) {
        manager.registerProcessor(
            name, std::make_shared<SimpleProcessor>(phase, levels, std::move(params), std::move(effect)));
    };
    // Copied as a pointer into the effects that report errors or look up output rules.
    AnnotationManager* m = &manager;

    manager.registerProcessor(n.compileCondition, std::make_shared<CompileConditionProcessor>(manager));

    // Parse-time flags and method kinds.
    add(n.staticName, PHASE_PARSE, LEVEL_METHOD | LEVEL_VARIABLE, {}, flag(FLAG_STATIC));
    add(n.hidden, PHASE_PARSE, CMV, {}, flag(FLAG_HIDDEN));
    add(n.virtualMethod, PHASE_PARSE, LEVEL_METHOD, {}, flag(FLAG_VIRTUAL_METHOD));
    add(n.virtualEvent, PHASE_PARSE, LEVEL_METHOD, {}, flag(FLAG_VIRTUAL_EVENT));
    add(n.getter, PHASE_PARSE, LEVEL_METHOD, {}, methodKind(METHOD_GETTER));
    add(n.setter, PHASE_PARSE, LEVEL_METHOD, {}, methodKind(METHOD_SETTER));
    add(n.noCreate, PHASE_PARSE, LEVEL_CLASS, {}, flag(FLAG_FORBID_NEW));
    add(n.noInherit, PHASE_PARSE, LEVEL_CLASS, {}, flag(FLAG_FORBID_EXTENDS));
    add(n.globalClass, PHASE_PARSE, LEVEL_CLASS, {}, flag(FLAG_GLOBAL_CLASS));
    add(n.debug, PHASE_PARSE, LEVEL_METHOD, {}, flag(FLAG_DEBUG));
    add(n.operatorOverload, PHASE_PARSE, LEVEL_METHOD, {}, flag(FLAG_OPERATOR));
    add(n.autoSubscribe, PHASE_PARSE, LEVEL_METHOD, {}, flag(FLAG_AUTO_SUBSCRIBE));
    add(n.noPointer, PHASE_PARSE, LEVEL_CLASS, {}, flag(FLAG_FORBID_POINTER));
    add(n.noOutput, PHASE_PARSE, LEVEL_CLASS, {}, flag(FLAG_FORBID_OUTPUT));

    // Runs with the symbols, so that the deprecation text is recorded at all.
    add(n.deprecated, PHASE_ENTER, CMV, one(T::TEXT),
        [&n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            // Builds the shared effect and runs it at once. The null context is acceptable because
            // neither flag nor textProperty uses that parameter; an effect that reads the context
            // could not be called this way.
            flag(FLAG_DEPRECATED)(d, args, nullptr);
            textProperty(n.deprecated, n.arguments)(d, args, nullptr);
        });

    add(n.implicitOperation, PHASE_ENTER, LEVEL_METHOD, one(T::TEXT),
        [m, &n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            // "cast" is the single accepted text. Anything else is reported at the argument and
            // leaves the flag unset.
            if (args.text(n.arguments) != "cast") {
                m->report(args.annotation->source, args.find(n.arguments)->range,
                          "annotation.implicit-action.arg.invalid");
                return;
            }
            flag(FLAG_IMPLICIT_CAST)(d, args, nullptr);
        });

    // 独立线程 is declared an integer; a non-zero value asks for a thread of the method's own.
    add(n.asyncMethod, PHASE_ENTER, LEVEL_METHOD, {{T::INT, n.ownThread, true}},
        [&n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            flag(FLAG_ASYNC)(d, args, nullptr);
            auto own = args.find(n.ownThread);
            // The property is written for a non-zero value, so 1 and -1 both store "1", while 0 or
            // an omitted argument leaves it absent.
            if (auto s = symbolOf(d); s && own && own->constant.integer != 0) s->setProperty(n.ownThread, "1");
        });

    add(n.globalBaseClass, PHASE_ENTER, LEVEL_CLASS, {},
        [m](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr& context) {
            auto cls = symbolAs<ClassSymbol>(symbolOf(d));
            if (!cls) return;
            auto table = SymbolTable::instance(context);
            // The first class to claim the role keeps it. A second, different class is reported
            // and changes nothing, while processing the same class again is accepted.
            if (table->defaultBaseClass() && table->defaultBaseClass() != cls) {
                m->report(args.annotation->source, args.range, "annotation.global-super-class.decl.multiple");
                return;
            }
            table->setDefaultBaseClass(cls);
        });

    // One effect serves both annotations; the pointer to member selects which field of the class
    // type is written.
    auto classTypeSlot = [&](TypePtr ClassType::*slot) -> Process {
        return [slot, &n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            auto cls = symbolAs<ClassSymbol>(symbolOf(d));
            auto type = cls ? typeAs<ClassType>(cls->type) : nullptr;
            auto arg = args.find(n.arguments);
            if (!type || !arg) return;
            // A type that holds the class's own type (the class itself, or a class naming this one back) is not
            // linked: the two would keep each other alive after the class is gone.
            std::unordered_set<const Type*> seen;
            // Suppose A names B and is processed first: A's slot is set to B. When B then names A,
            // the search from A finds B in that slot, so B's slot is left as it was, without a
            // report.
            if (holdsType(arg->typeValue, type.get(), seen)) return;
            (*type).*slot = arg->typeValue;
        };
    };
    add(n.constantType, PHASE_ENTER, LEVEL_CLASS, one(T::TYPE_NAME), classTypeSlot(&ClassType::constantType));
    add(n.valueTypeRequired, PHASE_ENTER, LEVEL_CLASS, one(T::TYPE_NAME), classTypeSlot(&ClassType::requiredValueType));

    add(n.valueOutputRule, PHASE_ENTER, LEVEL_CLASS, one(T::TEXT),
        [m, &n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            std::string rule = args.text(n.arguments);
            // The rule must already be known to the manager when this runs. An unknown name is
            // reported and the class keeps its previous rule.
            if (!m->findValueOutputRule(rule)) {
                m->report(args.annotation->source, args.find(n.arguments)->range,
                          "annotation.value.output.rule.unknown", {rule});
                return;
            }
            if (auto cls = symbolAs<ClassSymbol>(symbolOf(d))) cls->valueOutputRule = rule;
        });

    add(n.matchFile, PHASE_ENTER, LEVEL_CLASS, one(T::TEXT),
        [m, &n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr& context) {
            auto cls = symbolAs<ClassSymbol>(symbolOf(d));
            if (!cls) return;
            std::string text = args.text(n.arguments);
            // Stored before the pattern is compiled, so the property holds the text even when the
            // expression turns out to be malformed.
            cls->setProperty(n.matchFile, text);
            try {
                // The constructor throws on a malformed expression, before the table is touched,
                // so filePatterns never receives a broken entry from here. It also runs for a
                // class without a full name, whose pattern is checked but not recorded.
                SymbolTable::FilePattern pattern{text, std::regex(text, std::regex::ECMAScript)};
                if (cls->fullName) SymbolTable::instance(context)->filePatterns[cls->fullName] = std::move(pattern);
            } catch (const std::regex_error&) {
                m->report(args.annotation->source, args.find(n.arguments)->range, "annotation.pattern.error", {text});
            }
        });

    add(n.referenceClass, PHASE_ENTER, LEVEL_CLASS, one(T::TEXT),
        [&n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            flag(FLAG_ALIAS_CLASS)(d, args, nullptr);
            textProperty(n.referenceClass, n.arguments)(d, args, nullptr);
        });
    add(n.externalBaseClass, PHASE_ENTER, LEVEL_CLASS, one(T::TEXT), textProperty(n.externalBaseClass, n.arguments));
    add(n.compileTimeArgs, PHASE_ENTER, LEVEL_METHOD, {},
        [](AnnotatedTree& d, AnnotationArgumentMap&, const ContextPtr&) {
            // Marks the symbol alone; unlike flag, it leaves the tree's modifiers unchanged.
            if (auto s = symbolOf(d)) s->flags |= FLAG_COMPILE_TIME;
        });
    add(n.prefixCode, PHASE_ENTER, CMV, one(T::TEXT), textProperty(n.prefixCode, n.arguments));
    add(n.suffixCode, PHASE_ENTER, CMV, one(T::TEXT), textProperty(n.suffixCode, n.arguments));

    add(n.embeddedCode, PHASE_ENTER, LEVEL_METHOD,
        {{T::TEXT, n.blockMark, true}, {T::TEXT, n.nextStatement, true}, {T::TEXT, n.blockType, true}},
        [&n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr& context) {
            flag(FLAG_PLATFORM_CODE)(d, args, nullptr);
            auto method = symbolAs<MethodSymbol>(symbolOf(d));
            // Each of the three texts is optional, and one that was not given leaves no property,
            // so absence can be told from a given value.
            for (const NamePtr& key : {n.blockMark, n.nextStatement, n.blockType})
                if (args.find(key) && method) method->setProperty(key, args.text(key));
            // Indexes the method by its interned block mark. If two methods give the same mark,
            // the one processed later replaces the earlier.
            if (method && args.find(n.blockMark))
                SymbolTable::instance(context)->blockTagMethods[n.intern(args.text(n.blockMark))] = method;
        });

    add(n.outputName, PHASE_ENTER, LEVEL_PACKAGE | CMV, one(T::TEXT),
        [&n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            if (auto s = symbolOf(d)) {
                // The name is kept both as a field and as a property; code that changes one must
                // keep the other in step.
                s->outputName = args.text(n.arguments);
                s->setProperty(n.outputName, s->outputName);
            }
        });

    // Marks a method as a layout property of its container class for the layout designer.
    add(n.layoutProperty, PHASE_ENTER, LEVEL_METHOD, {},
        [&n](AnnotatedTree& d, AnnotationArgumentMap&, const ContextPtr&) {
            if (auto s = symbolOf(d)) s->setProperty(n.layoutProperty, "");
        });

    add(n.propertyRequirement, PHASE_ATTRIBUTE, LEVEL_METHOD, one(T::MEMBER_NAME),
        [m, &n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr& context) {
            auto annotated = symbolAs<MethodSymbol>(symbolOf(d));
            auto required = symbolAs<MethodSymbol>(args.find(n.arguments)->member);
            // An event declaration is taken as it stands and skips the lookup. For a property with
            // a reader X() and a writer X(logical), a name resolved to the reader passes over it
            // here and ends at the writer.
            if (required && required->methodKind != METHOD_EVENT_DECL) {
                // The first method of that name that is not a property reader, up the member's class chain. A
                // name that denotes a reader is looked up the same way: the reader itself never fits, and the
                // writer of the same property is the one meant.
                required =
                    findInSuperClasses(required->enclosingClass(),
                                       [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
                                           if (!c->members) return nullptr;
                                           for (auto& s : c->members->symbolsByName(required->name))
                                               if (auto candidate = symbolAs<MethodSymbol>(s);
                                                   candidate && candidate->methodKind != METHOD_GETTER)
                                                   return candidate;
                                           // No fitting method in this class: the empty result
                                           // lets the search continue with the super class.
                                           return nullptr;
                                       });
            }
            auto table = SymbolTable::instance(context);
            auto isBool = [&](const TypePtr& t) {
                auto c = classOf(t);
                // Matches either the table's own class object or one with the same full name, so a
                // logical class represented by another object is accepted too.
                return c && (c == table->boolClass || (c->fullName && c->fullName->getString() == "岚枢.基本.逻辑型"));
            };
            // Whatever was found must take exactly one logical parameter. A name that denotes no
            // method, or whose class chain holds nothing but readers, gets the same report.
            if (!required || required->parameters.size() != 1 || !isBool(required->parameters[0]->type)) {
                m->report(args.annotation->source, args.range, "annotation.require-setter.type.err");
                return;
            }
            if (annotated) {
                // Records the method that was finally chosen, which may differ from the one the
                // argument named, both as a reference and by name.
                annotated->references.add(required);
                annotated->setProperty(n.propertyRequirement, required->nameText());
            }
        });

    add(n.forceOutput, PHASE_ATTRIBUTE, CMV, one(T::BOOL, true),
        [&n](AnnotatedTree& d, AnnotationArgumentMap& args, const ContextPtr&) {
            auto s = symbolOf(d);
            if (!s) return;
            // Set for the annotated symbol whatever the argument says; the argument decides just
            // about the members.
            s->forceOutput = true;
            auto all = args.find(n.arguments);
            // A true argument on a class extends the mark to the symbols in its own member table,
            // without descending into their members. Omitted or false, it leaves them alone.
            if (auto cls = symbolAs<ClassSymbol>(s); cls && all && all->constant.asBool())
                for (auto& member : cls->members->symbols()) member->forceOutput = true;
        });
}

}  // namespace voxc
