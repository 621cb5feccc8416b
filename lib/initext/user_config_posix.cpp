/*
 * Builds a configuration file's path from environment variables alone; nothing on disk is checked,
 * so the folder may not exist.
 */
#include "lib/initext/user_config.h"

#include <cstdlib>

namespace initext {

std::string UserConfigPath(std::string_view file) {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/doz/" + std::string(file);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/doz/" + std::string(file);
    return std::string(file);
}

}  // namespace initext
