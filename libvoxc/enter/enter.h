#pragma once
// The enter phase: packages, classes, template parameters and members from the parsed units (the
// top-level pass), the check that the standard library supplies what the language needs, then the
// types written in declarations, super classes and output names (the symbol pass).
#include <memory>
#include <string>
#include <vector>

#include "code/symbol_table.h"
#include "code/type.h"
#include "diag/catalogue.h"
#include "enter/env_node.h"
#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class Messages;
class NameTable;
class Options;
class TreeTable;
class NameMangler;
class SourceManager;

class Enter : public Component {
public:
    explicit Enter(const ContextPtr& context);
    static std::shared_ptr<Enter> instance(const ContextPtr& context);
    std::string getName() const override { return "Enter"; }

    // The whole phase over every unit of the tree table, in table order.
    void enterSymbols();
    // The whole phase over the given units. Classes entered earlier from the same sources are dropped
    // first, so compiling a project again on one context reports nothing about its own earlier classes.
    void enterSymbols(const std::vector<std::shared_ptr<CompilationUnitTree>>& units);
    // Both passes for one unit (recompilation of one source; the caller removes its old classes).
    void enterUnit(const std::shared_ptr<CompilationUnitTree>& unit);
    // The symbol pass's class step for a class not entered yet, found by its full name.
    void enterClassOnDemand(const std::shared_ptr<ClassSymbol>& cls);

    // The type a type expression names, recorded in the tree (and its class symbol where it names one).
    TypePtr resolveType(const ExprPtr& expression, const EnvNode& env);
    // The instance of a template class for the written argument types, with the argument checks
    // reported at `at`; created and entered on first use, shared afterwards.
    TypePtr instantiate(const std::shared_ptr<ClassSymbol>& templateClass, std::vector<TypePtr> arguments,
                        const Tree& at);
    // A template class named without arguments: the instance of its default types, or its own type
    // after reporting that some parameter has none.
    TypePtr defaultInstance(const std::shared_ptr<ClassSymbol>& templateClass, const Tree& at);

private:
    friend class TopLevelEnter;
    friend class SymbolEnter;

    void topLevel(const std::shared_ptr<CompilationUnitTree>& unit);
    void symbolPass(const std::shared_ptr<CompilationUnitTree>& unit);
    void checkLibrary();
    void findWellKnownMembers();
    void runPlatformHook();
    void processAnnotations(int phase, const std::shared_ptr<AnnotatedTree>& declaration);
    static bool isConcrete(const ExprPtr& argument);
    TypePtr failed(const ExprPtr& expression);

    void report(const Tree& at, const std::string& key, FormatArgs args = {}, int32_t level = -1);
    void reportFatal(const std::string& key, FormatArgs args);
    std::string pathOf(SourceId source) const;
    // Whether the tree table holds a unit of the source.
    bool holdsUnit(SourceId source) const;
    int32_t duplicateLevel() const;

    std::weak_ptr<Context> context_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<TreeTable> trees_;
    std::shared_ptr<NameMangler> mangler_;
    std::shared_ptr<SourceManager> sources_;
    int instantiationDepth_ = 0;
    // Above zero while a template instance's copy is entered: its trees report nothing.
    int quietCopies_ = 0;
};

}  // namespace voxc
