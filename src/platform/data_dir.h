// The per-user data folder: where the recent-projects file and the code indexes live.
#pragma once

#include <string>

namespace vx {

// $XDG_DATA_HOME/VexOrinIDE when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/VexOrinIDE,
// else the relative "./VexOrinIDE". Computed afresh on every call; the folder is not created.
std::string user_data_dir();

// user_data_dir(), created with every missing ancestor. A failure to create it is ignored: the read or write
// that follows reports the problem.
std::string ensure_user_data_dir();

}  // namespace vx
