// The assistant's native commands: the presets' API keys in the system's credential store, and the check
// that keeps the agent's file tools inside the open project.
#pragma once

#include <optional>
#include <string>

#include "lib/result.h"

namespace vx::ai {

// Stores the key of the preset `preset_id`, replacing an earlier one. Blocks on the credential store.
Status set_ai_api_key(const std::string& preset_id, const std::string& api_key);
// The stored key of the preset, or nothing when it has none.
Result<std::optional<std::string>> get_ai_api_key(const std::string& preset_id);
// Removes the preset's key; a preset without one is fine.
Status delete_ai_api_key(const std::string& preset_id);
// Removes the keys of every preset, also of presets the page no longer lists.
Status clear_ai_api_keys();

// Succeeds when `path` (absolute, or relative to the project) leads into the project folder `project_path`
// or is that folder, with every link on the way followed, also one whose target does not exist yet.
Status check_agent_path(const std::string& project_path, const std::string& path);

}  // namespace vx::ai
