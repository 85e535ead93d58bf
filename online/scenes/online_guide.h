#pragma once

class CQorvuSprite;
class CPerson;

// The guides spoken over the dimmed screen with a picture faded in beside the speaker, and the
// online scenes' guides that are shown once.

constexpr int kOnlineGuideTopics = 9;
constexpr int kOnlineGuideSpeaker = 194;
constexpr int kOnlineGuidePictureFirst = 1313;

// Takes a linked sprite off its manager and resets it; the storage stays the caller's.
void DestroyOverlaySprite(CQorvuSprite* sprite);
// Guide picture 0 or 1 beside the speaker, fading in over 500 ms; a shown picture fades out first
// and any other index only does that.
void ShowOverlayPicture(CQorvuSprite* sprite, int index);
// A linked sprite fades out over 500 ms and comes back unlinked with the neutral drawing state.
void FadeOutOverlaySprite(CQorvuSprite* sprite);
// The end of a guide: the message window ends, the picture fades out, the dim is counted down.
void EndModalOverlay(CQorvuSprite* sprite);
void ShowGuideLineWithPicture(CQorvuSprite* sprite, const CPerson* person, int index, const char* text);
void ShowGuideLine(CQorvuSprite* sprite, const CPerson* person, const char* text);
// Index 0 or 1 with the picture, any other without.
void ShowOnlineGuideLine(CQorvuSprite* sprite, int index, const CPerson* person, const char* text);

// The rows of a topic (0..8): first and last row, and each row's message, picture and kind.
struct OnlineGuideRow {
    int messageId;
    int picture;
    int kind; // 0 the message, 1 with the own user's short name as its string 0
};
int GetOnlineGuideRows(int topic, const OnlineGuideRow** first);
// The topic's lines once: nothing when its flag is set; else spoken, flagged and saved.
void ShowOnlineGuideOnce(int topic);
