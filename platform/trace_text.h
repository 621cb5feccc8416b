// How traces write texts, shared by the headless backend and the motion library's tracer so that
// both halves of one trace read alike.
#pragma once

#include <string>

namespace trace_text {

// The text in double quotes with C escapes (\n, \t, \r, \", \\, \xHH for other control and
// non-ASCII bytes); NULL for a null pointer.
std::string Quote(const char* text);

// A real with four decimals ("%.4f").
std::string Real(double value);

}  // namespace trace_text
