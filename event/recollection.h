#pragma once

#include <cstdint>

// The recollection at the game's end: up to eight milestones of the player's reign, chosen from
// the world's recollection records and shown oldest first.
constexpr int kRecollectionEntries = 8;
constexpr int kRecollectionMusic = 33;
constexpr int kRecollectionFirstMessage = 5081; // + the kind's category

bool IsRecollectionEligible(int record);
bool IsRecollectionSuperseded(int record);
// -1 when the record's kind is missing or not in use.
int ScoreRecollection(int record);
// The shown list, oldest first; -1 past the count. The count.
int ChooseRecollections(int* out8);
// The year a record's time stands for.
int GetRecollectionYear(int record);
// Chooses and shows the entries; fewer than two show nothing.
void PlayRecollection();

class CEventSceneLayers;
class CQorvuScreenEffect;

// The recollection's own screen: a new sprite layer over a frozen copy of the game as it stood,
// darkened once the show begins. Closing ends the dim and takes the layer away again. Without a
// display (or with no room for another layer) the show plays over the game, and the dim still ends.
class CKaisouScreen {
public:
    CKaisouScreen();
    ~CKaisouScreen();
    CKaisouScreen(const CKaisouScreen&) = delete;
    CKaisouScreen& operator=(const CKaisouScreen&) = delete;

    // The frozen game dims behind everything drawn above priority.
    void BeginDim(uint32_t priority);
    bool IsLayered() const { return m_layered; }

private:
    bool m_layered = false;
    CQorvuScreenEffect* m_dim = nullptr;
};

// The timeline of the recollection: entry i starts at 2 + 6 i seconds (the last at 46), each
// putting its city on the map, its text, portrait and picture on screen and taking them off again;
// the show ends at 65 seconds. Driven once per frame.
class CKaisouCallback {
public:
    static constexpr int kSteps =
        7; // text shown, text ended, portrait shown, portrait effect, hidden, map set, marker removed

    // layers null: texts only.
    CKaisouCallback(const int* ids8, CEventSceneLayers* layers);
    void OnRegister();
    void OnUnregister();
    void OnFrame();
    bool IsDone() const { return m_done; }
    uint32_t GetElapsed() const { return m_elapsed; }
    int GetCount() const { return m_count; }

private:
    void RunEntry(int i, int start, bool last, int s);

    int m_ids[kRecollectionEntries];
    int m_count = 0;
    CEventSceneLayers* m_layers;
    bool m_flags[kSteps][kRecollectionEntries] = {};
    bool m_started = false, m_closing = false, m_done = false;
    uint32_t m_elapsed = 0, m_lastFrame = 0;
    bool m_firstFrame = true;
};
