#pragma once
// The implicit conversions attribution recorded on values, turned into explicit trees: default and
// automatic arguments, downcasts, conversion methods, "=" constructions and values that stand for an
// object of a value-output class. Lowering applies them to every value; the optimiser applies those of
// invocations first, so that folding and inlining see the arguments the call really passes.
#include <memory>
#include <string>

#include "annotate/annotation_manager.h"
#include "annotate/const_resolver.h"
#include "code/attribution_records.h"
#include "backend/default_arg_fixer.h"
#include "diag/messages.h"
#include "tree/tree_api.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"
#include "util/context.h"

namespace voxc {

class ConversionApplier {
public:
    explicit ConversionApplier(const ContextPtr& context);

    // The conversion applied to `e` (null for an argument that is not written); `parameter` is the
    // parameter a default argument stands for, `outputName` the variable a value initialises, `receiver`
    // the object the call of a default argument is made on.
    ExprPtr convert(const Conversion& c, const ExprPtr& e, const std::shared_ptr<VarSymbol>& parameter,
                    const std::string& outputName, const Origin& at, const ExprPtr& receiver = nullptr);
    // Applies the invocation's argument record and removes it, so no later phase applies it again. A
    // method that gained parameters in front since the record was made (the receiver of an alias-class
    // method) keeps its record on the parameters it was made for.
    void applyToInvocation(const std::shared_ptr<MethodInvokeTree>& call);
    // The expression's constant value, or none.
    ConstValue constantOf(const ExprPtr& e);
    // A type clause the source does not write.
    ExprPtr syntheticType(const TypePtr& type, const Origin& at);

private:
    ExprPtr wrapValue(const Conversion& c, const ExprPtr& e, const std::string& outputName);
    ExprPtr defaultArgument(const std::shared_ptr<VarSymbol>& parameter, const ExprPtr& receiver);

    std::weak_ptr<Context> context_;
    std::shared_ptr<AnnotationManager> annotations_;
    std::shared_ptr<TreeTable> trees_;
    std::shared_ptr<SourceManager> sources_;
    std::shared_ptr<Messages> messages_;
    TreeMaker maker_;
    ConstantResolver constants_;
    DefaultArgFixer defaults_;
};

}  // namespace voxc
