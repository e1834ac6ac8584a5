#pragma once
// The syntax tree: shared, mutable nodes without parent links. Later phases fill the slots that the
// parser leaves empty (types, symbols, constant values).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/const_value.h"
#include "code/flags.h"
#include "tree/token_kind.h"
#include "util/name.h"
#include "util/position.h"
#include "util/source_manager.h"

namespace voxc {

class Type;
class Symbol;
class MethodSymbol;
struct Conversion;
struct InvocationRecord;
struct AssignRecord;

enum class TreeKind : int32_t {
    COMPILATION_UNIT = 0,
    ANNOTATED = 2,
    IDENTIFIER = 10,
    ANNOTATION = 11,
    BLOCK = 12,
    VARIABLE = 13,
    METHOD = 14,
    EVENT = 15,
    CODE_SEGMENT = 16,
    CODE_EXPRESSION = 17,
    CODE_STATEMENT = 18,
    CLASS = 19,
    IF = 20,
    SWITCH = 21,
    CASE = 22,
    FOR_LOOP = 23,
    FOR_EACH = 24,
    WHILE_LOOP = 25,
    LITERAL = 30,
    ARRAY_TYPE = 50,
    TEMPLATE_TYPE = 51,
    FIELD_ACCESS = 52,
    METHOD_INVOKE = 53,
    NEW_CLASS = 54,
    NEW_ARRAY = 55,
    ARRAY_ACCESS = 56,
    BREAK = 57,
    CONTINUE = 58,
    RETURN = 59,
    SUBSCRIBE_EVENT = 60,
    TYPE_CAST = 61,
    ASSIGN = 62,
    EXCHANGE = 63,
    INSTANCE_OF = 64,
    MULTI_EXPR = 65,
    AWAIT = 66,
    PARENS = 67,
    UNARY = 68,
    BINARY = 69,
    CODE_TEXT = 70,
    CODE_REF = 71,
    EXPRESSION_STATEMENT = 72,
    ERRONEOUS = 100,
};


// How much a unit holds: it starts at statements and is lowered by the first member or class.
enum UnitLevel : int32_t { CLASS_LEVEL = 0, MEMBER_LEVEL = 1, STATEMENT_LEVEL = 2 };

struct Comment {
    SourceId source = kNoSource;
    Position start, end;
    bool block = false;  // a block comment read in a class body
    std::string text;    // with its delimiters
};

class Tree {
public:
    virtual ~Tree() = default;
    virtual TreeKind getKind() const = 0;
    Range range() const { return {start, end}; }

    SourceId source = kNoSource;
    Position start, end;
    std::shared_ptr<Type> type;  // set by attribution
};
using TreePtr = std::shared_ptr<Tree>;

class StatementTree : public Tree {};
class ExpressionTree : public Tree {
public:
    uint8_t flags[2] = {0, 0};  // not carried by copies
};
using ExprPtr = std::shared_ptr<ExpressionTree>;
using StmtPtr = std::shared_ptr<StatementTree>;

class IdentifierTree;
class AnnotationTree;
class BlockTree;
class VariableTree;
class CodeSegmentTree;

class AnnotatedTree : public StatementTree {
public:
    TreeKind getKind() const override { return TreeKind::ANNOTATED; }
    uint64_t modifiers = 0;
    std::shared_ptr<IdentifierTree> name;
    std::vector<std::shared_ptr<AnnotationTree>> annotations;
    std::shared_ptr<Comment> docComment;
    bool included = true;
};

class LoopTree : public StatementTree {
public:
    std::shared_ptr<BlockTree> body;
};

#define VOXC_TREE(Class, Kind, Base)                      \
    class Class : public Base {                           \
    public:                                               \
        static constexpr TreeKind kKind = TreeKind::Kind; \
        TreeKind getKind() const override { return kKind; }

VOXC_TREE(CompilationUnitTree, COMPILATION_UNIT, AnnotatedTree)
int32_t level = STATEMENT_LEVEL;
ExprPtr packageName;
std::vector<TreePtr> definitions;
std::shared_ptr<Symbol> packageSymbol;
};

VOXC_TREE(IdentifierTree, IDENTIFIER, ExpressionTree)
NamePtr name;
std::shared_ptr<Symbol> symbol;
}
;

VOXC_TREE(AnnotationTree, ANNOTATION, Tree)
ExprPtr name;
std::vector<ExprPtr> arguments;
}
;

