/*
 * Creates packages, classes, members and parameters directly as symbols in a context's symbol
 * table, without parsing source text. Each helper takes the owner made by an earlier one, which
 * fixes the order of calls: superclass before subclass, class before member, method before
 * parameter. Names are interned in the context's one name table, and a class brings its package
 * into being on demand.
 */
#pragma once
// A small hand-made universe of packages, classes and members for tests of symbols and types.
#include <memory>
#include <string>

#include "code/symbol_table.h"
#include "code/type.h"
#include "compiler/context_setup.h"
#include "util/context.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc::test {

struct Universe {
    ContextPtr context;
    std::shared_ptr<NameTable> names;
    std::shared_ptr<SymbolTable> table;

    explicit Universe(ContextPtr ctx = nullptr) {
        // A caller that passes its own context gets the symbols in that context's tables; with
        // null, a fresh context with default options is made.
        context = ctx ? ctx : Context::create(std::make_shared<Options>());
        setUpContext(context);
        names = NameTable::instance(context);
        table = SymbolTable::instance(context);
    }

    NamePtr n(const std::string& text) const { return names->intern(text); }

    std::shared_ptr<PackageSymbol> package(const std::string& name) {
        // Classes of one package share one PackageSymbol: a second call with the same name finds
        // the first and adds nothing.
        if (auto p = table->findPackage(n(name))) return p;
        auto p = std::make_shared<PackageSymbol>();
        p->name = n(name);
        table->addPackage(p);
        return p;
    }

    // A class with its own type (a template type when it has type parameters), entered in the table.
    std::shared_ptr<ClassSymbol> cls(const std::string& pkg, const std::string& name,
                                     const std::shared_ptr<ClassSymbol>& super = nullptr,
                                     std::vector<std::string> typeParams = {}, SourceId source = 1) {
        auto c = std::make_shared<ClassSymbol>();
        c->name = n(name);
        c->fullName = n(pkg + "." + name);
        c->owner = package(pkg);
        c->origin.source = source;
        c->members->setOwner(c);
        std::shared_ptr<ClassType> type;
        if (typeParams.empty()) {
            type = std::make_shared<ClassType>(c);
        } else {
            auto t = std::make_shared<TemplateType>(c);
            // The class's own type is the template applied to its own variables: for two names,
            // typeParameters holds two symbols and typeArguments their two variables, in the same
            // order.
            for (auto& p : typeParams) {
                auto tv = std::make_shared<TypeVarSymbol>();
                tv->name = n(p);
                tv->owner = c;
                auto var = std::make_shared<TypeVariable>(tv);
                tv->type = var;
                c->typeParameters.push_back(tv);
                t->typeArguments.push_back(var);
            }
            type = t;
        }
        // The superclass must already have its type, so it has to come from an earlier call; a
        // generic one is taken with its own type variables, not with arguments.
        if (super) {
            c->superClass = super;
            type->superType = super->type;
        }
        c->type = type;
        // Registered only once name, owner and type are set; the members follow later.
        table->addClass(c);
        table->offerWellKnownClass(c);
        return c;
    }

    template <class S>
    std::shared_ptr<S> member(const std::shared_ptr<ClassSymbol>& owner, const std::string& name,
                              TypePtr type = nullptr) {
        auto m = std::make_shared<S>();
        m->name = n(name);
        m->owner = owner;
        m->type = std::move(type);
        // A member counts as declared in the same source as its class.
        m->origin.source = owner->origin.source;
        owner->members->add(m);
        return m;
    }

    std::shared_ptr<VarSymbol> param(const std::shared_ptr<MethodSymbol>& method, const std::string& name,
                                     TypePtr type) {
        auto p = std::make_shared<VarSymbol>();
        p->name = n(name);
        p->owner = method;
        p->type = std::move(type);
        p->isParameter = true;
        // Parameters are appended, so calls have to come in declaration order; the method's own
        // type is not touched.
        method->parameters.push_back(p);
        return p;
    }
};

// The classes of package 岚枢.基本 that the type relations rely on.
struct BasicUniverse : Universe {
    std::shared_ptr<ClassSymbol> object, byteC, intC, longC, floatC, doubleC, charC, boolC, textC;
    BasicUniverse() {
        const std::string b = "岚枢.基本";
        // Made first, because the other eight classes take it as their superclass.
        object = cls(b, "对象");
        byteC = cls(b, "字节", object);
        intC = cls(b, "整数", object);
        longC = cls(b, "长整数", object);
        floatC = cls(b, "单精度小数", object);
        doubleC = cls(b, "小数", object);
        charC = cls(b, "字符", object);
        boolC = cls(b, "逻辑型", object);
        textC = cls(b, "文本", object);
    }
};

}  // namespace voxc::test
