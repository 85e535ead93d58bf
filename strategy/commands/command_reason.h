#pragma once

constexpr int kCommandReasonBytes = 129; // at most 128 bytes and the terminating zero

// Why a command was unavailable when it was last checked; the main screen narrates it on the
// command's disabled button.
struct CommandReasonText {
    char text[kCommandReasonBytes] = {};
};

// Copies at most 128 bytes and terminates. A cut never splits a two-byte character: its lead
// byte is dropped with it.
void SetCommandReason(const char* text, CommandReasonText* reason);
