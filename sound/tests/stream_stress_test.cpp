// Streams started, changed and stopped in quick succession while the threads the game runs beside
// them (the window's device update, the music engine's passes, the cores, buffer threads and
// spoolers) go on. Run in the sanitizer trees, where a thread that outlives what it touches is
// reported; here they must end with every stream stopped and every thread joined.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "host/headless/headless.h"
#include "host/thread.h"
#include "ovgl/system.h"
#include "sound/engine/at_stream_player.h"
#include "sound/engine/sound_stream_file.h"
#include "sound/engine/sound_thread.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/library/ovsl_stream_set.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

constexpr uint32_t kRate = 48000;

std::vector<uint8_t> Tone(double hz, uint32_t ms, bool loops)
{
    return qvsound::BuildZvs(qvsound::EncodeVorbis(soundtest::Sine(kRate, hz, ms, 0.4), 1, kRate, {}, 0.5f), 0, !loops);
}

// Runs f on a thread of its own and gives it `seconds` to return: a join that never comes fails
// the test instead of hanging the run (the hung thread is left to the process's end).
template <typename F> bool ReturnsWithin(int seconds, F f)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([f, done]() mutable {
        f();
        done->store(true);
    }).detach();
    for (int waited = 0; waited < seconds * 100 && !done->load(); ++waited) {
        host::Sleep(10);
    }
    return done->load();
}

