/*
 * Interns texts: an equal text gets the stored object back, a new one is added, and the
 * constructor sends the predefined names through the same path.
 */
#include "util/name_table.h"

namespace voxc {

NameTable::NameTable() {
#define VOXC_NAME_INIT(field, text) field = intern(text);
    VOXC_PREDEFINED_NAMES(VOXC_NAME_INIT)
#undef VOXC_NAME_INIT
}

std::shared_ptr<NameTable> NameTable::instance(const ContextPtr& context) {
    return Context::instance<NameTable>(context);
}

NamePtr NameTable::intern(std::string_view text) {
    auto it = map_.find(text);
    if (it != map_.end()) return it->second;
    auto name = std::make_shared<const StringName>(std::string(text));
    map_.emplace(std::string(text), name);
    return name;
}

}  // namespace voxc
