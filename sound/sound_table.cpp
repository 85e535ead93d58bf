/*
 * Maps the game's numeric sound ids and track numbers to bank cues and file paths, all from
 * constant tables. Low ids are split into a bank and a cue inside it; higher ids become voice file
 * names built from the run they fall in. Music tracks map to a path, and since several tracks can
 * share one file, a separate start key tells those apart. Nothing is loaded or opened here, and
 * the only state is two static path buffers that later calls overwrite.
 */
#include "sound/sound_table.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBankPaths[kSoundBankCount] = {
    "SND\\BANK\\Common\\000common_2D", "SND\\BANK\\Common\\100happen_2D", "SND\\BANK\\Common\\200event_2D",
    "SND\\BANK\\Common\\300jingle",    "SND\\BANK\\Battle\\400battle_2D", "SND\\BANK\\Battle\\500duel_2D",
    "SND\\BANK\\Battle\\400battle_3D",
};

// Ids by bank: the first id of each bank's run.
constexpr int kBankFirstId[kSoundBankCount + 1] = {0, 13, 28, 103, 111, 125, 128, 168};
// Cue numbers for banks whose cues have gaps, indexed by the id's offset in its bank. Each length
// must equal that bank's run of ids, here 111 - 103 = 8, or a lookup reads past the end.
constexpr int kBank3Cues[] = {0, 1, 2, 4, 5, 6, 7, 8};
constexpr int kBank4Cues[] = {0, 1, 2, 3, 5, 6, 7, 9, 12, 13, 15, 20, 30, 31};
constexpr int kBank6Cues[] = {4,  8,  10, 11, 14, 20, 33, 34, 21, 35, 36, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                              31, 32, 40, 41, 42, 43, 44, 45, 46, 47, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69};
static_assert(sizeof(kBank6Cues) / sizeof(kBank6Cues[0]) == 40);

// A run ends just before the next row's first id, so rows must stay in ascending order. The last
// row has no kind and only closes the run before it.
struct VoiceRange {
    int first;
    bool battle;
    const char* kind;
};

// clang-format off
constexpr VoiceRange kVoiceRanges[] = {
    {168, false, "EV02"}, {190, false, "EV13"}, {285, false, "EV40"}, {329, false, "EV49"},
    {406, false, "EV51"}, {457, false, "EV52"}, {509, false, "EV53"}, {535, false, "EV54"},
    {580, false, "EV55"}, {663, false, "EV80"}, {688, true, "B_BAKU"}, {720, true, "B_DETH"},
    {772, true, "B_KAI"}, {796, true, "B_NIGE"}, {828, true, "B_OK"}, {876, true, "B_OP"},
    {920, true, "B_RPT"}, {926, true, "B_SAI"}, {950, true, "B_SP"}, {1161, true, "B_TUT"},
    {1167, true, "B_WIN"}, {1220, true, "DUEL"}, {1496, false, "S_BK"}, {1510, false, "S_DN"},
    {1518, false, "S_DT"}, {1643, false, "S_EM"}, {1739, false, "S_HS"}, {1860, false, "S_KL"},
    {2000, false, "S_KP"}, {2066, false, "S_MV"}, {2189, false, "S_NG"}, {2262, false, "S_OR"},
    {2396, false, "S_SD"}, {2517, false, "S_SG"}, {2639, false, "S_SH"}, {2760, false, "S_ST"},
    {2878, false, "S_SY"}, {2954, false, "S_TC"}, {3076, false, "S_TK"}, {3200, false, "S_WR"},
    {3273, false, nullptr},
};
// clang-format on

struct BgmRow {
    int track;
    const char* path;
};

// Overwritten by the next voice path request, so a caller that keeps a path must copy the text.
char s_voicePath[96];
char s_bgmPath[64];

} // namespace

const char* GetSoundBankPath(int bank)
{
    return bank >= 0 && bank < kSoundBankCount ? kBankPaths[bank] : nullptr;
}

// On false, neither output is written. Id 106 lies in bank 3 (first id 103), offset 3, which the
// cue table turns into cue 4 because cue 3 is skipped.
bool ResolveBankCueId(int id, int* bank, int* cue)
{
    if (id < 0 || id >= kBankCueCount) {
        return false;
    }
    int b = 0;
    while (id >= kBankFirstId[b + 1]) {
        ++b;
    }
    const int k = id - kBankFirstId[b];
    int c = k;
    switch (b) {
    case 0:
        // Bank 0 numbers its cues from 1, so id 0 is cue 1.
        c = k + 1;
        break;
    case 3:
        c = kBank3Cues[k];
        break;
    case 4:
        c = kBank4Cues[k];
        break;
    case 6:
        c = kBank6Cues[k];
        break;
    default:
        break;
    }
    *bank = b;
    *cue = c;
    return true;
}

