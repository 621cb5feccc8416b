// The program entry, declared for every backend in platform/entry.h: it binds the embedded
// libraries unless a motion library is bound already (a host that binds its own, as tests and
// the scenario runner do, keeps it), runs the main window (RunMainWindow) and returns 0 whatever
// the dialog returned. The command line and show flag are not looked at.
#pragma once

#include "platform/entry.h"
