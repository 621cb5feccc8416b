#include "motion/motion_library.h"

#include "lib/plondu/plondu.h"
#include "platform/message_names.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace motion_detail {
const KtxApi* gKtx = nullptr;
}  // namespace motion_detail

void BindMotionLibrary(const KtxApi* api) {
    // The library's notification, named for traces: its code and the failed operation's name.
    static constexpr MessageName kNotification[] = {
        {KTX_ERROR_MESSAGE, "KTX_ERROR_MESSAGE", MessageParameters::CodeAndText}};
    NameMessages(kNotification);
    motion_detail::gKtx = api;
    PlonduBindMotionLibrary(api);  // the dialog library works on the same controllers
}

const KtxApi* BoundMotionLibrary() {
    return motion_detail::gKtx;
}

namespace {

std::uint32_t HostMilliseconds(void*) {
    return GetTickCount();
}

void HostPost(void*, void* window, std::uint32_t message, std::uint32_t wParam,
              std::intptr_t lParam) {
    PostMessageA(static_cast<HWND>(window), message, wParam, lParam);
}

void HostDelay(void*, std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

const KtxHost kPlatformHost{nullptr, HostMilliseconds, HostPost, HostDelay};

}  // namespace

const KtxHost* PlatformMotionHost() {
    return &kPlatformHost;
}
