// Names of the program's and its libraries' own window messages, for traces. The platform names
// its own messages (WM_COMMAND, ...); a message defined elsewhere, such as a library's
// notification, is named by whoever defines it, and a message nobody named is traced as a number.
#pragma once

#include <span>

#include "platform/types.h"

// How a trace writes the message's parameters.
enum class MessageParameters {
    Numbers,     // both as hexadecimal numbers
    CodeAndText  // wParam a signed 32-bit code, lParam the address of a terminated text
};

struct MessageName {
    UINT message;
    const char* name;  // must outlive every use
    MessageParameters parameters;
};

// Names each message; naming one again replaces its name.
void NameMessages(std::span<const MessageName> names);

// The name given to `message`; nullptr if none.
const MessageName* FindMessageName(UINT message);
