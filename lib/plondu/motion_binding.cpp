// The motion library the dialog library works on.
#include "lib/plondu/plondu.h"

namespace {
const KtxApi* gMotion = nullptr;
}  // namespace

void PlonduBindMotionLibrary(const KtxApi* api) {
    gMotion = api;
}

const KtxApi* PlonduMotionLibrary() {
    return gMotion;
}
