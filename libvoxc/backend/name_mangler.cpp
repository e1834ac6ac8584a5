#include "backend/name_mangler.h"

#include "util/name_table.h"

namespace voxc {

NameMangler::NameMangler(const ContextPtr& context)
    : friendlyName_(Options::instance(context)->friendlyName),
      platform_(Options::instance(context)->platform),
      names_(NameTable::instance(context)) {}

std::shared_ptr<NameMangler> NameMangler::instance(const ContextPtr& context) {
  return Context::instance<NameMangler>(context);
}

std::string NameMangler::nextName() { return "rn_" + std::to_string(counter_++); }

std::string NameMangler::randomName(const SymbolPtr& symbol) {
  if (symbolNames_.empty()) return nextName();
  std::string key = keys_.key(symbol);
  auto it = symbolNames_.find(key);
  if (it != symbolNames_.end()) return it->second;
  std::string name = nextName();
  symbolNames_.emplace(std::move(key), name);
  return name;
}

std::string NameMangler::mangle(const SymbolPtr& symbol) {
  if (!symbol) return {};
  if (friendlyName_ == FriendlyNameKind::ORIGINAL) return symbol->nameText();
  // Readable pinyin names need the reading table; until it is part of the module they are spelled
  // like random names, which are valid in every target.
  return randomName(symbol);
}

}  // namespace voxc