// The window thread's update: the device every 10 ms of its clock, the mix rendered after it.
class UpdateThread {
public:
    UpdateThread(OvslDevice& device, uint32_t mask, bool render) : m_device(device)
    {
        m_thread = std::thread([this, mask, render] {
            std::vector<int16_t> frames(size_t(host::audio::kMixRate / 100) * 2);
            uint32_t now = 10000;
            while (!m_quit.load()) {
                m_device.Update(mask, now);
                if (render) {
                    host::audio::RenderMix(frames.data(), int(frames.size() / 2));
                } else {
                    m_device.WaitStreamCommands(500);
                }
                now += 10;
                host::Sleep(1);
            }
        });
    }
    ~UpdateThread() { Stop(); }
    void Stop()
    {
        m_quit = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    OvslDevice& m_device;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

class StreamStressTest : public ::testing::Test {
protected:
    soundtest::EngineSystem m_system; // threads and heaps as the game has them
    void SetUp() override { ASSERT_EQ(m_device.Open(), kOvslOk) << "the loopback device"; }
    void TearDown() override { m_device.Close(); }
    OvslDevice m_device;
};

TEST_F(StreamStressTest, PlayersStartAndStopInQuickSuccessionWhileTwoThreadsUpdateThem)
{
    const std::vector<uint8_t> shortTone = Tone(440.0, 120, false), longTone = Tone(660.0, 900, true);
    const int buffersBefore = host::audio::GetBufferCount();
    std::vector<std::unique_ptr<OvslStreamPlayer>> players(4);
    for (auto& p : players) {
        p = std::make_unique<OvslStreamPlayer>();
        ASSERT_EQ(p->Create(&m_device), kOvslOk);
    }
    // The window's update of everything, and the music engine's of the last two slots.
    UpdateThread window(m_device, 0, true);
    UpdateThread engine(m_device, (0x100u << players[2]->GetSlot()) | (0x100u << players[3]->GetSlot()), false);
    std::mt19937 random(74);
    for (int i = 0; i < 1500; ++i) {
        std::unique_ptr<OvslStreamPlayer>& p = players[random() % players.size()];
        OvslStreamPlayParams params;
        switch (random() % 9) {
        case 0:
        case 1:
            params.loopCount = random() % 2 == 0 ? -1 : 0;
            params.fadeInMs = random() % 2 == 0 ? 0 : 40;
            params.flags = random() % 4 == 0 ? kStreamStartPaused : 0;
            EXPECT_EQ(p->Play(random() % 2 == 0 ? shortTone : longTone, 0, params), kOvslOk);
            break;
        case 2:
            p->Stop(0);
            break;
        case 3:
            p->Stop(random() % 60);
            break;
        case 4:
            p->SetVolume(float(random() % 100) / 100.0f, random() % 50);
            break;
        case 5:
            p->Pause(random() % 2 == 0 ? 0 : 30);
            break;
        case 6:
            p->Resume(random() % 2 == 0 ? 0 : 30);
            break;
        case 7: {
            OvslStreamStatus status;
            p->GetStatus(&status, true);
            break;
        }
        default: {
            // A player freed and a new one made in its slot while the updates run on.
            const bool engineSlot = p.get() == players[2].get() || p.get() == players[3].get();
            if (!engineSlot) {
                p.reset();
                p = std::make_unique<OvslStreamPlayer>();
                ASSERT_EQ(p->Create(&m_device), kOvslOk);
            }
            break;
        }
        }
        if (random() % 4 == 0) {
            host::Sleep(random() % 3);
        }
    }
    for (auto& p : players) {
        p->Stop(0);
    }
    window.Stop();
    engine.Stop();
    m_device.Update(0, 0xF0000000u);
    ASSERT_TRUE(m_device.WaitStreamCommands(5000));
    for (auto& p : players) {
        EXPECT_EQ(p->GetStatus() & kStreamStarted, 0u);
        p.reset(); // with its threads joined
    }
    EXPECT_EQ(host::audio::GetBufferCount(), buffersBefore) << "every stream deleted the buffers it made";
}

TEST_F(StreamStressTest, APlayerFreedWithItsStreamMidBufferTakesItsThreadsAlong)
{
    const std::vector<uint8_t> longTone = Tone(550.0, 900, true);
    const int buffersBefore = host::audio::GetBufferCount();
    UpdateThread window(m_device, 0, true);
    for (int i = 0; i < 200; ++i) {
        auto player = std::make_unique<OvslStreamPlayer>();
        ASSERT_EQ(player->Create(&m_device), kOvslOk);
        OvslStreamPlayParams params;
        params.loopCount = -1;
        ASSERT_EQ(player->Play(longTone, 0, params), kOvslOk);
        // Freed at every stage of the play: waiting, opening, decoding, sounding.
        host::Sleep(uint32_t(i % 25));
        if (i % 3 == 0) {
            player->Play(longTone, 0, params); // a second play on the way
        }
        player.reset();
    }
    EXPECT_EQ(host::audio::GetBufferCount(), buffersBefore);
}

// The voices: four channels of one set, started over each other by channel masks.
TEST_F(StreamStressTest, VoiceChannelsRestartOverEachOtherWhileTheUpdateRuns)
{
    const std::vector<uint8_t> line = Tone(880.0, 200, false);
    OvslStreamSetParams params;
    params.channels = 4;
    std::vector<std::max_align_t> block(OvslStreamSet::GetSize(params) / sizeof(std::max_align_t) + 1);
    OvslStreamSet* set = new (block.data()) OvslStreamSet();
    ASSERT_EQ(set->Create(&m_device, params, block.size() * sizeof(std::max_align_t)), kOvslOk);
    UpdateThread window(m_device, 0, true);
    std::mt19937 random(7);
    for (int i = 0; i < 800; ++i) {
        OvslStreamChannelParams play;
        uint32_t handle = 0;
        if (random() % 3 != 0) {
            set->Play(1u << (random() % 4), line, 0, play, false, &handle);
        } else {
            set->StopChannels(0, random() % 2 == 0 ? 0 : 30);
        }
        if (random() % 3 == 0) {
            host::Sleep(1);
        }
    }
    set->~OvslStreamSet(); // stops the four at once, with the update still running
    window.Stop();
}

// The music player's own threads (its passes and the engine's) over a plain piece and a program.
TEST_F(StreamStressTest, TheMusicPlayerChangesPiecesAndIsFreedWhileItsThreadsRun)
{
    struct Piece : ovgl::CSoundStreamFile {
        std::vector<uint8_t> bytes;
    };
    Piece plain;
    plain.bytes = Tone(330.0, 600, true);
    ASSERT_EQ(plain.OpenMemory(plain.bytes.data(), plain.bytes.size()), kOvslOk);
    UpdateThread window(m_device, 0, true);
    std::mt19937 random(17);
    for (int round = 0; round < 40; ++round) {
        ovgl::ATStreamPlayerParams params;
        params.device = &m_device;
        params.tracks = 4;
        ovgl::CSoundATStreamPlayer* player = ovgl::CSoundATStreamPlayer::Create(params);
        ASSERT_NE(player, nullptr);
        for (int i = 0; i < 20; ++i) {
            OvslStreamPlayParams play;
            play.flags = kStreamUseVolume;
            switch (random() % 6) {
            case 0:
            case 1:
                player->Start(play, 0, &plain, 0);
                break;
            case 2:
                player->Stop(random() % 2 == 0 ? 0 : 40);
                break;
            case 3:
                player->SetVolume(random() % 30, float(random() % 100) / 100.0f);
                break;
            case 4:
                player->Pause(0);
                break;
            default:
                player->Resume(0);
                break;
            }
            host::Sleep(random() % 8);
        }
        // Freed with a command just given: its thread may be in the pass that takes it.
        player->SetVolume(0, 0.5f);
        EXPECT_TRUE(ReturnsWithin(10, [player] { player->Release(); })) << "round " << round;
    }
    EXPECT_EQ(plain.GetRefCount(), 0);
}

// A thread of the system's factory whose creator lets go at once, before or after the end.
TEST_F(StreamStressTest, SoundThreadsStartAndJoinFromSeveralThreadsAtOnce)
{
    ASSERT_NE(ovgl::GetSystem(), nullptr);
    std::atomic<int> ran{0};
    auto body = [&ran] {
        for (int i = 0; i < 150; ++i) {
            ovgl::CSoundThread thread;
            ASSERT_TRUE(thread.Start(
                [](void* arg) -> uint32_t {
                    static_cast<std::atomic<int>*>(arg)->fetch_add(1);
                    return 0;
                },
                &ran, i % 7, "StressThread"));
            if (i % 2 == 0) {
                host::Sleep(0);
            }
            thread.Join();
        }
    };
    std::vector<std::thread> starters;
    for (int t = 0; t < 4; ++t) {
        starters.emplace_back(body);
    }
    for (std::thread& t : starters) {
        t.join();
    }
    EXPECT_EQ(ran.load(), 4 * 150);
}

} // namespace

// The game's own sound calls over the default data set (build/data): the month's music change
// while the last piece is mid-buffer, interactive pieces, voices over them, the manager shut down
// with everything running and made again.
TEST_F(StreamStressTest, TheManagerChangesMusicUnderVoicesAndShutsDownWithStreamsRunning)
{
    m_device.Close(); // the manager opens the device itself
    SetSoundDataFolder(QV_DATA_DIR);
    ShutdownSoundManager();
    const int tracks[] = {0, 2, 3, 7, 15, 17, 33, 50};
    const int lines[] = {200, 201, 920, 1496, 1497, 1498};
    std::mt19937 random(1274);
    int musicHeard = 0, linesHeard = 0;
    for (int round = 0; round < 6; ++round) {
        ASSERT_NE(InitSoundManager(), nullptr);
        for (int i = 0; i < 80; ++i) {
            switch (random() % 8) {
            case 0:
            case 1:
                PlayBgm(tracks[random() % std::size(tracks)]);
                break;
            case 2:
            case 3:
                PlaySoundById(lines[random() % std::size(lines)]);
                break;
            case 4:
                StopVoiceChannels(random() % 2 == 0 ? 0 : 200);
                break;
            case 5:
                random() % 2 == 0 ? PauseBgm() : ResumeBgm();
                break;
            case 6:
                SetBgmBranchKey(int(random() % 6));
                break;
            default:
                SetBgmVolume(int(random() % 101), int(random() % 500));
                break;
            }
            UpdateSound();
            musicHeard += GetSoundManager()->IsBgmPlaying() ? 1 : 0;
            linesHeard += IsVoicePlaying() ? 1 : 0;
            host::headless::AdvanceClock(5 + random() % 40);
            host::Sleep(random() % 12);
        }
        ShutdownSoundManager(); // mid-piece, mid-fade, mid-line
    }
    SetSoundDataFolder(nullptr);
    EXPECT_GT(musicHeard, 100);
    EXPECT_GT(linesHeard, 50);
}
