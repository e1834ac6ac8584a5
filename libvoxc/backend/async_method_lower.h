#pragma once
// Asynchronous methods become state machines. The lowered body is cut into numbered segments at every
// await, branch and loop; each segment is one case of a switch in the body method m_异步(状态, 上下文)
// and runs as one submission: to a scheduler for the first segment and for awaited calls, to the main
// thread for everything that continues after them. A segment ends by calling the body method with the
// number of the segment that follows; no segment has the number 0, so that call ends the chain. Locals
// and parameters live in a context object, since every segment runs in a call of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "backend/platform_code_inline.h"
#include "code/name_mangler.h"
#include "code/symbol_table.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"
#include "tree/tree_visitor.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

// Where a segment runs: the first one and those that run an awaited call on a scheduler, every other
// one (after an await, in a branch, case or loop) on the main thread.
enum AsyncSegmentKind : int32_t { SEGMENT_FIRST = 0, SEGMENT_AWAITED = 1, SEGMENT_CONTINUED = 2 };

struct AsyncSegment {
    int32_t kind = SEGMENT_FIRST;
    std::vector<StmtPtr> statements;
    // Cleared once the segment ends in a jump of its own (退出循环, 跳过循环, 返回): what follows in
    // the same block cannot run, so nothing more is added.
    bool open = true;
};

struct AsyncLoop {
    int32_t head = 0, exit = 0;
    std::vector<StmtPtr> steps;  // the end of an iteration; 跳过循环 runs them too
};

// How the method's lowering reaches back into the lowering run for trees made here.
struct AsyncLoweringHooks {
    // A made-up expression lowered as if the method had written it (calls of library methods).
    std::function<ExprPtr(const ExprPtr&)> lowerExpression;
    // A class that the output now needs, lowered unless it was already.
    std::function<void(const std::shared_ptr<ClassSymbol>&)> lowerClass;
};

struct AsyncMethodParams {
    std::shared_ptr<ClassTree> contextClass;
    std::shared_ptr<MethodSymbol> bodyMethod;
    std::shared_ptr<VarSymbol> state, context;
    std::shared_ptr<VarSymbol> scheduler;  // the context's own scheduler, with 独立线程
    bool separateThread = false;
    std::map<int32_t, AsyncSegment> segments;
    int32_t currentSegment = 1;
    int32_t currentKind = SEGMENT_FIRST;
    std::vector<AsyncLoop> loopStack;
    bool valueUsed = true;
    // Moved locals, loop variables and parameters → their fields in the context class.
    std::unordered_map<SymbolPtr, std::shared_ptr<VarSymbol>> localFields;

    std::shared_ptr<ClassSymbol> ownerClass;  // the class of the method
    bool isStatic = false;
    const AsyncLoweringHooks* hooks = nullptr;
};

// Moved locals read inside event handlers written in an asynchronous method: the handler's body runs
// later, from the context object like every segment.
class EventLocalVarRefLower : public TreeTransformer<AsyncMethodParams&> {
public:
    explicit EventLocalVarRefLower(const ContextPtr& context) : maker_(context) {}
    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, AsyncMethodParams& p) override;

private:
    TreeMaker maker_;
};

class AsyncMethodLower : public TreeTransformer<AsyncMethodParams&> {
public:
    explicit AsyncMethodLower(const ContextPtr& context);

    struct Lowered {
        std::shared_ptr<MethodTree> bodyMethod;   // for the class's pending members
        std::shared_ptr<ClassTree> contextClass;  // entered in the tree table, already lowered
    };
    // Rewrites the lowered asynchronous method `method` of `cls`: its body becomes the start of the
    // chain, and the body method and the context class are made.
    Lowered lowerMethod(const std::shared_ptr<ClassTree>& cls, const std::shared_ptr<MethodTree>& method,
                        const AsyncLoweringHooks& hooks);

