/*
 * Turns the slot table and a save's header into the short texts the save dialog draws, and hands a
 * confirmed comment on to the save. The formatters fill buffers owned by the caller and keep no
 * state, so a button must be formatted again after the table changes.
 */
#include "game/save_slot_texts.h"

#include "game/save_file.h"
#include "platform/text_format.h"

int GetSaveDialogStartPage()
{
    return GetMostRecentSaveSlot() / kSaveSlotsPerPage;
}

int StepSavePage(int page, int direction)
{
    const int next = page + (direction < 0 ? -1 : 1);
    // A step off either end returns the page itself: from page 5, right gives 6, which is refused,
    // so 5 comes back.
    return next < 0 || next >= kSavePageCount ? page : next;
}

void FormatSavePageLabel(char* out, int size, int page)
{
    const int first = page * kSaveSlotsPerPage + 1;
    FormatTextBounded(out, size, "%2d～%2d", first, first + kSaveSlotsPerPage - 1);
}

void FormatSaveSlotButton(SaveSlotButtonTexts* out, int slot)
{
    *out = SaveSlotButtonTexts();
    // Written before the range check, so even a slot outside the table gets its number.
    FormatTextBounded(out->number, int(sizeof(out->number)), "%2u", slot + 1);
    if (slot < 0 || slot >= kSaveSlotCount) {
        return;
    }
    const SaveSlotEntry& entry = GetSaveSlotEntry(slot);
    if (entry.fileName.empty()) {
        return;
    }
    CopySjisText(entry.header.GetRulerName(), out->ruler, int(sizeof(out->ruler)) - 1);
    const ovgl::FileDate& w = entry.written;
    FormatTextBounded(out->written, int(sizeof(out->written)), "%3u/%2u/%2u %02u:%02u", int(w.year), int(w.month),
                      int(w.day), int(w.hour), int(w.minute));
    if (GetMostRecentSaveSlot() == slot) {
        out->latest = "最新";
    }
}

void FormatSavePlayTime(char* out, int size, unsigned seconds)
{
    FormatTextBounded(out, size, "%03d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

void FormatSaveSummaryLine(char* out, int size, const SaveFileHeader& header)
{
    FormatTextBounded(out, size, "%2d   %3d年%2d月   %-16s   %s", header.GetScenarioNumber(), header.GetYear(),
                      header.GetMonthIndex() + 1, header.GetScenarioTitle(), "");
}

const char* GetSaveDifficultyWord(const SaveFileHeader& header)
{
    static const char* const kWords[] = {"初級", "中級", "上級"};
    // The field is a signed 3-bit value taken modulo 3; a damaged negative one still names a word.
    const int field = header.GetDifficulty();
    // A raw 7 becomes -1, and (-1 + 3) % 3 = 2 picks the third word.
    const int difficulty = field >= 4 ? field - 8 : field;
    return kWords[(difficulty % 3 + 3) % 3];
}

int SaveSlotWithComment(int slot, const char* comment)
{
    // Must precede the write, which stores the game block holding the comment.
    SetGameComment(comment);
    return WriteSaveSlot(slot);
}
