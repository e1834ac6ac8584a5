#pragma once
// The Android target's part in lowering. Windows and components get their created method, which
// subscribes their own event handlers; components without class-level code a constructor that takes the
// Android environment and runs it; windows an "onInit", containers and custom components an
// "onCreateComponent" (other components their created method) that creates their component members;
// variables without initialiser the value the language promises; and a component created without
// arguments the environment it lives in.
#include <memory>

#include "backend/array_type_copier.h"
#include "code/symbol_table.h"
#include "enter/platform_hooks.h"
#include "tree/tree_maker.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

class AndroidTreeLower : public PlatformLower {
public:
    explicit AndroidTreeLower(const ContextPtr& context);

    void beforeClass(const std::shared_ptr<ClassTree>& cls) override;
    void afterClass(const std::shared_ptr<ClassTree>& cls) override;
    void lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode& node) override;
    void lowerNewClass(const std::shared_ptr<NewClassTree>& creation, LowerNode& node) override;

private:
    // What a class is, by the platform classes it is assignable to. Worked out for each hook, since lowering
    // one class may lower another in the middle.
    struct Kind {
        bool activity = false, container = false, custom = false, component = false;
        bool any() const { return activity || container || custom || component; }
    };
    Kind kindOf(const std::shared_ptr<ClassSymbol>& cls) const;
    bool isComponentType(const TypePtr& type) const;
    bool isActivity(const std::shared_ptr<ClassSymbol>& cls) const;
    // The constructor that takes the Android environment and runs the created method, as class-level code.
    void addConstructor(const std::shared_ptr<ClassTree>& cls);
    // "取安卓环境" called on the current object.
    ExprPtr currentEnvironment(const std::shared_ptr<ClassSymbol>& cls, const Origin& at);
    ExprPtr defaultValue(const std::shared_ptr<VariableTree>& variable, const std::shared_ptr<ClassSymbol>& cls);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    TreeMaker maker_;
    ArrayTypeTreeCopier arrays_;
};

}  // namespace voxc
