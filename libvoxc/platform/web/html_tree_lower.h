#pragma once
// The web target's part in lowering: pages and component classes get their created method, container
// and custom components a constructor that runs it, every page and component class an "onInit" that
// creates its component members, and variables without initialiser the value the language promises.
#include <memory>

#include "code/name_mangler.h"
#include "code/symbol_table.h"
#include "enter/platform_hooks.h"
#include "tree/tree_maker.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

class HtmlTreeLower : public PlatformLower {
public:
    explicit HtmlTreeLower(const ContextPtr& context);

    void beforeClass(const std::shared_ptr<ClassTree>& cls) override;
    void afterClass(const std::shared_ptr<ClassTree>& cls) override;
    void lowerVariable(const std::shared_ptr<VariableTree>& variable, LowerNode& node) override;

private:
    // Whether values of `type` are components, which the page or component class creates itself.
    bool isComponentType(const TypePtr& type) const;
    ExprPtr defaultValue(const std::shared_ptr<VariableTree>& variable);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    TreeMaker maker_;
    bool isPage_ = false, isContainer_ = false, isCustom_ = false;
};

}  // namespace voxc
