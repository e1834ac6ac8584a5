/*
 * Decides whether a value fits a place of a given type and which conversion makes it fit, and
 * checks methods against the method they override or the event they handle. The type questions go
 * through three comparators that refresh() builds on first use and swaps when the base type or the
 * IDE mode changes. fitValue() settles the plain cases and passes the rest to
 * implicitConversion(), which hands back a conversion for the caller to record. Overrides and
 * event handlers share one signature comparison, checkAgainst(), and differ only in their message
 * keys.
 */
#include "attr/checker.h"

#include "attr/method_return.h"
#include "attr/resolver.h"
#include "code/symbol_table.h"
#include "code/type_relations.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

Checker::Checker(const ContextPtr& context)
    : diagnostics_(context), names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)),
      options_(Options::instance(context)), resolver_(Resolver::instance(context)) {}

Checker::~Checker() = default;

std::shared_ptr<Checker> Checker::instance(const ContextPtr& context) { return Context::instance<Checker>(context); }

// Must run before compat_, equality_, commonBase_ or ideMode_ is read, since the constructor
// leaves the comparators empty. The three are replaced together, so they agree on the base type
// and the mode.
void Checker::refresh() {
    TypePtr base = symbols_->defaultBaseType();
    // Testing compat_ forces the first build even when the base type and the mode equal the
    // members' initial values.
    if (compat_ && base == base_ && options_->ideMode == ideMode_) return;
    base_ = base;
    ideMode_ = options_->ideMode;
    if (ideMode_) {
        compat_ = std::make_shared<IDETypeComparatorCompat>(base, symbols_);
        equality_ = std::make_shared<IDETypeEqualityComparator>();
        commonBase_ = std::make_shared<IDEPublicBaseTypeInferer>(base);
    } else {
        compat_ = std::make_shared<TypeComparatorCompat>(base, symbols_);
        equality_ = std::make_shared<TypeEqualityComparator>();
        commonBase_ = std::make_shared<PublicBaseTypeInferer>(std::make_shared<TypeComparator>(base));
    }
}

bool Checker::isAssignable(const TypePtr& target, const TypePtr& source) {
    refresh();
    return compat_->isAssignable(target, source);
}

bool Checker::equals(const TypePtr& a, const TypePtr& b) {
    refresh();
    return equality_->equals(a, b);
}

TypePtr Checker::commonBase(const TypePtr& a, const TypePtr& b) {
    refresh();
    return commonBase_->infer(a, b);
}

// Outside IDE mode only the same symbol object counts; in IDE mode two symbols that
// SymbolComparator finds equal do too.
bool Checker::sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    refresh();
    return a == b || (ideMode_ && SymbolComparator().equals(a, b));
}

bool Checker::isClassType(const TypePtr& t, const std::shared_ptr<ClassSymbol>& cls) {
    refresh();
    // The error type is equal to every type but is no class in particular.
    if (!t || !cls || !cls->type || t->getKind() == TypeKind::ERROR) return false;
    return t == cls->type || (ideMode_ && equality_->equals(t, cls->type));
}

int Checker::numericRank(const TypePtr& t) {
    refresh();
    return compat_->rank(t);
}

bool Checker::isConstantType(const TypePtr& t) {
    return numericRank(t) != 0 || isClassType(t, symbols_->textClass) || isClassType(t, symbols_->charClass) ||
           isClassType(t, symbols_->boolClass);
}

// The first member of the result says whether the value fits. An empty Conversion beside true
// means it can be stored as it is.
std::pair<bool, Conversion> Checker::fitValue(const ExprPtr& value, const TypePtr& target) {
    if (!value) return {true, {}};
    if (value->getKind() == TreeKind::CODE_EXPRESSION) return {true, {}};
    // Either side failed and was reported: nothing is converted, nothing more reported.
    if (isErroneous(target) || isErroneous(value->type)) return {true, {}};
    // A multi-expression skips the direct test even if its type would be assignable, because it
    // has to go through the target's "=" operator.
    if (value->getKind() != TreeKind::MULTI_EXPR && isAssignable(target, value->type)) return {true, {}};
    return implicitConversion(value, target);
}

