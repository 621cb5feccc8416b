// A table that forwards every operation to another table and writes one line per call:
// `KtxSetVelocity(1, 1, 84394.0232) = 0`. How texts and reals read is the sink's, so that the
// motion library's lines read like the rest of the trace they go into.
#pragma once

#include <string>

#include "lib/ketrix/api/ketrix.h"

struct KtxTraceSink {
    void* context;
    void (*line)(void* context, const std::string& text);
    // How a window handed to KtxErrorNotify is named in the trace.
    std::string (*windowName)(void* context, void* window);
    // How a text is quoted (NULL included) and a real is written. Both must be given.
    std::string (*quote)(const char* text) = nullptr;
    std::string (*real)(double value) = nullptr;
};

// Returns a table that traces calls into `inner`. Only one traced table exists at a time; a new
// call replaces the previous inner table and sink.
const KtxApi* KtxTraced(const KtxApi* inner, const KtxTraceSink& sink);
