// GCC 12 follows the copier's child walk of every tree kind into each copied default value and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/conversions.h"

#include "annotate/annotation_processor.h"
#include "backend/lower_marks.h"
#include "enter/value_output_rule.h"
#include "util/options.h"

namespace voxc {
namespace {
constexpr int32_t kError = int32_t(LogLevel::ERROR);
}  // namespace

ConversionApplier::ConversionApplier(const ContextPtr& context)
    : context_(context), annotations_(AnnotationManager::instance(context)), trees_(TreeTable::instance(context)),
      sources_(SourceManager::instance(context)), messages_(Messages::instance(context)), maker_(context),
      defaults_(context) {
    auto api = TreeApi::instance(context);
    // Lets the resolver reach the declaration behind a symbol when it folds a constant.
    constants_.setDeclarationFinder([api](const SymbolPtr& s) { return api->declarationOf(s); });
}

ExprPtr ConversionApplier::syntheticType(const TypePtr& type, const Origin& at) {
    ExprPtr t = maker_.makeType(type, at);
    if (t) markSynthetic(*t);
    return t;
}

// Rewrites the argument list in place from the conversions recorded on the call. Record i belongs
// to argument i, and records past the written arguments can append new ones.
void ConversionApplier::applyToInvocation(const std::shared_ptr<MethodInvokeTree>& call) {
    auto record = call->conversions;
    if (!record) return;
    auto method = symbolAs<MethodSymbol>(call->method);
    Origin at{call->source, call->range()};
    // Parameters in excess of the records are taken to be leading ones and skipped. With three
    // parameters and two records, added is 1, so record 0 pairs with parameter 1.
    size_t added = method && method->parameters.size() > record->arguments.size()
                       ? method->parameters.size() - record->arguments.size()
                       : 0;
    // Only a call written through a field access has a receiver to offer to default values;
    // otherwise it stays null.
    auto select = treeAs<FieldAccessTree>(call->callee);
    ExprPtr receiver = select ? select->target : nullptr;
    for (size_t i = 0; i < record->arguments.size(); ++i) {
        const Conversion& c = record->arguments[i];
        auto parameter = method && i + added < method->parameters.size() ? method->parameters[i + added] : nullptr;
        if (c.kind == ARGUMENT_FIRST_AUTO) {
            // Inserting shifts every later argument by one, so record and argument indexes no
            // longer match and the loop has to stop here.
            call->arguments.insert(call->arguments.begin(), convert(c, nullptr, parameter, "", at));
            break;
        }
        if (c.kind == ARGUMENT_LAST_AUTO) {
            call->arguments.push_back(convert(c, nullptr, parameter, "", at));
            break;
        }
        // With one written argument and two records, record 0 replaces the argument and record 1
        // appends its value, unless its kind is CONVERSION_NONE, which adds nothing.
        if (i < call->arguments.size())
            call->arguments[i] = convert(c, call->arguments[i], parameter, "", at, receiver);
        else if (c.kind != CONVERSION_NONE) call->arguments.push_back(convert(c, nullptr, parameter, "", at, receiver));
    }
    // Dropping the record makes a second pass over the same call return at once, so no conversion
    // is applied twice.
    call->conversions = nullptr;
}

// Works on a copy, because the stored default value belongs to the parameter and serves each call
// that omits the argument. Gives null when the parameter is null or has no default.
ExprPtr ConversionApplier::defaultArgument(const std::shared_ptr<VarSymbol>& parameter, const ExprPtr& receiver) {
    // A copy keeps the marks of a default value lowered already, so its text is escaped once.
    struct DefaultValueCopier : TreeCopier<int> {
        DefaultValueCopier() : TreeCopier<int>(true) {}
        TreePtr visitLiteral(const std::shared_ptr<LiteralTree>& t, int p) override {
            auto copied = std::static_pointer_cast<LiteralTree>(copyNode(t, p));
            copied->flags[0] = t->flags[0];
            return copied;
        }
    } copier;
    ExprPtr value = parameter ? trees_->defaultValueOf(parameter) : nullptr;
    if (!value) return nullptr;
    auto method = parameter->getOwner();
    // The class that owns the parameter's method goes along with the receiver, so the fix knows
    // where the default was declared and which object the call is made on.
    DefaultArgNode node{method ? symbolAs<ClassSymbol>(method->getOwner()) : nullptr, receiver};
    return defaults_.fix(copier.copy(value, 0), node);
}

// Builds the expression that replaces e. When a case lacks the symbol or expression it needs, e
// comes back unchanged. For the default and automatic kinds e may be null, since the source wrote
// no argument there.
ExprPtr ConversionApplier::convert(const Conversion& c, const ExprPtr& e, const std::shared_ptr<VarSymbol>& parameter,
                                   const std::string& outputName, const Origin& at, const ExprPtr& receiver) {
    switch (c.kind) {
        case ARGUMENT_DEFAULT: {
            ExprPtr value = defaultArgument(parameter, receiver);
            return value ? value : e;
        }
        case ARGUMENT_FIRST_AUTO:
        case ARGUMENT_LAST_AUTO: {
            // A method symbol becomes a call without arguments; any other symbol is referred to by
            // name.
            if (auto m = symbolAs<MethodSymbol>(c.symbol)) return maker_.makeInvoke(nullptr, m, {}, at);
            return maker_.makeIdentifier(c.symbol, at);
        }
        case CONVERSION_DOWNCAST: {
            if (!e) return e;
            auto cast = placed<TypeCastTree>(at);
            cast->expression = e;
            cast->targetType = syntheticType(c.type, at);
            // The target is kept twice: as a tree marked synthetic and as the type of the cast
            // expression itself.
            cast->type = c.type;
            return cast;
        }
        case CONVERSION_METHOD: {
            auto m = symbolAs<MethodSymbol>(c.symbol);
            if (!e || !m) return e;
            auto call = maker_.makeInvoke(e, m, {}, at);
            // The call takes the type recorded in the conversion, replacing whatever makeInvoke
            // set.
            call->type = c.type;
            return call;
        }
        case CONVERSION_CONSTRUCT: {
            auto m = symbolAs<MethodSymbol>(c.symbol);
            auto owner = m ? symbolAs<ClassSymbol>(m->getOwner()) : nullptr;
            if (!e || !m || !owner) return e;
            // This call is created here and not written in the source, so the method is flagged to
            // be output for it.
            m->forceOutput = true;
            std::vector<ExprPtr> arguments;
            // A multiple expression is spread out: three inner expressions become three arguments,
            // while any other expression is passed as a single one.
            if (auto multi = treeAs<MultiExprTree>(e)) arguments = multi->expressions;
            else arguments.push_back(e);
            auto call = maker_.makeInvoke(maker_.makeIdentifier(owner, at), m, std::move(arguments), at);
            call->type = c.type;
            return call;
        }
        case CONVERSION_WRAP: return e ? wrapValue(c, e, outputName) : e;
        default: return e;
    }
}

// Tries the cheapest source first: a literal's own value, then the resolver, then the annotation
// evaluator if one is set. The result is none when all of them fail.
ConstValue ConversionApplier::constantOf(const ExprPtr& e) {
    if (!e) return {};
    if (auto literal = treeAs<LiteralTree>(e)) return literal->value;
    ConstValue value = constants_.resolve(e);
    if (value.isNone())
        if (auto& evaluator = annotations_->expressionEvaluator()) {
            // The scope starts empty, so the evaluator sees no local names bound.
            InterpreterContext scope;
            value = evaluator->evaluate(e, scope);
        }
    return value;
}

// Needs a constant before it looks for a rule, so a value that cannot be computed is an error even
// where no rule would apply. Each way out without a converted value returns e, which keeps the
// tree complete.
ExprPtr ConversionApplier::wrapValue(const Conversion& c, const ExprPtr& e, const std::string& outputName) {
    ConstValue value = constantOf(e);
    if (value.isNone()) {
        reportAt(*messages_, sources_->uriOf(e->source), e->range(), kError, "lower.const-value.resolve.failed");
        return e;
    }
    auto annotated = symbolAs<ClassSymbol>(c.symbol);
    if (!annotated || annotated->valueOutputRule.empty()) return e;
    auto rule = annotations_->findValueOutputRule(annotated->valueOutputRule);
    if (!rule) return e;
    // The rule also receives the source, the range, the annotated class and the output name, as
    // the constant alone does not tell where it stood.
    ValueRuleContext where{sources_->sourceOf(e->source), context_.lock(), annotated, outputName, e->range()};
    ExprPtr converted = rule->convertValue(value, where);
    return converted ? converted : e;
}

}  // namespace voxc
