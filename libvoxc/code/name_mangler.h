#pragma once
// Output names: every symbol that reaches generated code is named here, and every temporary gets a
// fresh "rn_" name from one counter that only grows.
#include <cstdint>
#include <utility>
#include <memory>
#include <string>
#include <string_view>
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
    // The name of a resource file: equal contents (by their XXH64 digest) share one generated name. An
    // unreadable file counts as empty.
    std::string nameForFile(const std::string& path);
    // The same for a text resource, by the digest of its UTF-8 bytes, in the same table: a text and a
    // file of equal bytes share a name.
    std::string nameForText(std::string_view text);

    int64_t counter() const { return counter_; }
    FriendlyNameKind friendlyName() const { return friendlyName_; }
    // Names recorded by symbol key; filled from a stable-names file.
    std::unordered_map<std::string, std::string>& symbolNames() { return symbolNames_; }
    std::unordered_map<int64_t, std::string>& fileNames() { return fileNames_; }
    void setCounter(int64_t counter) { counter_ = counter; }

private:
    std::string nameForDigest(int64_t hash);
    std::string randomName(const SymbolPtr& symbol);
    std::string readableName(const SymbolPtr& symbol);
    // `name` as given to `symbol` in its owner's scope: when another symbol of a different source name
    // already holds it there, a "_2", "_3" … suffix keeps the output free of duplicate definitions.
    std::string unique(const SymbolPtr& symbol, std::string name);

    struct Holder {
        std::weak_ptr<Symbol> symbol;
        NamePtr sourceName;
    };
    // Per owner scope (the owner symbol, null for the top level): output name → its first holder.
    std::unordered_map<const Symbol*, std::pair<std::weak_ptr<Symbol>, std::unordered_map<std::string, Holder>>>
        scopes_;
    size_t prunedSize_ = 0;

    int64_t counter_ = 1;
    FriendlyNameKind friendlyName_;
    TargetPlatform platform_;
    std::weak_ptr<NameTable> names_;
    SymbolStringifier keys_;
    std::unordered_map<std::string, std::string> symbolNames_;
    std::unordered_map<int64_t, std::string> fileNames_;
};

// A dotted package name as the pinyin scheme spells packages: each Chinese character as its initial
// letter, everything else as it is ("示例.安卓" → "sl.az").
std::string pinyinPackageInitials(const std::string& name);

}  // namespace voxc
