#pragma once

class CObject;

constexpr int kWorldNoticeObjects = 16;
constexpr int kWorldNoticeNumbers = 9;

// A player notice as a world rule asks for it: the message, its objects in order (each kind fills
// its own slots), its numbers and at most one text.
struct WorldNotice {
    int messageId = -1;
    CObject* objects[kWorldNoticeObjects] = {};
    int objectCount = 0;
    int numbers[kWorldNoticeNumbers] = {};
    int numberCount = 0;
    const char* text = nullptr;
    // The person who speaks it (his face beside the text); -1 for a plain notice.
    int speaker = -1;
};
