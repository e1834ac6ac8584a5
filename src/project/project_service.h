// The project and file service: every command the page calls on files, folders and recent projects.
#pragma once

#include <optional>
#include <string>

#include "lib/app.h"
#include "project/file_commands.h"
#include "project/project_tree.h"
#include "project/recent_projects.h"

namespace vx::project {

// Shows the system's folder chooser (called on a task, off the main thread); nothing when cancelled.
inline std::optional<std::string> pick_folder(Window& window) { return window.pick_folder(); }

}  // namespace vx::project
