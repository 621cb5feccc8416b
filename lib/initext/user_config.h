// Where the program's own configuration files live for the user who runs it.
#pragma once

#include <string>
#include <string_view>

namespace initext {

// $XDG_CONFIG_HOME/doz/<file>, else $HOME/.config/doz/<file> (an unset or empty variable does not
// count), else <file> in the working folder. On Windows: %APPDATA%\Doz\<file>, else <file> in
// the working folder.
std::string UserConfigPath(std::string_view file);

}  // namespace initext
