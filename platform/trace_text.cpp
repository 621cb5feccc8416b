/*
 * Formats text and reals for trace lines. Quote wraps a string in double quotes and escapes it
 * byte by byte, and a null pointer becomes the bare word NULL. Real prints a double with four
 * decimals.
 */
#include "platform/trace_text.h"

#include <cstdio>

namespace trace_text {

std::string Quote(const char* text) {
    if (text == nullptr) return "NULL";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // The byte is widened as unsigned so that bytes from 0x80 up compare as 128 to 255 and go
        // to the \xHH branch rather than counting as negative; for example the byte 0xE9 comes out
        // as \xE9.
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // The longest escape, such as \xFF, is four characters plus the terminator, so
                    // eight bytes leave room.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Real(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    return buf;
}

}  // namespace trace_text
