// Binding of the two libraries the program ships with.
#pragma once

// Binds a fresh embedded simulator as the motion library (its clock, notifications and waits
// going through the platform) and the dialog library.
void BindEmbeddedLibraries();