// Tries the conversions in a fixed order and takes the first that applies: construction from a
// multi-expression, a cast method of the source class, a downcast, then wrapping. Reordering them
// changes which conversion is recorded for values that qualify for several.
std::pair<bool, Conversion> Checker::implicitConversion(const ExprPtr& value, const TypePtr& T) {
    refresh();
    TypePtr S = value->type;
    if (auto multi = treeAs<MultiExprTree>(value)) {
        auto cls = classOf(T);
        auto m =
            cls ? symbolAs<MethodSymbol>(resolver_->findMember(cls, names_->opAssign, Resolver::Filter::COMMON_METHOD))
                : nullptr;
        // Without a static "=" operator the value does not fit, and nothing is reported here; that
        // is left to the caller.
        if (!m || !m->hasFlag(FLAG_STATIC)) return {false, {}};
        // A wrong count is reported here and the value still counts as fitting, so the caller does
        // not add a mismatch for the same value. With three parameters and two values, the finding
        // carries the class name, 3 and 2.
        if (m->parameters.size() != multi->expressions.size()) {
            diagnostics_.report(value, "attr.multi-expr.args.count",
                                {cls->nameText(), int(m->parameters.size()), int(multi->expressions.size())});
            return {true, {CONVERSION_CONSTRUCT, T, m}};
        }
        // Stops at the first value that does not fit, so one multi-expression yields at most one
        // such finding. Positions are reported from 1: a bad value at index 0 is named as 1.
        for (size_t i = 0; i < multi->expressions.size(); ++i) {
            auto& e = multi->expressions[i];
            if (e && !isAssignable(m->parameters[i]->type, e->type)) {
                diagnostics_.report(e, "attr.multi-expr.arg.type-err", {cls->nameText(), int(i + 1)});
                break;
            }
        }
        return {true, {CONVERSION_CONSTRUCT, T, m}};
    }
    if (auto sc = classOf(S); sc && sc->members) {
        for (auto& s : sc->members->symbols()) {
            auto m = symbolAs<MethodSymbol>(s);
            if (!m || m->getKind() != SymbolKind::METHOD || !m->hasFlag(FLAG_IMPLICIT_CAST) || !m->type) continue;
            // The cast method must return the target type itself; a type that is merely assignable
            // to it is not enough.
            bool same = ideMode_ ? equality_->equals(m->type, T) : m->type == T;
            if (same) return {true, {CONVERSION_METHOD, T, m}};
        }
    }
    // The arguments are swapped on purpose: fitValue() has already found that S does not go into
    // T, so T going into S means a downcast. Switching the lint off silences the warning, but the
    // conversion is still returned.
    if (S && T && S->getKind() != TypeKind::VOID && isAssignable(S, T)) {
        if (!diagnostics_.lintOff("auto.type-cast"))
            diagnostics_.warn(value, "attr.implicit.type-cast.unsafe", {typeName(T)});
        return {true, {CONVERSION_DOWNCAST, T, nullptr}};
    }
    // The target class accepts values of its required value type. The conversion carries the class
    // symbol here, not a method.
    if (auto tc = typeAs<ClassType>(T); tc && tc->requiredValueType && isAssignable(tc->requiredValueType, S))
        return {true, {CONVERSION_WRAP, T, tc->classSymbol()}};
    return {false, {}};
}

// The class's own object wins over its members, and among those the first fitting one in symbol
// order is taken, so the order of declarations can decide the argument. Methods qualify only
// without parameters and with a non-void result.
SymbolPtr Checker::automaticArgument(const TypePtr& p, const std::shared_ptr<ClassSymbol>& cls) {
    if (!cls) return nullptr;
    if (isAssignable(p, cls->type)) return cls->thisVariable;
    if (!cls->members) return nullptr;
    for (auto& m : cls->members->symbols()) {
        if (auto v = symbolAs<VarSymbol>(m)) {
            if (isAssignable(p, v->type)) return v;
        } else if (auto method = symbolAs<MethodSymbol>(m)) {
            if (method->getKind() == SymbolKind::METHOD && method->parameters.empty() && method->type &&
                method->type->getKind() != TypeKind::VOID && isAssignable(p, method->type))
                return method;
        }
    }
    return nullptr;
}

