#pragma once
// The symbol table of a compilation: packages, classes by simple and by full name, the default base
// class, the classes and members the language itself relies on, and the four shared built-in types.
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/const_value.h"
#include "code/scope.h"
#include "code/symbol.h"
#include "code/type.h"
#include "util/component.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

class SymbolTable : public Component {
public:
    explicit SymbolTable(const ContextPtr& context);
    static std::shared_ptr<SymbolTable> instance(const ContextPtr& context);
    std::string getName() const override { return "SymbolTable"; }

    std::shared_ptr<PackageSymbol> findPackage(const NamePtr& name) const;
    void addPackage(const std::shared_ptr<PackageSymbol>& package);
    const std::unordered_map<NamePtr, std::shared_ptr<PackageSymbol>, NameHash>& packages() const { return packages_; }

    // Every class of that simple name, one per package, in order of entry.
    const std::vector<std::shared_ptr<ClassSymbol>>& findClasses(const NamePtr& simpleName) const;
    // The class of that simple name whose owner is a package of that name.
    std::shared_ptr<ClassSymbol> findClass(const NamePtr& packageName, const NamePtr& simpleName) const;
    std::shared_ptr<ClassSymbol> findClassByFullName(const NamePtr& fullName) const;
    std::shared_ptr<ClassSymbol> findClassByFullName(std::string_view fullName) const;
    // Replaces a class of the same package and simple name, then appends.
    void addClass(const std::shared_ptr<ClassSymbol>& cls);
    // Every class in order of entry (replaced ones take the place of the new entry).
    std::vector<std::shared_ptr<ClassSymbol>> allClasses() const;
    // Drops every class whose origin is that source, and every slot below that points at one of them.
    void removeClassesOfSource(SourceId source);

    const std::shared_ptr<ClassSymbol>& defaultBaseClass() const { return defaultBase_; }
    void setDefaultBaseClass(std::shared_ptr<ClassSymbol> cls) { defaultBase_ = std::move(cls); }
    // The default base class's type object, or empty.
    TypePtr defaultBaseType() const { return defaultBase_ ? defaultBase_->type : nullptr; }

    // Fills the well-known slots that match a class of package "岚枢.基本": the class itself by its
    // simple name, and its well-known members. A slot already filled keeps its first class.
    void offerWellKnownClass(const std::shared_ptr<ClassSymbol>& cls);

    // Well-known classes, each empty until the class is entered.
    std::shared_ptr<ClassSymbol> intClass, longClass, charClass, boolClass, byteClass, floatClass, doubleClass,
        textClass, iteratorClass, mapEntryClass, asyncSchedulerClass;
    // Well-known members.
    std::shared_ptr<MethodSymbol> iteratorHasNext, iteratorNext;
    SymbolPtr mapEntryKey, mapEntryValue;
    std::shared_ptr<MethodSymbol> createSingleThreadScheduler, submitGlobal, endSubmitGlobal, submitScheduler,
        endSubmitScheduler, submitMain, endSubmitMain;

    const std::shared_ptr<VariantType>& variantType() const { return variant_; }
    const std::shared_ptr<VoidType>& voidType() const { return void_; }
    const std::shared_ptr<NullType>& nullType() const { return null_; }
    const std::shared_ptr<ErrorType>& errorType() const { return error_; }

    // The type of a literal of that kind: its well-known class's type, or void while that class is missing.
    TypePtr literalType(ConstValue::Kind kind) const;

    // Numeric rank for widening: 字节 1, 整数 2, 长整数 3, 单精度小数 4, 小数 5; 0 for any other class.
    int numericRank(const std::shared_ptr<ClassSymbol>& cls) const;

    // Classes a platform's enter hook fills, by the platform's own slot name.
    std::map<std::string, std::shared_ptr<ClassSymbol>> platformClasses;
    // The "匹配文件" pattern of a class (by full name), compiled, with its text.
    struct FilePattern {
        std::string text;
        std::regex pattern;
    };
    std::unordered_map<NamePtr, FilePattern, NameHash> filePatterns;
    // Embedded-code methods registered under a block tag, for the attribution of blocks.
    std::unordered_map<NamePtr, std::shared_ptr<MethodSymbol>, NameHash> blockTagMethods;

private:
    std::shared_ptr<NameTable> names_;
    std::unordered_map<NamePtr, std::shared_ptr<PackageSymbol>, NameHash> packages_;
    std::unordered_map<NamePtr, std::vector<std::shared_ptr<ClassSymbol>>, NameHash> bySimpleName_;
    std::unordered_map<NamePtr, std::shared_ptr<ClassSymbol>, NameHash> byFullName_;
    std::vector<std::weak_ptr<ClassSymbol>> entryOrder_;
    std::shared_ptr<ClassSymbol> defaultBase_;
    std::shared_ptr<VariantType> variant_ = std::make_shared<VariantType>();
    std::shared_ptr<VoidType> void_ = std::make_shared<VoidType>();
    std::shared_ptr<NullType> null_ = std::make_shared<NullType>();
    std::shared_ptr<ErrorType> error_ = std::make_shared<ErrorType>();
};

// Registered in every context; holds only its context.
class SymbolApi : public Component {
public:
    explicit SymbolApi(const ContextPtr& context) : context_(context) {}
    static std::shared_ptr<SymbolApi> instance(const ContextPtr& context);
    std::string getName() const override { return "SymbolApi"; }

private:
    std::weak_ptr<Context> context_;
};

}  // namespace voxc
