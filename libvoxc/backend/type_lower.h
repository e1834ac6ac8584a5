#pragma once
// Types as the generated code spells them: the legacy text list of old sources becomes the list
// template instance it stands for; arrays and template arguments are lowered element by element.
#include <memory>

#include "code/symbol_table.h"
#include "code/type.h"
#include "util/context.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

class TypeLower : public TypeTransformer<> {
public:
    explicit TypeLower(const ContextPtr& context);

    TypePtr visitClassType(const std::shared_ptr<ClassType>& t) override;
    TypePtr visitTemplateType(const std::shared_ptr<TemplateType>& t) override;

private:
    std::shared_ptr<Options> options_;
    std::shared_ptr<SymbolTable> symbols_;
    NamePtr jvmPackage_, legacyTextList_, textListInstance_;
};

}  // namespace voxc
