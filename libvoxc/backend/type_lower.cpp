/*
 * Rewrites types on their way to code generation: one class type is swapped by name, and a
 * template type is rebuilt only if lowering gave one of its arguments a new pointer.
 */
#include "backend/type_lower.h"

namespace voxc {

TypeLower::TypeLower(const ContextPtr& context)
    : options_(Options::instance(context)), symbols_(SymbolTable::instance(context)) {
    auto names = NameTable::instance(context);
    jvmPackage_ = names->intern("岚枢.JVM");
    legacyTextList_ = names->intern("岚枢.JVM.文本集合");
    textListInstance_ = names->intern("集合<文本>");
}

TypePtr TypeLower::visitClassType(const std::shared_ptr<ClassType>& t) {
    auto cls = t->classSymbol();
    // Source version 46 is lowered, 47 is not. If the instance or its type is missing, the
    // original type is returned.
    if (cls && cls->fullName == legacyTextList_ && int(options_->sourceVersion) < 47)
        if (auto instance = symbols_->findClass(jvmPackage_, textListInstance_); instance && instance->type)
            return instance->type;
    return t;
}

TypePtr TypeLower::visitTemplateType(const std::shared_ptr<TemplateType>& t) {
    std::vector<TypePtr> arguments;
    bool changed = false;
    for (const auto& a : t->typeArguments) {
        arguments.push_back(transform(a));
        changed = changed || arguments.back() != a;
    }
    if (!changed) return t;
    // The original may be shared, so only a copy gets the new arguments.
    auto copy = std::make_shared<TemplateType>(*t);
    copy->typeArguments = std::move(arguments);
    return copy;
}

}  // namespace voxc
