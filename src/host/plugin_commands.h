// The host's own commands ("plugin:SERVICE|COMMAND"): window, events, dialogs, opener and app info, as rows of a
// second command table that the one dispatcher decodes. The router checks the capabilities before.
#pragma once

#include <vector>

#include "host/host_services.h"
#include "lib/command.h"

namespace vx::host {

// The rows that `services` answers (on the main loop's thread). A name the capability tables grant without a
// row here is answered "not available on this host" by the router.
std::vector<CommandRow> plugin_command_table(HostServices& services);

}  // namespace vx::host
