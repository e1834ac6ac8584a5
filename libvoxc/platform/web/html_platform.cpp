#include "platform/web/html_platform.h"

#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

namespace {
std::shared_ptr<MethodSymbol> findCommonMethod(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        for (auto& s : c->members->symbolsByName(name)) {
            auto m = symbolAs<MethodSymbol>(s);
            if (m && m->getKind() == SymbolKind::METHOD && m->methodKind == METHOD_COMMON) return m;
        }
        return nullptr;
    });
}
}  // namespace

void HtmlPlatformEnter::enterPlatform() {
    auto names = NameTable::instance(context_);
    auto symbols = SymbolTable::instance(context_);
    auto& messages = *Messages::instance(context_);
    auto missing = [&](const std::string& key, FormatArgs args) {
        reportAt(messages, Uri{}, Range{}, int32_t(LogLevel::ERROR), key, args);
    };

    struct Slot {
        const char* package;
        const char* cls;
    };
    static const Slot slots[] = {{"岚枢.组件", "可视化组件"},
                                 {"岚枢.组件", "布局组件"},
                                 {"岚枢.组件", "自定义组件"},
                                 {"岚枢.网页", "网页"},
                                 {"岚枢.网页", "组件容器"}};
    for (auto& slot : slots) {
        auto cls = symbols->findClass(names->intern(slot.package), names->intern(slot.cls));
        if (!cls) {
            missing("enter.basic-type.missed", {slot.cls});
            return;
        }
        symbols->platformClasses[slot.cls] = cls;
    }

    struct Required {
        const char* cls;
        NamePtr method;
        bool output;
    };
    const Required methods[] = {{"网页", names->created, false},
                                {"可视化组件", names->created, false},
                                {"布局组件", names->intern("添加组件"), true}};
    for (auto& r : methods) {
        auto m = findCommonMethod(symbols->platformClasses[r.cls], r.method);
        if (!m) {
            missing("enter.basic-type.method.missed", {r.cls, r.method->getString()});
            continue;
        }
        if (r.output) m->forceOutput = true;
    }
}

}  // namespace voxc
