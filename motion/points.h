// Point teach-and-playback: the six point buttons and teaching by joystick button 1.
#pragma once

#include "platform/types.h"

void LearnPoint(HWND window);
void ForgetPoint(HWND window);
void ClearPoints(HWND window);
void RewindPoints(HWND window);
void StopPlayback(HWND window);
void RunPlayback(HWND window);
