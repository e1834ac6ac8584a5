#pragma once
// Attribution: gives every expression its type and every name its symbol, checks that operands,
// arguments and assigned values fit, checks declarations, statements, calls and event handlers, and
// records the implicit conversions lowering inserts (code/attribution_records.h).
#include <memory>
#include <unordered_set>
#include <vector>

#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class Attributor : public Component {
public:
    explicit Attributor(const ContextPtr& context);
    ~Attributor() override;
    static std::shared_ptr<Attributor> instance(const ContextPtr& context);
    std::string getName() const override { return "Attributor"; }

    // Every unit of the TreeTable, in table order.
    void attributeAll();
    // The given units, in order.
    void attribute(const std::vector<std::shared_ptr<CompilationUnitTree>>& units);
    // One unit (the IDE's recompilation of a single file).
    void attribute(const std::shared_ptr<CompilationUnitTree>& unit);
    // One method of an attributed class again, after its body was replaced: the parameters and the
    // new body, with the references the method and its parameters collected started afresh.
    void attributeMethodAgain(const std::shared_ptr<CompilationUnitTree>& unit, const std::shared_ptr<ClassTree>& cls,
                              const std::shared_ptr<MethodTree>& method);
    // The initializer of a field with a declared type again, after it was replaced.
    void attributeFieldInitializerAgain(const std::shared_ptr<CompilationUnitTree>& unit,
                                        const std::shared_ptr<ClassTree>& cls,
                                        const std::shared_ptr<VariableTree>& field);

    // Counting loops whose variable slot named no existing variable, so the loop declares it.
    bool declaresOwnVariable(const ForLoopTree* loop) const { return ownVariableLoops_.count(loop) != 0; }
    // Counting loops whose step is a negated value.
    bool countsDown(const ForLoopTree* loop) const { return downLoops_.count(loop) != 0; }
    void noteOwnVariable(const ForLoopTree* loop) { ownVariableLoops_.insert(loop); }
    void noteCountsDown(const ForLoopTree* loop) { downLoops_.insert(loop); }

private:
    std::weak_ptr<Context> context_;
    std::unordered_set<const ForLoopTree*> ownVariableLoops_, downLoops_;
};

}  // namespace voxc
