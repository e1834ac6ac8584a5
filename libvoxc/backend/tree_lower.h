#pragma once
// Lowering: the attributed trees of each class marked for output are rewritten into the smaller
// language the code generators print. Property reads and writes become reader and writer calls,
// operator and indexer uses become method calls, alias-class calls become static calls that pass
// their receiver, recorded conversions become explicit trees, swaps and two-variable loops are spelled
// out, text literals are escaped, and calls of compile-time and embedded-code methods are processed at
// the call site. Asynchronous methods become state machines, member event handlers methods, and event
// subscriptions handlers that forward to them. The platform takes part through its lowering hooks.
#include <memory>

#include "annotate/annotation_manager.h"
#include "attr/attr_records.h"
#include "backend/async_method_lower.h"
#include "backend/conversions.h"
#include "backend/platform_code_inline.h"
#include "backend/type_lower.h"
#include "code/name_mangler.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "enter/platform_hooks.h"
#include "tree/tree_api.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"
#include "tree/tree_visitor.h"
#include "util/context.h"
#include "util/options.h"

namespace voxc {

class TreeLower : public TreeTransformer<LowerNode&> {
public:
    // Without platform hooks the base ones stand in.
    TreeLower(const ContextPtr& context, std::unique_ptr<PlatformLower> platform);

    // Lowers one class once; a class lowered already (state 7) is left alone.
    void lowerClass(const std::shared_ptr<ClassTree>& cls);

    TreePtr visitClass(const std::shared_ptr<ClassTree>& t, LowerNode& node) override;
    TreePtr visitMethod(const std::shared_ptr<MethodTree>& t, LowerNode& node) override;
    TreePtr visitEvent(const std::shared_ptr<EventTree>& t, LowerNode& node) override;
    TreePtr visitVariable(const std::shared_ptr<VariableTree>& t, LowerNode& node) override;
    TreePtr visitBlock(const std::shared_ptr<BlockTree>& t, LowerNode& node) override;
    TreePtr visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, LowerNode& node) override;
    TreePtr visitForLoop(const std::shared_ptr<ForLoopTree>& t, LowerNode& node) override;
    TreePtr visitForEach(const std::shared_ptr<ForEachTree>& t, LowerNode& node) override;
    TreePtr visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, LowerNode& node) override;
    // A switch whose cases leave or continue the loop around it (tree_lower_switch.cpp).
    TreePtr visitSwitch(const std::shared_ptr<SwitchTree>& t, LowerNode& node) override;
    TreePtr visitReturn(const std::shared_ptr<ReturnTree>& t, LowerNode& node) override;
    TreePtr visitAssign(const std::shared_ptr<AssignTree>& t, LowerNode& node) override;
    TreePtr visitExchange(const std::shared_ptr<ExchangeTree>& t, LowerNode& node) override;
    TreePtr visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, LowerNode& node) override;
    TreePtr visitBinary(const std::shared_ptr<BinaryTree>& t, LowerNode& node) override;
    TreePtr visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, LowerNode& node) override;
    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, LowerNode& node) override;
    TreePtr visitLiteral(const std::shared_ptr<LiteralTree>& t, LowerNode& node) override;
    TreePtr visitTypeCast(const std::shared_ptr<TypeCastTree>& t, LowerNode& node) override;
    TreePtr visitNewClass(const std::shared_ptr<NewClassTree>& t, LowerNode& node) override;
    TreePtr visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, LowerNode& node) override;
    TreePtr visitCodeRef(const std::shared_ptr<CodeRefTree>& t, LowerNode& node) override;
    TreePtr visitSubscribeEvent(const std::shared_ptr<SubscribeEventTree>& t, LowerNode& node) override;
    TreePtr visitBreak(const std::shared_ptr<BreakTree>& t, LowerNode&) override { return t; }
    TreePtr visitContinue(const std::shared_ptr<ContinueTree>& t, LowerNode&) override { return t; }
    TreePtr visitCodeText(const std::shared_ptr<CodeTextTree>& t, LowerNode&) override { return t; }
    TreePtr visitErroneous(const std::shared_ptr<ErroneousTree>& t, LowerNode&) override { return t; }

