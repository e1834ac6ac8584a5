#pragma once
// The annotation manager: one processor per annotation name, value output rules by name, and the
// processing of a declaration's annotations in one phase, with their arguments collected and checked.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "annotate/annotation_processor.h"
#include "annotate/const_resolver.h"
#include "annotate/interpreter.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "util/component.h"
#include "util/context.h"
#include "util/name_table.h"
#include "util/source_manager.h"

namespace voxc {

class ValueOutputRule;

// Bound texts that replace "${name}" in text arguments of compile-time processed calls.
using AnnotationBindings = std::map<std::string, std::string>;

// Turns an annotation's argument expressions into arguments, reporting what cannot be one.
class AnnotationArgumentsCollector {
public:
    AnnotationArgumentsCollector(std::shared_ptr<NameTable> names, std::shared_ptr<SymbolTable> symbols,
                                 std::shared_ptr<Messages> messages, std::shared_ptr<SourceManager> sources);

    // `scope` is the class whose members plain names may denote (the declaration's class), or empty.
    // Answers the number of diagnostics reported.
    int collect(int32_t phase, const AnnotationTree& annotation, const std::shared_ptr<ClassSymbol>& scope,
                AnnotationArgumentMap& out, const AnnotationBindings* bindings = nullptr);

    // The symbol a name expression denotes: the tree's own symbol, else a member of `scope` or of its
    // super classes, else a class (by simple name, preferring `scope`'s package; by full name when dotted).
    SymbolPtr denote(const ExprPtr& expression, const std::shared_ptr<ClassSymbol>& scope) const;
    void setDeclarationFinder(DeclarationFinder finder);
    ConstantResolver& resolver() { return resolver_; }

private:
    struct Node;
    void fill(const ExprPtr& e, const std::shared_ptr<ClassSymbol>& scope, Node& node, int& reported, bool allowList);
    bool argumentName(const ExprPtr& left, NamePtr& name);
    void report(const Tree& at, const std::string& key, FormatArgs args, int& reported);
    SymbolPtr member(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) const;
    std::shared_ptr<ClassSymbol> classNamed(const NamePtr& simpleName, const std::shared_ptr<ClassSymbol>& scope) const;

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<SourceManager> sources_;
    ConstantResolver resolver_;
};

class AnnotationManager : public Component {
public:
    explicit AnnotationManager(const ContextPtr& context);
    static std::shared_ptr<AnnotationManager> instance(const ContextPtr& context);
    std::string getName() const override { return "AnnotationManager"; }

    // A second registration of a name replaces the processor and keeps its place in the registry.
    void registerProcessor(const NamePtr& name, AnnotationProcessorPtr processor);
    AnnotationProcessorPtr findProcessor(const NamePtr& name) const;
    // Every registered processor with its name, in registry order.
    const std::vector<std::pair<NamePtr, AnnotationProcessorPtr>>& processors() const { return registry_; }

    // A second rule of one name replaces the first and keeps its place.
    void registerValueOutputRule(const std::string& name, std::shared_ptr<ValueOutputRule> rule);
    std::shared_ptr<ValueOutputRule> findValueOutputRule(const std::string& name) const;
    // Every registered rule with its name, in registry order.
    const std::vector<std::pair<std::string, std::shared_ptr<ValueOutputRule>>>& valueOutputRules() const {
        return rules_;
    }

    // Runs the processors of `phase` on the declaration's annotations, in written order.
    void processAnnotations(int32_t phase, const std::shared_ptr<AnnotatedTree>& declaration,
                            const AnnotationBindings* bindings = nullptr);
    bool isProcessed(const std::shared_ptr<AnnotationTree>& annotation) const;
    // An annotation name without a processor is reported once per source: these start the count again
    // for one source (compiled anew) or for all (a new compilation).
    void forgetUnknownNames(SourceId source) { reportedUnknown_.erase(source); }
    void forgetUnknownNames() { reportedUnknown_.clear(); }

    // The annotation's name: an identifier's name, or the dotted text of a qualified name; the name
    // table's error name for anything else.
    NamePtr annotationName(const ExprPtr& nameExpression) const;

    AnnotationArgumentsCollector& collector() { return collector_; }
    // The evaluator of "编译条件" conditions.
    void setExpressionEvaluator(std::shared_ptr<ConstExpressionEvaluator> evaluator) {
        evaluator_ = std::move(evaluator);
    }
    const std::shared_ptr<ConstExpressionEvaluator>& expressionEvaluator() const { return evaluator_; }

    // Reports a catalogue message at a tree of the context's sources.
    void report(const Tree& at, const std::string& key, FormatArgs args = {});
    void report(SourceId source, const Range& range, const std::string& key, FormatArgs args = {});
    const std::shared_ptr<NameTable>& names() const { return names_; }

private:
    bool parametersFit(const AnnotationProcessor& processor, const NamePtr& name, const AnnotatedTree& declaration,
                       const AnnotationArgumentMap& arguments);

    std::weak_ptr<Context> context_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<SourceManager> sources_;
    std::vector<std::pair<NamePtr, AnnotationProcessorPtr>> registry_;
    std::unordered_map<NamePtr, size_t, NameHash> byName_;
    std::vector<std::pair<std::string, std::shared_ptr<ValueOutputRule>>> rules_;
    std::unordered_map<std::string, size_t> rulesByName_;
    std::unordered_map<SourceId, std::unordered_set<NamePtr, NameHash>> reportedUnknown_;
    std::set<std::weak_ptr<AnnotationTree>, std::owner_less<std::weak_ptr<AnnotationTree>>> processed_;
    size_t prunedSize_ = 0;
    AnnotationArgumentsCollector collector_;
    std::shared_ptr<ConstExpressionEvaluator> evaluator_;
};

}  // namespace voxc
