/*
 * Keeps the list of child slots for each tree kind in one place, so that every kind of traversal
 * agrees on it. forEachChild switches on the node's kind, casts the node to its class and passes
 * its slots to the callback; the ChildOrder decides which optional slots are included and where a
 * few of them come. It goes one level deep, and descending further is up to the callback. Symbols,
 * types and conversion records are not children and are not passed, so a copier that needs them
 * must carry them over itself.
 */
#pragma once
// The children of each tree kind in traversal order, handed to `f` slot by slot (as a reference to
// the shared pointer, so transformers and copiers can store a replacement). `f` answers true to stop.
#include "tree/tree.h"

namespace voxc {

// Outside the unit, class and annotation cases, the order matters only in that COPY adds slots:
// declared names, a code statement's tag and a field access's member.
enum class ChildOrder {
    WALK,       // walkers: the unit's name slot first; a class's superclass before its annotations
    SCAN,       // scanners: a unit's definitions only; annotations first in a class; an annotation's name last
    SEARCH,     // searchers: like walkers, without the unit's name slot
    TRANSFORM,  // transformers: like walkers, but a unit transforms its definitions only
    COPY,       // copiers: every tree-valued field, declared names included
};

// Returns true if `f` stopped the traversal, false if it ran to the end. Empty slots are passed
// too, such as the else part of an IfTree without one, so `f` must accept null. The slots have
// different pointer types (ExprPtr, StmtPtr, a pointer to BlockTree), so a callback that stores a
// replacement must be generic and the replacement must fit that slot's type.
template <class F>
bool forEachChild(Tree& tree, ChildOrder order, F&& f) {
// Both macros return from the function or lambda around them and expand to a bare `if` or `for`.
// That lets `if (copy) C(t.name)` guard a single slot, but an `else` written right after it would
// bind to the inner `if`.
#define C(x) \
    if (f(x)) return true;
// `e` refers into the list itself: `f` may replace an element, but adding or removing elements
// would invalidate the running loop.
#define L(list)          \
    for (auto& e : list) \
        if (f(e)) return true;
    const bool copy = order == ChildOrder::COPY;
    // A stop in here leaves only the lambda, so its callers must test the result and return true
    // themselves. Units and classes do not use it, because their annotations do not always come
    // straight after the name.
    auto annotated = [&](AnnotatedTree& a) -> bool {
        if (copy) C(a.name)
        L(a.annotations)
        return false;
    };
    switch (tree.getKind()) {
        case TreeKind::COMPILATION_UNIT: {
            auto& t = static_cast<CompilationUnitTree&>(tree);
            // For a unit with name N, package name P, annotation A and definition D, WALK and COPY
            // pass N P A D, SEARCH passes P A D, and SCAN and TRANSFORM pass D alone.
            if (order == ChildOrder::WALK || copy) C(t.name)
            if (order != ChildOrder::SCAN && order != ChildOrder::TRANSFORM) {
                C(t.packageName)
                L(t.annotations)
            }
            L(t.definitions)
            break;
        }
        case TreeKind::CLASS: {
            auto& t = static_cast<ClassTree&>(tree);
            // With superclass S and annotation A, SCAN passes A then S and the other orders S then
            // A; COPY puts the class's name before both.
            if (copy) C(t.name)
            if (order == ChildOrder::SCAN) {
                L(t.annotations)
                C(t.superclass)
            } else {
                C(t.superclass)
                L(t.annotations)
            }
            // A template parameter is a plain struct, not a tree, so its two slots are passed
            // directly. Its name goes out in every order, unlike the class's own name.
            for (auto& p : t.templateParameters) {
                C(p.name)
                C(p.defaultType)
            }
            L(t.members)
            L(t.codeStatements)
            break;
        }
        case TreeKind::VARIABLE: {
            auto& t = static_cast<VariableTree&>(tree);
            if (annotated(t)) return true;
            C(t.varType)
            C(t.init)
            break;
        }
        case TreeKind::METHOD:
        case TreeKind::EVENT: {
            auto& t = static_cast<MethodTree&>(tree);
            if (annotated(t)) return true;
            // The cast to MethodTree above holds for both kinds, but only an event has a target;
            // it comes after the annotations and before the parameters.
            if (tree.getKind() == TreeKind::EVENT) C(static_cast<EventTree&>(tree).target)
            L(t.parameters)
            C(t.returnType)
            C(t.body)
            break;
        }
        case TreeKind::ANNOTATION: {
            auto& t = static_cast<AnnotationTree&>(tree);
            // COPY passes the name first and SCAN passes it last. WALK, SEARCH and TRANSFORM do
            // not pass it, so they see only the arguments.
            if (copy) C(t.name)
            L(t.arguments)
            if (order == ChildOrder::SCAN) C(t.name)
            break;
        }
        case TreeKind::CODE_SEGMENT: L(static_cast<CodeSegmentTree&>(tree).parts) break;
        case TreeKind::CODE_EXPRESSION: L(static_cast<CodeExpressionTree&>(tree).segments) break;
        case TreeKind::CODE_STATEMENT: {
            auto& t = static_cast<CodeStatementTree&>(tree);
            if (copy) C(t.tag)
            L(t.segments)
            break;
        }
        case TreeKind::BLOCK: L(static_cast<BlockTree&>(tree).statements) break;
        case TreeKind::EXPRESSION_STATEMENT: C(static_cast<ExpressionStatementTree&>(tree).expression) break;
        case TreeKind::IF: {
            auto& t = static_cast<IfTree&>(tree);
            C(t.condition)
            C(t.thenBlock)
            C(t.elsePart)
            break;
        }
        case TreeKind::SWITCH: {
            auto& t = static_cast<SwitchTree&>(tree);
            // The default case has a slot of its own and comes after the list of cases, wherever
            // it was written.
            C(t.selector)
            L(t.cases)
            C(t.defaultCase)
            break;
        }
        case TreeKind::CASE: {
            auto& t = static_cast<CaseTree&>(tree);
            L(t.conditions)
            C(t.body)
            break;
        }
        case TreeKind::FOR_LOOP: {
            auto& t = static_cast<ForLoopTree&>(tree);
            C(t.variable)
            C(t.from)
            C(t.to)
            C(t.step)
            C(t.body)
            break;
        }
        case TreeKind::FOR_EACH: {
            auto& t = static_cast<ForEachTree&>(tree);
            C(t.iterated)
            C(t.first)
            C(t.second)
            C(t.body)
            break;
        }
        case TreeKind::WHILE_LOOP: {
            auto& t = static_cast<WhileLoopTree&>(tree);
            C(t.condition)
            C(t.body)
            break;
        }
        case TreeKind::ARRAY_TYPE: {
            auto& t = static_cast<ArrayTypeTree&>(tree);
            C(t.elementType)
            C(t.size)
            break;
        }
        case TreeKind::TEMPLATE_TYPE: {
            auto& t = static_cast<TemplateTypeTree&>(tree);
            C(t.baseType)
            L(t.arguments)
            break;
        }
        case TreeKind::FIELD_ACCESS: {
            // For a field access `a.b`, only COPY passes both; the other orders pass `a`, and a
            // visitor that needs `b` must read it from the node itself.
            auto& t = static_cast<FieldAccessTree&>(tree);
            C(t.target)
            if (copy) C(t.member)
            break;
        }
        case TreeKind::METHOD_INVOKE: {
            auto& t = static_cast<MethodInvokeTree&>(tree);
            C(t.callee)
            L(t.arguments)
            break;
        }
        case TreeKind::NEW_CLASS: {
            auto& t = static_cast<NewClassTree&>(tree);
            C(t.classType)
            L(t.arguments)
            break;
        }
        case TreeKind::NEW_ARRAY: L(static_cast<NewArrayTree&>(tree).elements) break;
        case TreeKind::MULTI_EXPR: L(static_cast<MultiExprTree&>(tree).expressions) break;
        case TreeKind::ARRAY_ACCESS: {
            auto& t = static_cast<ArrayAccessTree&>(tree);
            C(t.array)
            C(t.index)
            break;
        }
        case TreeKind::RETURN: C(static_cast<ReturnTree&>(tree).expression) break;
        case TreeKind::AWAIT: C(static_cast<AwaitTree&>(tree).expression) break;
        case TreeKind::PARENS: C(static_cast<ParensTree&>(tree).expression) break;
        case TreeKind::UNARY: C(static_cast<UnaryTree&>(tree).operand) break;
        case TreeKind::CODE_REF: C(static_cast<CodeRefTree&>(tree).target) break;
        // These identifiers are passed in every order, unlike the member of a field access.
        case TreeKind::SUBSCRIBE_EVENT: L(static_cast<SubscribeEventTree&>(tree).names) break;
        case TreeKind::TYPE_CAST: {
            auto& t = static_cast<TypeCastTree&>(tree);
            C(t.expression)
            C(t.targetType)
            break;
        }
        case TreeKind::INSTANCE_OF: {
            auto& t = static_cast<InstanceOfTree&>(tree);
            C(t.expression)
            C(t.testedType)
            break;
        }
        case TreeKind::ASSIGN: {
            auto& t = static_cast<AssignTree&>(tree);
            C(t.target)
            C(t.value)
            break;
        }
        case TreeKind::EXCHANGE: {
            auto& t = static_cast<ExchangeTree&>(tree);
            C(t.left)
            C(t.right)
            break;
        }
        case TreeKind::BINARY: {
            auto& t = static_cast<BinaryTree&>(tree);
            C(t.left)
            C(t.right)
            break;
        }
        // Identifiers, literals, breaks, continues, code text and erroneous nodes end here. So
        // would a new tree kind without a case of its own, and its children would be skipped
        // silently.
        default: break;  // leaves
    }
    return false;
#undef C
#undef L
}

}  // namespace voxc
