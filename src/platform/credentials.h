// The user's secrets in the desktop's protected store (the Secret Service, through libsecret): one secret per
// name, filed under this program's own schema so that nothing else's items are read or removed.
//
// Calls block until the service answers (it may show an unlock prompt of its own), so callers keep them off
// the window's thread. Failures carry the bare cause; each service puts its own prefix in front.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace vx::credentials {

// The cause given when no Secret Service answers on the session bus (none running, no bus at all).
inline constexpr std::string_view kServiceUnavailable = "系统密钥服务（Secret Service）不可用，密钥不会以明文保存";

// Stores `secret` under `name`, replacing what was there; `label` is what keyring managers show.
Status store(std::string_view name, std::string_view label, std::string_view secret);
// The secret stored under `name`, or nothing when there is none.
Result<std::optional<std::string>> lookup(std::string_view name);
// Removes the secret under `name`; a name without one is fine.
Status remove(std::string_view name);
// Removes every secret this program stored.
Status remove_all();

}  // namespace vx::credentials