// One more than the highest cue number an id can reach in the bank, not the number of ids: bank 4
// has 14 ids but its cues go up to 31, giving 32.
int GetBankCueLimit(int bank)
{
    static const int kLimits[kSoundBankCount] = {14, 15, 75, 9, 32, 3, 70};
    return bank >= 0 && bank < kSoundBankCount ? kLimits[bank] : 0;
}

// Voice files are named by their kind and their row inside the kind's run: the run keeps the ids
// that game code and the voice tables use, and the builder writes a file under each name it fills.
const char* GetVoiceFilePath(int id)
{
    if (id < kBankCueCount || id >= kSoundIdCount) {
        return nullptr;
    }
    int r = 0;
    while (id >= kVoiceRanges[r + 1].first) {
        ++r;
    }
    // Rows in a run count from 1: id 921 in the run from 920 gives SND\VOICE\Battle\B_RPT_002.v4l.
    std::snprintf(s_voicePath, sizeof(s_voicePath), "SND\\VOICE\\%s\\%s_%03d.v4l",
                  kVoiceRanges[r].battle ? "Battle" : "Strategy", kVoiceRanges[r].kind, id - kVoiceRanges[r].first + 1);
    return s_voicePath;
}

int GetSoundVariantCount(int id)
{
    (void)id;
    return 1; // every voice file of the default data stands alone
}

int GetVoiceGroup(int id)
{
    // These six ids are exactly the B_RPT run.
    return id >= 920 && id <= 925 ? 1 : 0;
}

// Tracks 2 to 13 return the shared buffer, valid until the next such call; the others return
// constant strings.
const char* GetBgmTrackPath(int track)
{
    if (track < 0 || track >= kBgmTrackCount) {
        return nullptr;
    }
    if (track == 0 || track == 1 || track == 34) {
        return "SND\\BGM\\Common\\BGM01.zvs";
    }
    if (track >= 2 && track <= 13) {
        std::snprintf(s_bgmPath, sizeof(s_bgmPath), "SND\\BGM\\Strategy\\BGM%02d.zvs", track);
        return s_bgmPath;
    }
    if ((track >= 14 && track <= 21) || track == 35 || track == 38 || track == 39) {
        return "SND\\BGM\\Battle\\QORVU_BATTLE.atslw";
    }
    static const BgmRow kRows[] = {
        {22, "SND\\BGM\\Battle\\BGM22.zvs"},     {23, "SND\\BGM\\Battle\\BGM23.zvs"},
        {24, "SND\\BGM\\Common\\BGM24.zvs"},     {25, "SND\\BGM\\Common\\BGM25.zvs"},
        {26, "SND\\BGM\\Common\\BGM26.zvs"},     {27, "SND\\BGM\\Strategy\\BGM27.atslw"},
        {40, "SND\\BGM\\Strategy\\BGM27.atslw"}, {28, "SND\\BGM\\Common\\BGM28.zvs"},
        {29, "SND\\BGM\\Common\\BGM29.zvs"},     {30, "SND\\BGM\\Strategy\\BGM30.atslw"},
        {41, "SND\\BGM\\Strategy\\BGM30.atslw"}, {31, "SND\\BGM\\Common\\BGM31.zvs"},
        {32, "SND\\BGM\\Strategy\\BGM32.atslw"}, {33, "SND\\BGM\\Strategy\\BGM32.atslw"},
        {36, "SND\\BGM\\Common\\BGM35.zvs"},     {37, "SND\\BGM\\Common\\BGM_J03.zvs"},
    };
    for (const BgmRow& row : kRows) {
        if (row.track == track) {
            return row.path;
        }
    }
    return nullptr;
}

bool IsInteractiveBgmPath(const char* path)
{
    // A null path counts as length 0, and the length test keeps the suffix pointer from starting
    // before the text.
    const size_t n = path != nullptr ? std::strlen(path) : 0;
    return n >= 6 && std::strcmp(path + n - 6, ".atslw") == 0;
}

// Separates tracks that share a file: 27 and 40 both use BGM27.atslw, with keys 0 and 1.
int GetBgmStartKey(int track)
{
    switch (track) {
    case 15:
    case 33:
    case 40:
    case 41:
        return 1;
    case 16:
        return 2;
    case 17:
        return 3;
    case 18:
        return 4;
    case 19:
        return 5;
    case 20:
        return 6;
    case 21:
        return 8;
    case 38:
        return 9;
    case 39:
        return 7;
    default:
        return 0;
    }
}

bool IsBranchingBgmTrack(int track)
{
    // Narrower than the path suffix test: track 35 uses the same .atslw file as 14 to 21 but is
    // not in this set.
    return (track >= 14 && track <= 21) || track == 27 || track == 30 || track == 32 || track == 33 ||
           (track >= 38 && track <= 41);
}