void Checker::checkMethod(const std::shared_ptr<MethodTree>& t, const std::shared_ptr<MethodSymbol>& sym,
                          const std::shared_ptr<ClassSymbol>& cls) {
    TreePtr at = t->name ? TreePtr(t->name) : TreePtr(t);
    TypePtr returnType = sym->type ? sym->type : TypePtr(symbols_->voidType());
    if (sym->hasFlag(FLAG_VIRTUAL_METHOD) && cls && cls->superClass) {
        // The search starts at the superclass, so the method cannot find itself.
        auto overridden =
            symbolAs<MethodSymbol>(resolver_->findMember(cls->superClass, sym->name, Resolver::Filter::COMMON_METHOD));
        if (overridden) checkOverride(at, sym, overridden);
    }
    if (sym->name == names_->opAssign) {
        if (!sym->hasFlag(FLAG_STATIC) || !cls || !equals(returnType, cls->type))
            diagnostics_.report(at, "attr.method.overload.equals.return", {cls ? cls->nameText() : std::string()});
        // Set even after the finding above, because implicitConversion() accepts only a static "="
        // operator.
        sym->flags |= FLAG_STATIC;
    }
    if (sym->hasFlag(FLAG_ASYNC) && returnType->getKind() != TypeKind::VOID)
        diagnostics_.report(at, "attr.method.async.not-void");
    if (sym->hasFlag(FLAG_PLATFORM_CODE) && t->body) {
        for (auto& s : t->body->statements)
            if (s && s->getKind() != TreeKind::CODE_STATEMENT)
                diagnostics_.report(s, "attr.method.platform-code.body.must-code");
    }
    if (sym->methodKind == METHOD_EVENT_DECL || diagnostics_.lintOff("method.return") || !t->body ||
        (t->modifiers & FLAG_ELIDED_BODY) != 0)
        return;
    // The analysis runs for void methods too, since it also warns of unreachable statements; only
    // the missing-return warning depends on the return type.
    MethodReturnAnalyzer analyzer([this](const StmtPtr& s) { diagnostics_.warn(s, "attr.method.return.unreachable"); });
    ReturnState state = analyzer.analyze(t->body);
    if (returnType->getKind() != TypeKind::VOID && !state.ends) diagnostics_.warn(at, "attr.method.return.missed");
}

void Checker::checkOverride(const TreePtr& at, const std::shared_ptr<MethodSymbol>& m,
                            const std::shared_ptr<MethodSymbol>& o) {
    checkAgainst(at, m->nameText(), *m, *o,
                 {"attr.method.overrides.param.count", "attr.method.overrides.param.not-match",
                  "attr.method.overrides.return.not-match"});
}

void Checker::checkHandler(const TreePtr& at, const NamePtr& eventName, const std::shared_ptr<MethodSymbol>& handler,
                           const std::shared_ptr<MethodSymbol>& decl) {
    checkAgainst(at, eventName->getString(), *handler, *decl,
                 {"attr.event.params.count", "attr.event.param.type.not-match", "attr.event.return.type.not-match"});
}

// Stops at the first finding, and the count check must come first because the loop indexes both
// parameter lists by the declared size.
void Checker::checkAgainst(const TreePtr& at, const std::string& name, const MethodSymbol& method,
                           const MethodSymbol& declared, const SignatureKeys& keys) {
    if (declared.parameters.size() != method.parameters.size()) {
        diagnostics_.report(at, keys.count, {name, int(declared.parameters.size()), int(method.parameters.size())});
        return;
    }
    for (size_t i = 0; i < declared.parameters.size(); ++i) {
        // Parameters and result are tested in opposite directions: the method's parameter must
        // take what the declared one is given, while the declared result must take what the method
        // returns. A handler may therefore accept a wider parameter type than its event declares,
        // but not a narrower one.
        if (!isAssignable(method.parameters[i]->type, declared.parameters[i]->type)) {
            diagnostics_.report(at, keys.parameter, {name, int(i + 1), typeName(declared.parameters[i]->type)});
            return;
        }
    }
    // A method symbol without a type counts as returning void, on either side.
    TypePtr declaredReturn = declared.type ? declared.type : TypePtr(symbols_->voidType());
    TypePtr ownReturn = method.type ? method.type : TypePtr(symbols_->voidType());
    if (!isAssignable(declaredReturn, ownReturn))
        diagnostics_.report(at, keys.result, {name, typeName(declaredReturn)});
}

}  // namespace voxc
