#pragma once

// The title pictures of the start-up pages' title plates: titles 0 to 53 are pictures 1005 + title
// of image set 84, titles 54 to 96 pictures 1271 + title of image set 90. The data builder letters
// them; the pages draw them into the title plate's text rectangle.
namespace startup_title {

constexpr int kLoad = 38;
constexpr int kSettings = 39;
constexpr int kScenario = 54;
constexpr int kForce = 55;
constexpr int kConfirmation = 57; // also the title screen's, whose plates stay hidden
constexpr int kNewOfficerPlacement = 58;
constexpr int kNewForce = 60; // the new-force page and its colour chooser
constexpr int kNewOfficerMenu = 66;
constexpr int kNewOfficerEdit = 67;
constexpr int kFaceEdit = 68;
constexpr int kBirthYearEdit = 80;
constexpr int kMobileTieIn = 85;
constexpr int kOfficerMenu = 88;
constexpr int kOptionMenu = 89;
constexpr int kFaceEditMenu = 90;
constexpr int kAchievements = 91;
constexpr int kDictionary = 92;
constexpr int kSiblingTieIn = 94;
constexpr int kBookTieIn = 96;

constexpr int kLowSet = 84, kHighSet = 90;
constexpr int kFirstHigh = 54, kLast = 96; // the last picture of set 90 is 1367
constexpr int kLowFirstPicture = 1005, kHighPictureBase = 1271;
// Where a title picture stands on the 360 x 88 plate.
constexpr int kTextX = 40, kTextY = 20, kTextW = 280, kTextH = 48;

// -1 for a title that has no picture.
constexpr int ImageSetOf(int title)
{
    return title < 0 || title > kLast ? -1 : title < kFirstHigh ? kLowSet : kHighSet;
}
constexpr int PictureOf(int title)
{
    return title < 0 || title > kLast ? -1 : title < kFirstHigh ? kLowFirstPicture + title : kHighPictureBase + title;
}

} // namespace startup_title
