/*
 * Keeps event names under increasing ids, so an event is wanted while at least one id registered
 * for it remains.
 */
#include "lib/command.h"

namespace vx {

std::uint32_t Listeners::add(std::string event) {
    const auto id = next_id_++;
    by_id_.emplace(id, std::move(event));
    return id;
}

void Listeners::remove(std::uint32_t id) { by_id_.erase(id); }

bool Listeners::wants(std::string_view event) const {
    for (const auto& [id, name] : by_id_)
        if (name == event) return true;
    return false;
}

}  // namespace vx
