// Linked into test programs that show the program's windows without running WinMain: their
// templates are registered before any test runs, as the program registers them at start.
#include "res/resources.h"

namespace {

const bool kProgramTemplatesRegistered = (RegisterProgramTemplates(), true);

}  // namespace