VOXC_TREE(BlockTree, BLOCK, StatementTree)
std::vector<StmtPtr> statements;
}
;

VOXC_TREE(VariableTree, VARIABLE, AnnotatedTree)
ExprPtr varType;
ExprPtr init;
bool isParameter = false;
std::shared_ptr<Symbol> symbol;
std::shared_ptr<ConstValue> constValue;
// The initial value's implicit conversion, when attribution found it needs one.
std::shared_ptr<Conversion> conversion;
}
;

VOXC_TREE(MethodTree, METHOD, AnnotatedTree)
int32_t methodKind = 0;  // 0 方法, 1 属性读, 2 属性写, 3 定义事件
std::vector<std::shared_ptr<VariableTree>> parameters;
ExprPtr returnType;
std::shared_ptr<BlockTree> body;
std::shared_ptr<Symbol> symbol;
}
;

class EventTree : public MethodTree {
public:
    static constexpr TreeKind kKind = TreeKind::EVENT;
    TreeKind getKind() const override { return kKind; }
    ExprPtr target;
};

VOXC_TREE(CodeSegmentTree, CODE_SEGMENT, ExpressionTree)
std::vector<ExprPtr> parts;  // CodeTextTree and CodeRefTree
int32_t indent = 0;
}
;

VOXC_TREE(CodeExpressionTree, CODE_EXPRESSION, ExpressionTree)
std::vector<std::shared_ptr<CodeSegmentTree>> segments;
}
;

VOXC_TREE(CodeStatementTree, CODE_STATEMENT, StatementTree)
int32_t multiLine = 0;
std::shared_ptr<IdentifierTree> tag;
std::vector<std::shared_ptr<CodeSegmentTree>> segments;
}
;

struct TemplateParameter {
    std::shared_ptr<IdentifierTree> name;
    ExprPtr defaultType;
};

VOXC_TREE(ClassTree, CLASS, AnnotatedTree)
ExprPtr superclass;
std::vector<TemplateParameter> templateParameters;
std::vector<StmtPtr> members;  // VariableTree, MethodTree, EventTree
std::vector<std::shared_ptr<CodeStatementTree>> codeStatements;
std::shared_ptr<Symbol> symbol;
}
;

VOXC_TREE(IfTree, IF, StatementTree)
ExprPtr condition;
std::shared_ptr<BlockTree> thenBlock;
StmtPtr elsePart;  // BlockTree, IfTree or null
}
;

// What a reference in embedded code names: "#this", a bare "#名字", "#cls<类>", "#mem<成员>", "#ncls<类>",
// "#expr<表达式>" or "#sys<键>".
enum class CodeRefKind : int32_t { THIS, NAME, CLS, MEM, NCLS, EXPR, SYS };

inline constexpr std::string_view kCodeRefKindNames[] = {"this", "name", "cls", "mem", "ncls", "expr", "sys"};

// The kind's word as the language writes it after "#" ("name" for a bare name), as the tree printers show it.
constexpr std::string_view codeRefKindName(CodeRefKind kind) { return kCodeRefKindNames[size_t(kind)]; }
// The kind a word after "#" names, if it names one.
constexpr std::optional<CodeRefKind> codeRefKindNamed(std::string_view word) {
    for (size_t k = 0; k < std::size(kCodeRefKindNames); ++k)
        if (kCodeRefKindNames[k] == word) return CodeRefKind(k);
    return std::nullopt;
}

class CaseTree;
VOXC_TREE(SwitchTree, SWITCH, StatementTree)
ExprPtr selector;
std::vector<std::shared_ptr<CaseTree>> cases;
std::shared_ptr<CaseTree> defaultCase;
}
;

VOXC_TREE(CaseTree, CASE, StatementTree)
std::vector<ExprPtr> conditions;
std::shared_ptr<BlockTree> body;
}
;

VOXC_TREE(ForLoopTree, FOR_LOOP, LoopTree)
ExprPtr variable, from, to, step;
}
;

VOXC_TREE(ForEachTree, FOR_EACH, LoopTree)
ExprPtr iterated, first, second;
}
;

VOXC_TREE(WhileLoopTree, WHILE_LOOP, LoopTree)
ExprPtr condition;
}
;

VOXC_TREE(LiteralTree, LITERAL, ExpressionTree)
ConstValue value;
// Written as a long string ("[[…]]"): its text is the text itself, where a string literal's keeps its
// escapes as written.
bool longString = false;
}
;

