#pragma once
// The environment of a declaration being entered or attributed: where it stands (unit, class, method
// or event, variable) and marks for the one sub-expression being resolved.
#include <memory>

#include "code/scope.h"
#include "code/symbol.h"
#include "tree/tree.h"

namespace voxc {

struct EnvNode {
    std::shared_ptr<CompilationUnitTree> unit;
    std::shared_ptr<ClassTree> classTree;
    std::shared_ptr<MethodTree> methodTree;  // a method or an event handler
    std::shared_ptr<VariableTree> variableTree;
    // Set while the super-class expression of a class (or the base of a template type) is resolved.
    bool classRequired = false;

    // Set by attribution for the platform's hooks: the innermost local scope.
    MutableScopePtr scope;

    // The owner of a symbol declared here: the declared variable, else the method or event, else the class.
    SymbolPtr owner() const {
        if (variableTree && variableTree->symbol) return variableTree->symbol;
        if (methodTree && methodTree->symbol) return methodTree->symbol;
        if (classTree && classTree->symbol) return classTree->symbol;
        return nullptr;
    }
    std::shared_ptr<ClassSymbol> classSymbol() const {
        return classTree ? symbolAs<ClassSymbol>(classTree->symbol) : nullptr;
    }
};

}  // namespace voxc
