// Keeps the Windows backend in step with the platform API, at compile time: every operation of
// platform/operations.def, as the program built for Windows calls it (the desktop's, or the
// backend's own where the Windows headers map the name), must take and answer what the platform's
// declaration does. Kinds must match (integer and its signedness, pointer and what it points to,
// procedure and its signature); the desktop's integers and records may be wider (its WPARAM is
// pointer-sized on 64-bit Windows, its LOGFONTA has more fields), never narrower.
//
// Both sets of headers meet here: the platform's own in namespace `api`, then the Windows ones.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace api {
#include "platform/cursor.h"
#include "platform/entry.h"
#include "platform/font.h"
#include "platform/help.h"
#include "platform/joystick.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/timer.h"
#include "platform/types.h"
#include "platform/window.h"
#include "platform/window_class.h"
}  // namespace api

#define DOZ_PLATFORM_OPERATION(name) using Api_##name = decltype(&api::name);
#include "platform/operations.def"
#undef DOZ_PLATFORM_OPERATION

// The platform's calling conventions are empty; the desktop's take their place.
#undef CALLBACK
#undef WINAPI
#include "platform/win32/include/platform/cursor.h"
#include "platform/win32/include/platform/entry.h"
#include "platform/win32/include/platform/font.h"
#include "platform/win32/include/platform/help.h"
#include "platform/win32/include/platform/joystick.h"
#include "platform/win32/include/platform/menu.h"
#include "platform/win32/include/platform/message_box.h"
#include "platform/win32/include/platform/messages.h"
#include "platform/win32/include/platform/paint.h"
#include "platform/win32/include/platform/profile.h"
#include "platform/win32/include/platform/shell.h"
#include "platform/win32/include/platform/timer.h"
#include "platform/win32/include/platform/types.h"
#include "platform/win32/include/platform/window.h"
#include "platform/win32/include/platform/window_class.h"

namespace {

template <typename T>
struct Signature {
    static constexpr bool kIsProcedure = false;
};
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    static constexpr bool kIsProcedure = true;
    using Result = R;
    using Parameters = std::tuple<A...>;
};
#if defined(__i386__)
// On 32-bit Windows the desktop's calls and procedures are __stdcall, a kind of its own there.
template <typename R, typename... A>
struct Signature<R(__stdcall*)(A...)> {
    static constexpr bool kIsProcedure = true;
    using Result = R;
    using Parameters = std::tuple<A...>;
};
#endif

template <typename Platform, typename Desktop>
consteval bool Compatible();

template <typename Platform, typename Desktop, std::size_t... I>
consteval bool SameParameters(std::index_sequence<I...>) {
    using P = typename Signature<Platform>::Parameters;
    using D = typename Signature<Desktop>::Parameters;
    return (Compatible<std::tuple_element_t<I, P>, std::tuple_element_t<I, D>>() && ...);
}

// What a pointer points to: the same kind, constness and (for a record) at least the size.
template <typename P, typename D>
consteval bool CompatiblePointee() {
    if constexpr (std::is_const_v<P> != std::is_const_v<D>) {
        return false;
    } else if constexpr (std::is_class_v<P> && !requires { sizeof(P); } && std::is_void_v<D>) {
        return true;  // an opaque handle, which the desktop types as an untyped one (HGDIOBJ)
    } else if constexpr (std::is_void_v<P> || std::is_void_v<D>) {
        return std::is_void_v<P> && std::is_void_v<D>;
    } else if constexpr (std::is_function_v<P> || std::is_function_v<D>) {
        return Compatible<P*, D*>();
    } else if constexpr (std::is_integral_v<P> || std::is_integral_v<D>) {
        return std::is_integral_v<P> && std::is_integral_v<D> && sizeof(P) == sizeof(D) &&
               std::is_signed_v<P> == std::is_signed_v<D>;
    } else if constexpr (std::is_class_v<P> && std::is_class_v<D>) {
        // A handle is the platform's opaque record (the desktop gives its own a dummy field); a
        // record passed by address must hold the platform's fields.
        if constexpr (requires { sizeof(P); }) {
            if constexpr (requires { sizeof(D); }) {
                return sizeof(D) >= sizeof(P);
            } else {
                return false;
            }
        } else {
            return true;
        }
    } else {
        return false;
    }
}

template <typename Platform, typename Desktop>
consteval bool Compatible() {
    using P = std::remove_cv_t<Platform>;
    using D = std::remove_cv_t<Desktop>;
    if constexpr (Signature<P>::kIsProcedure || Signature<D>::kIsProcedure) {
        if constexpr (!Signature<P>::kIsProcedure || !Signature<D>::kIsProcedure) {
            return false;
        } else {
            constexpr std::size_t count = std::tuple_size_v<typename Signature<P>::Parameters>;
            if constexpr (count != std::tuple_size_v<typename Signature<D>::Parameters>) {
                return false;
            } else {
                return Compatible<typename Signature<P>::Result, typename Signature<D>::Result>() &&
                       SameParameters<P, D>(std::make_index_sequence<count>());
            }
        }
    } else if constexpr (std::is_void_v<P> || std::is_void_v<D>) {
        return std::is_void_v<P> && std::is_void_v<D>;
    } else if constexpr (std::is_pointer_v<P> && std::is_pointer_v<D>) {
        return CompatiblePointee<std::remove_pointer_t<P>, std::remove_pointer_t<D>>();
    } else if constexpr (std::is_integral_v<P> && std::is_integral_v<D>) {
        return std::is_signed_v<P> == std::is_signed_v<D> && sizeof(D) >= sizeof(P);
    } else {
        return false;
    }
}

#define DOZ_PLATFORM_OPERATION(name)                                                     \
    static_assert(Compatible<Api_##name, decltype(&name)>(), #name                       \
                  ": the Windows backend's operation takes or answers other kinds than " \
                  "the platform's");
#include "platform/operations.def"
#undef DOZ_PLATFORM_OPERATION

// Where the desktop's answer breaks one of the platform's rules, the Windows headers map the name
// to the backend's own (platform/win32/include/platform/): dropping a mapping would hand the
// program the desktop's call unnoticed.
#define DOZ_TEXT(x) #x
#define DOZ_EXPANDED(x) DOZ_TEXT(x)
#define DOZ_OWN_RULE(name)                                                  \
    static_assert(std::string_view(DOZ_EXPANDED(name)) == "dozwin::" #name, \
                  #name ": the Windows headers must map it to the backend's own");
DOZ_OWN_RULE(GetDlgItemInt)
DOZ_OWN_RULE(GetClassLongA)
DOZ_OWN_RULE(WinHelpA)
DOZ_OWN_RULE(GetModuleFileNameA)
DOZ_OWN_RULE(GetPrivateProfileIntA)
DOZ_OWN_RULE(GetPrivateProfileStringA)
DOZ_OWN_RULE(WritePrivateProfileStringA)
DOZ_OWN_RULE(CopyFileA)

}  // namespace