private:
    // The lowered expression; `callee` says whether it is the callee of an invocation.
    ExprPtr expression(const ExprPtr& e, LowerNode& node, bool callee = false);
    StmtPtr statement(const StmtPtr& s, LowerNode& node);
    // The invocation lowered once built (writers, indexers, operators, readers).
    ExprPtr lowerCall(const std::shared_ptr<MethodInvokeTree>& call, LowerNode& node);
    void runCompileTimeProcessors(const std::shared_ptr<MethodInvokeTree>& call, const std::vector<ExprPtr>& arguments,
                                  LowerNode& node);
    std::shared_ptr<MethodSymbol> indexWriterOf(const ExprPtr& array) const;
    std::shared_ptr<VariableTree> temporary(const TypePtr& type, const ExprPtr& init, LowerNode& node,
                                            const Origin& at);
    std::shared_ptr<ClassSymbol> currentClass(const LowerNode& node) const;
    // The object the code being lowered runs on: 本对象, or inside a method of an alias class the
    // parameter that receives it.
    ExprPtr currentObject(const LowerNode& node, const Origin& at);
    // Gives an instance method of an alias class its receiver as the first parameter (its calls pass it
    // there); null for any other method.
    std::shared_ptr<VarSymbol> addAliasReceiver(const std::shared_ptr<MethodTree>& t, const LowerNode& node);
    void lowerAsync(const std::shared_ptr<MethodTree>& t, LowerNode& inner);
    // On WINDOWS a class without superclass gets the default base class.
    void giveDefaultBase(const std::shared_ptr<ClassTree>& t);
    // A class the output needs now: lowered after the current one, unless it was already.
    void lowerLater(const std::shared_ptr<ClassSymbol>& cls);
    // ---- event handlers and subscriptions (tree_lower_events.cpp)
    std::shared_ptr<MethodTree> handlerAsMethod(const std::shared_ptr<EventTree>& t,
                                                const std::shared_ptr<EventSymbol>& handler);
    // source.writer(真) before the statement when the event asks for a property to be switched on.
    void switchOnRequiredProperty(const std::shared_ptr<EventTree>& t, const std::shared_ptr<EventSymbol>& handler,
                                  LowerNode& node);
    // A handler on `source` whose body calls the member handler `target` with its parameters.
    std::shared_ptr<EventTree> forwardingHandler(const std::shared_ptr<EventSymbol>& target,
                                                 const std::shared_ptr<IdentifierTree>& source, LowerNode& node,
                                                 const Origin& at);
    static LowerNode child(LowerNode& parent, const TreePtr& enclosing, bool ownStatements);
    static LowerNode& classLevel(LowerNode& node);
    ExprPtr typeTree(const TypePtr& type, const Origin& at);

    ContextPtr context_;
    std::shared_ptr<NameMangler> mangler_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<AnnotationManager> annotations_;
    std::shared_ptr<TreeTable> trees_;
    std::shared_ptr<TreeApi> treeApi_;
    std::shared_ptr<SourceManager> sources_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<Messages> messages_;
    std::unique_ptr<PlatformLower> platform_;
    PlatformCodeInline codeInline_;
    TypeLower types_;
    TreeMaker maker_;
    ConversionApplier conversions_;
    AsyncMethodLower async_;
    std::shared_ptr<VarSymbol> aliasReceiver_;  // while a method of an alias class is lowered
    int loopDepth_ = 0;                         // loops around the statement, within its method
    struct InLoop {
        explicit InLoop(int& counter) : depth(counter) { ++depth; }
        ~InLoop() { --depth; }
        int& depth;
    };
};

}  // namespace voxc
