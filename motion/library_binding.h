// Binding of the two libraries at start.
#pragma once

// Binds the embedded simulator as the motion library (its clock, notifications and waits going
// through the platform) and the dialog library.
void BindEmbeddedLibraries();

struct KtxHost;
// What the motion library gets from the platform: its clock, posts and waits.
const KtxHost* PlatformMotionHost();
