/*
 * Fills the symbol table's platform slots with library classes, then finds required methods
 * through those slots, so enterPlatformClasses has to run before checkPlatformMethods.
 */
#include "enter/platform_classes.h"

#include "code/super_chain.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

namespace {

void reportMissing(const ContextPtr& context, const std::string& key, FormatArgs args) {
    reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), key, args);
}

}  // namespace

bool enterPlatformClasses(const ContextPtr& context, std::span<const PlatformClassSlot> slots,
                          std::string_view optionalClass) {
    auto names = NameTable::instance(context);
    auto symbols = SymbolTable::instance(context);
    // Every listed slot is erased before the first look-up because a missing required class
    // returns early, and the slots after it would otherwise keep classes from a previous run.
    for (const auto& slot : slots) symbols->platformClasses.erase(slot.cls);
    for (const auto& slot : slots) {
        auto cls = symbols->findClass(names->intern(slot.package), names->intern(slot.cls));
        if (cls) {
            symbols->platformClasses[slot.cls] = cls;
            continue;
        }
        reportMissing(context, "enter.basic-type.missed", {slot.cls});
        if (slot.cls != optionalClass) return false;
    }
    return true;
}

void checkPlatformMethods(const ContextPtr& context, std::span<const RequiredPlatformMethod> methods) {
    auto symbols = SymbolTable::instance(context);
    for (const auto& r : methods) {
        auto found = symbols->platformClasses.find(r.cls);
        // An empty slot, such as a missing optional class leaves, counts as lacking the method, so
        // each entry for that class is reported and the loop goes on.
        auto m = found == symbols->platformClasses.end() ? nullptr : findCommonMethod(found->second, r.method);
        if (!m) {
            reportMissing(context, "enter.basic-type.method.missed", {r.cls, r.method->getString()});
            continue;
        }
        if (r.calledByGeneratedCode) m->forceOutput = true;
    }
}

}  // namespace voxc
