#pragma once
// The header of one output class: include guard, the foundation runtime, the headers the class's
// declaration needs (its "导入头文件" values, its super class, classes it holds by value), forward
// declarations of the other classes it uses, then the class with its members, events and header code.
#include <memory>

#include "platform/cxx/cxx_code_printer.h"
#include "util/context.h"

namespace voxc {

class Resolver;

class CxxDeclarationGenerator : public CxxCodePrinter {
public:
    explicit CxxDeclarationGenerator(const ContextPtr& context);

    // Nothing for a class excluded from output.
    void generate(const std::shared_ptr<ClassTree>& cls, CxxGeneratorNode& node);

    // "<PACKAGE>_<CLASS>_H", ASCII letters upper-cased.
    static std::string includeGuard(const std::string& space, const std::string& className);

private:
    void section(CxxGeneratorNode& node, bool hidden);
    void memberDeclaration(const StmtPtr& member, CxxGeneratorNode& node);
    void eventMembers(const MethodTree& event, CxxGeneratorNode& node);
    void headerCode(const CodeStatementTree& code, CxxGeneratorNode& node);
    // "virtual " for a virtual method that overrides nothing, " override" (after the parameters) for one
    // that overrides a virtual method of a super class.
    bool overrides(const MethodTree& method) const;

    std::shared_ptr<Resolver> resolver_;
};

}  // namespace voxc
