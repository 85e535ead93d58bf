#pragma once

class SaveFileHeader;

// What the save dialog shows of the 30 slots, 6 pages of 5: the texts its slot buttons, page
// buttons and summary panel draw. The dialog's widgets live with the strategy commands' dialogs.
constexpr int kSaveSlotsPerPage = 5;
constexpr int kSavePageCount = 6;

// The page the dialog opens on: the one of the most recent slot (slot 0 without any save).
int GetSaveDialogStartPage();
// The page the left (-1) or right (+1) arrow key moves to; the first and last pages stay.
int StepSavePage(int page, int direction);

// "%2d～%2d": the first and last slot numbers of the page as the player counts them (1～5 ...).
void FormatSavePageLabel(char* out, int size, int page);
// The slot button: "%2u" with slot + 1; for a slot with a file the ruler's name, the file's time
// "%3u/%2u/%2u %02u:%02u" and whether it is the most recent ("最新"). Empty texts otherwise.
struct SaveSlotButtonTexts {
    char number[8] = {};
    char ruler[16] = {};
    char written[32] = {};
    const char* latest = "";
};
void FormatSaveSlotButton(SaveSlotButtonTexts* out, int slot);

// The summary panel of a slot with a file.
void FormatSavePlayTime(char* out, int size, unsigned seconds); // "%03d:%02d:%02d"
// "%2d   %3d年%2d月   %-16s   %s": scenario, year, month, scenario title and an empty text.
void FormatSaveSummaryLine(char* out, int size, const SaveFileHeader& header);
// "初級", "中級" or "上級" from the header's difficulty, clamped.
const char* GetSaveDifficultyWord(const SaveFileHeader& header);
constexpr char kSavePlayTimeLabel[] = "総時間";

// The comment window's confirmation: the comment goes into the game block and the game into the
// slot; 1 when saved (the dialog then plays sound 14, shows message 5017 and closes). A failed
// write shows its own notice and keeps the old file.
int SaveSlotWithComment(int slot, const char* comment);
