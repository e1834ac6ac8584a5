/*
 * Works out bottom-up whether the paths through a body end and whether they end by returning: a
 * block goes through its statements in order, and branches count only when all of them agree.
 */
#include "attr/method_return.h"

namespace voxc {

ReturnState MethodReturnAnalyzer::visitBlock(const std::shared_ptr<BlockTree>& t, int) {
    ReturnState state;
    for (auto& statement : t->statements) {
        if (!statement) continue;
        if (state.ends && state.returns) {
            if (unreachable_) unreachable_(statement);
            break;
        }
        // Embedded code ends a path without returning, so statements after it are still reachable
        // and decide anew: embedded code followed by an if without else gives {false, false}.
        if (state.ends) state = {};
        ReturnState s = visitTree(statement, 0);
        if (s.ends) state = s;
    }
    return state;
}

ReturnState MethodReturnAnalyzer::visitIf(const std::shared_ptr<IfTree>& t, int) {
    if (!t->elsePart) return {};
    ReturnState a = visitTree(t->thenBlock, 0), b = visitTree(t->elsePart, 0);
    // A return in one branch and embedded code in the other gives {true, false}.
    return {a.ends && b.ends, a.ends && b.ends && a.returns && b.returns};
}

ReturnState MethodReturnAnalyzer::visitSwitch(const std::shared_ptr<SwitchTree>& t, int) {
    // Without a default case a selector may match no case, so that path does not end.
    if (!t->defaultCase) return {};
    std::vector<std::shared_ptr<CaseTree>> all = t->cases;
    all.push_back(t->defaultCase);
    bool ends = true, returns = true;
    for (auto& c : all) {
        ReturnState s = visitTree(c, 0);
        if (!s.ends) ends = false;
        else if (!s.returns) returns = false;
    }
    return {ends, ends && returns};
}

}  // namespace voxc
