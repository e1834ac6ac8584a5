/*
 * Wraps the credential store and the project boundary check as commands that report failures as a
 * prefix and a cause. The key commands that take a preset refuse an empty id before the store is
 * asked.
 */
#include "ai/ai_commands.h"

#include "ai/ai_errors.h"
#include "platform/credentials.h"
#include "platform/files.h"
#include "platform/os_error.h"

namespace vx::ai {

namespace {

using namespace texts;

std::string key_label(const std::string& preset_id) { return "VexOrinIDE API Key (" + preset_id + ")"; }

}  // namespace

Status set_ai_api_key(const std::string& preset_id, const std::string& api_key) {
    if (preset_id.empty()) return prefixed(kSaveKeyFailed, kEmptyPresetId);
    if (Status s = credentials::store(preset_id, key_label(preset_id), api_key); !s)
        return prefixed(kSaveKeyFailed, s.error());
    return {};
}

Result<std::optional<std::string>> get_ai_api_key(const std::string& preset_id) {
    if (preset_id.empty()) return prefixed(kReadKeyFailed, kEmptyPresetId);
    auto key = credentials::lookup(preset_id);
    if (!key) return prefixed(kReadKeyFailed, key.error());
    // A preset without a key is a success holding nothing, which callers must tell apart from an
    // error.
    return std::move(key).value();
}

Status delete_ai_api_key(const std::string& preset_id) {
    if (preset_id.empty()) return prefixed(kDeleteKeyFailed, kEmptyPresetId);
    if (Status s = credentials::remove(preset_id); !s) return prefixed(kDeleteKeyFailed, s.error());
    return {};
}

Status clear_ai_api_keys() {
    if (Status s = credentials::remove_all(); !s) return prefixed(kDeleteKeyFailed, s.error());
    return {};
}

Status check_agent_path(const std::string& project_path, const std::string& path) {
    int err = 0;
    const auto root = canonical_path(project_path, &err);
    if (!root) return prefixed(kInvalidProjectPath, project_path + " (" + os_error_text(err) + ")");
    // A relative path is joined to the resolved root, not to the process's working directory.
    const std::string absolute = !path.empty() && path[0] == '/' ? path : join_path(*root, path);
    const auto target = resolved_target(absolute, &err);
    if (!target) return prefixed(kInvalidPath, path + " (" + os_error_text(err) + ")");
    // Both sides have their links resolved by now; comparing the paths as given would let a link
    // inside the project lead out of it.
    if (!is_within(*root, *target)) return prefixed(kOutsideProject, path);
    return {};
}

}  // namespace vx::ai