VOXC_TREE(ArrayTypeTree, ARRAY_TYPE, ExpressionTree)
ExprPtr elementType, size;
}
;

VOXC_TREE(TemplateTypeTree, TEMPLATE_TYPE, ExpressionTree)
ExprPtr baseType;
std::vector<ExprPtr> arguments;
}
;

VOXC_TREE(FieldAccessTree, FIELD_ACCESS, ExpressionTree)
ExprPtr target;
std::shared_ptr<IdentifierTree> member;
std::shared_ptr<Symbol> symbol;
}
;

VOXC_TREE(MethodInvokeTree, METHOD_INVOKE, ExpressionTree)
ExprPtr callee;
std::vector<ExprPtr> arguments;
std::shared_ptr<Symbol> method;
// The arguments' conversions and the arguments added to the written ones, when there are any.
std::shared_ptr<InvocationRecord> conversions;
}
;

VOXC_TREE(NewClassTree, NEW_CLASS, ExpressionTree)
ExprPtr classType;
std::vector<ExprPtr> arguments;
}
;

VOXC_TREE(NewArrayTree, NEW_ARRAY, ExpressionTree)
std::vector<ExprPtr> elements;
}
;

VOXC_TREE(ArrayAccessTree, ARRAY_ACCESS, ExpressionTree)
ExprPtr array, index;
std::shared_ptr<Symbol> accessMethod;
}
;

VOXC_TREE(BreakTree, BREAK, ExpressionTree)
}
;

VOXC_TREE(ContinueTree, CONTINUE, ExpressionTree)
}
;

VOXC_TREE(ReturnTree, RETURN, ExpressionTree)
ExprPtr expression;
// The returned value's implicit conversion, when attribution found it needs one.
std::shared_ptr<Conversion> conversion;
}
;

VOXC_TREE(SubscribeEventTree, SUBSCRIBE_EVENT, ExpressionTree)
std::vector<std::shared_ptr<IdentifierTree>> names;
}
;

VOXC_TREE(TypeCastTree, TYPE_CAST, ExpressionTree)
ExprPtr expression, targetType;
}
;

VOXC_TREE(AssignTree, ASSIGN, ExpressionTree)
ExprPtr target, value;
// The writer the assignment calls and the value's conversion, when it needs either.
std::shared_ptr<AssignRecord> record;
}
;

VOXC_TREE(ExchangeTree, EXCHANGE, ExpressionTree)
ExprPtr left, right;
}
;

VOXC_TREE(InstanceOfTree, INSTANCE_OF, ExpressionTree)
ExprPtr expression, testedType;
}
;

VOXC_TREE(MultiExprTree, MULTI_EXPR, ExpressionTree)
std::vector<ExprPtr> expressions;
}
;

VOXC_TREE(AwaitTree, AWAIT, ExpressionTree)
ExprPtr expression;
}
;

VOXC_TREE(ParensTree, PARENS, ExpressionTree)
ExprPtr expression;
}
;

VOXC_TREE(UnaryTree, UNARY, ExpressionTree)
ExprPtr operand;
int32_t op = 0;  // a TokenKind: PLUS or MINUS
}
;

VOXC_TREE(BinaryTree, BINARY, ExpressionTree)
ExprPtr left, right;
int32_t op = 0;  // a TokenKind
// The operator method of the left operand's class that the expression calls, if it calls one.
std::shared_ptr<MethodSymbol> operatorMethod;
}
;

VOXC_TREE(CodeTextTree, CODE_TEXT, ExpressionTree)
std::string text;
}
;

VOXC_TREE(CodeRefTree, CODE_REF, ExpressionTree)
ExprPtr target;
CodeRefKind refKind = CodeRefKind::THIS;
}
;

VOXC_TREE(ExpressionStatementTree, EXPRESSION_STATEMENT, StatementTree)
ExprPtr expression;
}
;

struct SkippedToken {
    int32_t kind;  // a TokenKind
    std::string text;
};

VOXC_TREE(ErroneousTree, ERRONEOUS, ExpressionTree)
std::vector<SkippedToken> skipped;
std::string message;
}
;

#undef VOXC_TREE

template <class T>
std::shared_ptr<T> treeAs(const TreePtr& t) {
    return t && t->getKind() == T::kKind ? std::static_pointer_cast<T>(t) : nullptr;
}

}  // namespace voxc
