#pragma once
// Output names: every symbol that reaches generated code is named here, and every temporary gets a
// fresh "rn_" name from one counter that only grows.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "code/symbol.h"
#include "util/component.h"
#include "util/context.h"
#include "util/options.h"

namespace voxc {

class NameTable;

class NameMangler : public Component {
public:
    // Copies the naming mode and the platform from the options.
    explicit NameMangler(const ContextPtr& context);
    static std::shared_ptr<NameMangler> instance(const ContextPtr& context);
    std::string getName() const override { return "NameMangler"; }

    // The output name of a symbol that has none yet.
    std::string mangle(const SymbolPtr& symbol);
    // "rn_" + the counter, then the counter moves on.
    std::string nextName();

    int64_t counter() const { return counter_; }
    FriendlyNameKind friendlyName() const { return friendlyName_; }
    // Names recorded by symbol key; filled from a stable-names file.
    std::unordered_map<std::string, std::string>& symbolNames() { return symbolNames_; }
    std::unordered_map<int64_t, std::string>& fileNames() { return fileNames_; }
    void setCounter(int64_t counter) { counter_ = counter; }

private:
    std::string randomName(const SymbolPtr& symbol);

    int64_t counter_ = 1;
    FriendlyNameKind friendlyName_;
    TargetPlatform platform_;
    std::weak_ptr<NameTable> names_;
    SymbolStringifier keys_;
    std::unordered_map<std::string, std::string> symbolNames_;
    std::unordered_map<int64_t, std::string> fileNames_;
};

}  // namespace voxc
