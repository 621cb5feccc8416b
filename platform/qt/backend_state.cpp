// Qt backend: its state in one place, and the way back to a fresh backend.
#include <QWidget>

#include "platform/qt/qt_backend.h"

namespace dozqt {

BackendState& Backend() {
    static BackendState state;
    return state;
}

void ResetBackend() {
    BackendState& state = Backend();
    // Top-level windows first: each takes its children with it.
    std::vector<HWND> roots;
    for (const auto& [value, window] : state.windows) {
        if (FindWindow(window->parent) == nullptr) roots.push_back(window->handle);
    }
    for (HWND root : roots) {
        QPointer<QWidget> widget = WidgetOf(root);
        ForgetWindowTree(root);
        delete widget.data();
    }
    state.windows.clear();
    state.classes.clear();
    state.nextAtom = BackendState{}.nextAtom;
    state.menus.clear();
    state.contexts.clear();
    state.objects.clear();
    state.bitmaps.clear();
    state.regions.clear();
    state.placeholderBitmap = 0;
    state.fonts.clear();
    state.windowFont = 0;
    for (std::uintptr_t& handle : state.stockBrushes) handle = 0;
    state.modulePath.clear();
}

}  // namespace dozqt
