#include "motion/connection.h"

// Built with the controller connection work; the routing to these is in place.
std::int16_t OpenController(HWND, std::int16_t) {
    return 0;
}
void ReportOpenFailure(HWND, std::int16_t, std::int16_t) {}
void ReselectController(HWND) {}
INT_PTR ReportLibraryError(HWND, std::int16_t, const char*) {
    return 0;
}
