// The user's configuration folder on Windows: the roaming application data folder.
#include <cstdlib>

#include "lib/initext/user_config.h"

namespace initext {

std::string UserConfigPath(std::string_view file) {
    if (const char* appData = std::getenv("APPDATA"); appData && *appData)
        return std::string(appData) + "\\Doz\\" + std::string(file);
    return std::string(file);
}

}  // namespace initext
