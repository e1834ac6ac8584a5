#include "platform/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"

namespace vx {

namespace {

constexpr const char* kFolderName = "VexOrinIDE";

std::string home_dir() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // No usable $HOME: the passwd entry, as a login would have set it.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

}  // namespace

std::string user_data_dir() {
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return join_path(xdg, kFolderName);
    }
    const std::string home = home_dir();
    if (!home.empty()) return join_path(join_path(home, ".local/share"), kFolderName);
    return join_path(".", kFolderName);
}

std::string ensure_user_data_dir() {
    std::string dir = user_data_dir();
    (void)make_directories(dir);
    return dir;
}

}  // namespace vx