    TreePtr visitBlock(const std::shared_ptr<BlockTree>& t, AsyncMethodParams& p) override;
    TreePtr visitVariable(const std::shared_ptr<VariableTree>& t, AsyncMethodParams& p) override;
    TreePtr visitEvent(const std::shared_ptr<EventTree>& t, AsyncMethodParams& p) override;
    TreePtr visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, AsyncMethodParams& p) override;
    TreePtr visitIf(const std::shared_ptr<IfTree>& t, AsyncMethodParams& p) override;
    TreePtr visitSwitch(const std::shared_ptr<SwitchTree>& t, AsyncMethodParams& p) override;
    TreePtr visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, AsyncMethodParams& p) override;
    TreePtr visitForLoop(const std::shared_ptr<ForLoopTree>& t, AsyncMethodParams& p) override;
    TreePtr visitForEach(const std::shared_ptr<ForEachTree>& t, AsyncMethodParams& p) override;
    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, AsyncMethodParams& p) override;
    TreePtr visitAwait(const std::shared_ptr<AwaitTree>& t, AsyncMethodParams& p) override;
    TreePtr visitBreak(const std::shared_ptr<BreakTree>& t, AsyncMethodParams& p) override;
    TreePtr visitContinue(const std::shared_ptr<ContinueTree>& t, AsyncMethodParams& p) override;
    TreePtr visitReturn(const std::shared_ptr<ReturnTree>& t, AsyncMethodParams& p) override;
    TreePtr visitCodeRef(const std::shared_ptr<CodeRefTree>& t, AsyncMethodParams& p) override;

private:
    // What a loop kind contributes; the condition is made inside the head segment, so that an await in
    // it runs for every iteration.
    struct LoopParts {
        std::function<ExprPtr()> condition;
        std::vector<StmtPtr> fetch, steps;
    };

    // ---- segments
    void append(AsyncMethodParams& p, const StmtPtr& s);
    void startSegment(AsyncMethodParams& p, int32_t kind, const Origin& at);
    void put(AsyncMethodParams& p, int32_t segment, const StmtPtr& s);
    void close(AsyncMethodParams& p);
    bool isOpen(const AsyncMethodParams& p, int32_t segment) const;
    StmtPtr jump(const AsyncMethodParams& p, int32_t segment, const Origin& at);
    std::shared_ptr<BlockTree> jumpBlock(const AsyncMethodParams& p, int32_t segment, const Origin& at);
    // The statements of a branch, a case or a loop body, appended in order.
    void lowerStatements(const StmtPtr& body, AsyncMethodParams& p);
    // A branch, a case: lowered into `segment`, which ends at `junction` unless it ended in a jump of its
    // own; answers the block that jumps into it.
    std::shared_ptr<BlockTree> branch(const StmtPtr& body, int32_t segment, int32_t junction, const Origin& at,
                                      AsyncMethodParams& p);
    void lowerLoop(LoopParts parts, const std::shared_ptr<BlockTree>& body, const Origin& at, AsyncMethodParams& p);

    // ---- the context object
    std::shared_ptr<VarSymbol> addField(AsyncMethodParams& p, const std::string& name, const TypePtr& type,
                                        const Origin& at, ExprPtr init = nullptr);
    std::shared_ptr<VarSymbol> moveToContext(AsyncMethodParams& p, const SymbolPtr& local, const Origin& at);
    ExprPtr fieldOf(const AsyncMethodParams& p, const std::shared_ptr<VarSymbol>& field, const Origin& at);
    StmtPtr assign(const ExprPtr& target, const ExprPtr& value, const Origin& at);
    ExprPtr expression(const ExprPtr& e, AsyncMethodParams& p);

    // ---- the method's parts
    std::shared_ptr<ClassTree> makeContextClass(const std::shared_ptr<ClassTree>& cls, const MethodSymbol& method,
                                                const Origin& at);
    std::shared_ptr<SwitchTree> stateSwitch(const AsyncMethodParams& p, const Origin& at);
    // The opening or closing submission of a segment of that kind, as the scheduler's inlined code.
    StmtPtr submission(const AsyncMethodParams& p, int32_t kind, bool opening, const Origin& at);

    std::shared_ptr<TreeTable> trees_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<NameMangler> mangler_;
    TreeMaker maker_;
    EventLocalVarRefLower events_;
    PlatformCodeInline codeInline_;
    ContextPtr context_;
};

}  // namespace voxc
