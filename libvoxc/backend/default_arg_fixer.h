#pragma once
// A default argument is written where its parameter is declared but copied to every call site, which
// may stand in another class. The copy is rewritten so that it keeps its meaning there: a static member
// of the declaring class is reached through its class, an instance member through the object the call
// is made on, and a constant field by its value.
#include <memory>

#include "code/symbol.h"
#include "tree/tree_maker.h"
#include "tree/tree_visitor.h"
#include "util/context.h"

namespace voxc {

struct DefaultArgNode {
    std::shared_ptr<ClassSymbol> declaringClass;  // the class that declares the parameter
    ExprPtr receiver;                             // the object the call is made on; null for a bare call
};

class DefaultArgFixer : public TreeTransformer<DefaultArgNode&> {
public:
    explicit DefaultArgFixer(const ContextPtr& context) : maker_(context) {}

    // `copy` rewritten in place (the root itself may be replaced).
    ExprPtr fix(const ExprPtr& copy, DefaultArgNode& node);

    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, DefaultArgNode& node) override;

private:
    // The receiver again, or null when evaluating it a second time could differ from the first.
    ExprPtr receiverCopy(const DefaultArgNode& node) const;

    TreeMaker maker_;
};

}  // namespace voxc
