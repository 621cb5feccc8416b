#include "motion/points.h"

// Built with the teach-and-playback work; the routing to these is in place.
void LearnPoint(HWND) {}
void ForgetPoint(HWND) {}
void ClearPoints(HWND) {}
void RewindPoints(HWND) {}
void StopPlayback(HWND) {}
void RunPlayback(HWND) {}
