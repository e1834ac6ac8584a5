#pragma once
// The C++ column of the shared target printer: method bodies, statements and expressions of lowered
// trees as C++17 over the foundation runtime ("CVox…" names, `_TSTR`, shared pointers for objects),
// and what the header and the implementation file share (types, parameter lists, which members print).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/target_printer.h"
#include "code/symbol_table.h"
#include "platform/cxx/cxx_type_printer.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

// A double with a "." or an exponent, a single-precision value also with "f", a long integer with "LL":
// a constant keeps its kind in C++ arithmetic ("1 / 2" would divide integers, a long product could
// overflow an int). Integers, characters and truth values as formatNumber writes them.
std::string cxxNumber(const ConstValue& value);

// One generated file: its text with its line map, and the access section a header is in.
struct CxxGeneratorNode {
    CodeWriter out;
    bool protectedSection = false;
};

class CxxCodePrinter : public TargetPrinter {
public:
    explicit CxxCodePrinter(const ContextPtr& context);

    // The class whose files are being written: its namespace qualifies other packages' classes.
    void beginClass(const std::shared_ptr<ClassSymbol>& cls);

    // A type as the current file writes it.
    std::string type(const TypePtr& t, bool bare = false) { return types_.print(t, namespace_, bare); }
    // "(const T& a, U b)": every parameter by constant reference, except those the body assigns, which a
    // reference to a constant could not take; a virtual method takes all of them by value, so that an
    // override that assigns one still has its base's parameter types.
    std::string parameterList(const MethodTree& method);
    // A virtual method, a virtual event, or the handler of one (which overrides the event's declaration).
    static bool isVirtual(const MethodTree& method);
    // The context class of an asynchronous method. Its segments run after the method has returned and
    // call back into the object, so the context keeps the object alive (its member `vox_owner`).
    static bool isAsyncContext(const ClassSymbol& cls);
    // The method whose body is being printed.
    void beginMethod(const std::shared_ptr<MethodTree>& method) { currentMethod_ = method; }
    // The method's return type: void for a method without one.
    std::string returnType(const MethodTree& method);
    // Whether a member of the class is printed: marked for output, and for a method neither embedded code
    // (inlined where it is called) nor written "= ..." without a body.
    static bool printsMember(const StmtPtr& member);
    // The name a method prints under: a handler of a virtual event overrides the event's declaration.
    static std::string methodName(const MethodTree& method);
    static std::string outputName(const SymbolPtr& symbol, const NamePtr& fallback);
    // The classes with files of their own that the class's code uses: its dependencies in the order the
    // output analysis recorded them, then any other class its trees name (classes made while lowering, such
    // as the context class of an asynchronous method, were never analysed).
    std::vector<std::shared_ptr<ClassSymbol>> usedClassesWithFiles(const ClassTree& cls) const;

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, CodeWriter& out) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) override;
    void visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, CodeWriter& out) override;
    void visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, CodeWriter& out) override;
    void visitLiteral(const std::shared_ptr<LiteralTree>& t, CodeWriter& out) override;
    // 整数 and 长整数 arithmetic through the runtime's helpers: C++ leaves signed overflow undefined.
    void visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) override;
    void visitUnary(const std::shared_ptr<UnaryTree>& t, CodeWriter& out) override;
    // C++ leaves the order in which a call's arguments, or an operator's operands, are evaluated open, where
    // the language reads them from left to right: when two of them have effects they are read into locals
    // first, in order, by a lambda called where the expression stands.
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, CodeWriter& out) override;
    void visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, CodeWriter& out) override;
    void visitAssign(const std::shared_ptr<AssignTree>& t, CodeWriter& out) override;
    // C++ switches on integers only: a text or a floating value is compared case by case.
    void visitSwitch(const std::shared_ptr<SwitchTree>& t, CodeWriter& out) override;

protected:
    void printType(const ExprPtr& typeTree, CodeWriter& out) override;
    void printNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) override;
    void printNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) override;
    void printTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) override;
    void printLocalVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) override;
    void printLocalHandler(const std::shared_ptr<EventTree>& t, CodeWriter& out) override;
    // An array, or a class of the runtime (an alias class), is walked by a range-based for; an object of
    // a program or library class, which has no begin and end, through the iterator its "取遍历器" answers.
    IteratorWalk iteratorWalk(const ForEachTree& t) override;

    // The class an expression names when it stands for the class itself (a static member's qualifier).
    std::shared_ptr<ClassSymbol> namedClass(const ExprPtr& e) const;
    bool isVariant(const ExprPtr& e) const;
    // "CVoxInt" or "CVoxLong" for a type the language's integer arithmetic applies to, else empty.
    std::string integerType(const TypePtr& type) const;
    // `head` + "(" + the operands + ")", the operands read in order first when two of them have effects
    // (`bind`: "auto" copies a value, "auto&&" names it).
    void sequencedCall(const std::string& head, const std::vector<ExprPtr>& operands, CodeWriter& out,
                       const char* bind = "auto");
    int sequenceDepth_ = 0;  // lambdas opened around the expression being printed, for fresh local names

    ContextPtr context_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    CxxTypePrinter types_;
    // 本对象 as a value: the shared pointer to the current object.
    std::string selfValue() const;

    std::shared_ptr<ClassSymbol> currentClass_;
    std::shared_ptr<MethodTree> currentMethod_;
    std::string namespace_;
};

}  // namespace voxc
