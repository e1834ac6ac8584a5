#pragma once
// Attribution: gives every expression its type and every name its symbol, checks that operands,
// arguments and assigned values fit, checks declarations, statements, calls and event handlers, and
// records the implicit conversions lowering inserts (attr_records.h).
#include <memory>
#include <unordered_map>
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
    bool declaresOwnVariable(const ForLoopTree* loop) const { return marked(ownVariableLoops_, loop); }
    // Counting loops whose step is a negated value.
    bool countsDown(const ForLoopTree* loop) const { return marked(downLoops_, loop); }
    void noteOwnVariable(const std::shared_ptr<ForLoopTree>& loop) { ownVariableLoops_[loop.get()] = loop; }
    void noteCountsDown(const std::shared_ptr<ForLoopTree>& loop) { downLoops_[loop.get()] = loop; }
    // A loop attributed again starts without marks.
    void forgetLoop(const ForLoopTree* loop) {
        ownVariableLoops_.erase(loop);
        downLoops_.erase(loop);
    }

private:
    // Marks by the loop's address, each holding its loop weakly: a loop tree that is gone no longer
    // counts (another tree may take its address) and its entry goes at the next attribution.
    using LoopMarks = std::unordered_map<const ForLoopTree*, std::weak_ptr<ForLoopTree>>;
    static bool marked(const LoopMarks& marks, const ForLoopTree* loop) {
        auto it = marks.find(loop);
        return it != marks.end() && !it->second.expired();
    }
    void dropGoneLoops();

    std::weak_ptr<Context> context_;
    LoopMarks ownVariableLoops_, downLoops_;
};

}  // namespace voxc
