#pragma once

#include <cstdint>
#include <vector>

#include "ovgl/system.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "ui/tests/scripted_ui_port.h"

// What the game played, read from the real sound manager over the default data set (`make data`
// first). The framework's own sounds reach the manager through the ui port's double, as the game's
// port sends them; the bank cues are read back from the six effect channels in the order they were
// played, so a step read must play six cues at most. Nothing updates the device in a test, so the
// effect pool lets go of no cue: fourteen plays at most between two Clears.
class CHeardSounds {
public:
    explicit CHeardSounds(const char* dataFolder) : m_ui(ScriptedUi())
    {
        if (ovgl::GetSystem() == nullptr) {
            // Never destroyed: the banks open through the engine's files, which live in it.
            ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig);
        }
        SetSoundDataFolder(dataFolder);
        Clear();
        m_ui.onSound = [](int id) { ::PlaySoundById(id); };
    }
    ~CHeardSounds()
    {
        m_ui.onSound = nullptr; // the double stays installed or not, as the test left it
        ShutdownSoundManager();
        SetSoundDataFolder(nullptr);
    }
    CHeardSounds(const CHeardSounds&) = delete;
    CHeardSounds& operator=(const CHeardSounds&) = delete;

    // A fresh manager: every channel silent and empty.
    void Clear()
    {
        ShutdownSoundManager();
        m_ready = InitSoundManager() != nullptr;
    }
    bool IsReady() const { return m_ready && GetSoundManager() != nullptr; }
    // The bank cues played since the start or the last Clear, oldest first.
    std::vector<int> Cues() const
    {
        std::vector<int> cues;
        const CSoundManager* manager = GetSoundManager();
        if (manager == nullptr) {
            return cues;
        }
        for (int k = 0; k < kSeChannels; ++k) {
            const int id = manager->GetChannelSoundId((manager->GetSeCursor() + k) % kSeChannels);
            if (id >= 0) {
                cues.push_back(id);
            }
        }
        return cues;
    }
    // Whether any of the 66 channels was given the sound since the start or the last Clear.
    static bool WasPlayed(int id)
    {
        const CSoundManager* manager = GetSoundManager();
        for (int channel = 0; manager != nullptr && channel < kSoundChannelCount; ++channel) {
            if (manager->GetChannelSoundId(channel) == id) {
                return true;
            }
        }
        return false;
    }

    // Whether an effect channel given the cue still sounds it (nothing renders the mix in a test, so
    // a cue sounds until it is stopped).
    static bool IsSounding(int id)
    {
        CSoundManager* manager = GetSoundManager();
        for (int channel = 0; manager != nullptr && channel < kSeChannels; ++channel) {
            if (manager->GetChannelSoundId(channel) == id && manager->IsChannelPlaying(channel)) {
                return true;
            }
        }
        return false;
    }

private:
    static constexpr int kSeChannels = 6;
    alignas(64) static inline uint8_t s_systemBlock[96u << 20];
    CScriptedUiPort& m_ui;
    bool m_ready = false;
};
