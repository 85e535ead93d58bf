#include "tools/sound/sound_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "sound/person_voice.h"
#include "sound/sound_table.h"
#include "tools/sound/movie_writer.h"
#include "tools/sound/sound_writers.h"

namespace qvsound {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBankRate = 22050;
constexpr uint32_t kMusicRate = 44100;

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

fs::path Local(const std::string& outDir, const char* systemPath)
{
    std::string p = systemPath;
    for (char& c : p) {
        if (c == '\\') {
            c = '/';
        }
    }
    return fs::path(outDir) / p;
}

// A small generator of our own, so the same sources give the same sounds.
struct Lcg {
    uint32_t state;
    float Next() // [-1, 1]
    {
        state = state * 1664525u + 1013904223u;
        return float(int32_t(state)) / 2147483648.0f;
    }
};

std::vector<int16_t> Mix(std::vector<int16_t> a, const std::vector<int16_t>& b, size_t at = 0)
{
    if (a.size() < at + b.size()) {
        a.resize(at + b.size(), 0);
    }
    for (size_t i = 0; i < b.size(); ++i) {
        const int v = a[at + i] + b[i];
        a[at + i] = int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
    }
    return a;
}

std::vector<int16_t> Noise(uint32_t ms, float amplitude, float decay, uint32_t seed)
{
    Lcg g{seed};
    const size_t n = size_t(kBankRate) * ms / 1000;
    std::vector<int16_t> out(n);
    float low = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        low = low * 0.7f + g.Next() * 0.3f; // softened: a thud more than a hiss
        out[i] = int16_t(32767.0f * amplitude * low * std::exp(-decay * float(i) / kBankRate));
    }
    return out;
}

float NoteHz(int semitone)
{
    return 440.0f * std::exp2(float(semitone) / 12.0f);
}

// The cue of bank b, number n: each bank has its own character, each number its own pitch.
std::vector<int16_t> MakeCue(int bank, int n)
{
    switch (bank) {
    case 0: // interface clicks and chimes
        return Mix(SynthTone(kBankRate, NoteHz(3 + n), 90, 0.35f, 30.0f),
                   SynthTone(kBankRate, NoteHz(15 + n), 60, 0.15f, 40.0f));
    case 1: // news: two-note chimes, up for good, down for bad
        return Mix(SynthTone(kBankRate, NoteHz(n), 220, 0.3f, 8.0f),
                   SynthTone(kBankRate, NoteHz(n + (n % 2 ? -5 : 7)), 260, 0.3f, 8.0f), kBankRate / 8);
    case 2: // event effects: a tone over a soft noise
        return Mix(SynthTone(kBankRate, NoteHz(-12 + n % 24), 300, 0.25f, 6.0f), Noise(300, 0.3f, 10.0f, 100u + n));
    case 3: { // jingles: a short rising phrase
        std::vector<int16_t> out;
        for (int k = 0; k < 4; ++k) {
            out = Mix(out, SynthTone(kBankRate, NoteHz(n + k * 4), 260, 0.3f, 3.0f), size_t(k) * kBankRate / 4);
        }
        return out;
    }
    case 4: // battle: drums and clashes
        return Mix(Noise(250, 0.6f, 14.0f, 400u + n), SynthTone(kBankRate, NoteHz(-30 + n % 12), 200, 0.4f, 12.0f));
    case 5: // duel: metal on metal
        return Mix(SynthTone(kBankRate, 1180.0f + 37.0f * n, 400, 0.3f, 9.0f),
                   SynthTone(kBankRate, 1731.0f + 53.0f * n, 400, 0.2f, 11.0f));
    default: // positional: marching, shouts, fire
        return Mix(Noise(400, 0.5f, 4.0f, 600u + n), SynthTone(kBankRate, NoteHz(-24 + n % 18), 400, 0.2f, 4.0f));
    }
}

bool BuildBanks(const std::string& outDir, std::string& error)
{
    std::set<int> used[kSoundBankCount];
    for (int id = 0; id < kBankCueCount; ++id) {
        int bank = 0, cue = 0;
        ResolveBankCueId(id, &bank, &cue);
        used[bank].insert(cue);
    }
    for (int bank = 0; bank < kSoundBankCount; ++bank) {
        std::vector<BankSoundSpec> sounds(size_t(GetBankCueLimit(bank)));
        for (int cue : used[bank]) {
            BankSoundSpec& s = sounds[size_t(cue)];
            s.present = true;
            s.priority = bank == 3 ? 80 : 50;
            s.fadeOut = 120;
            s.instanceLimit = bank == 0 ? 2 : 0;
            s.minDistance = 40.0f;
            s.maxDistance = 80.0f;
            BankLayerSpec layer;
            layer.rate = kBankRate;
            layer.pcm = MakeCue(bank, cue);
            layer.adpcm = bank == 3 || bank == 2; // the longer sounds are kept small
            layer.samplesPerBlock = 505;
            if (bank == kPositionalBank && cue >= 60) {
                layer.loop = true; // ambience loops until its channel is stopped
            }
            s.layers.push_back(layer);
        }
        std::vector<uint8_t> header, data;
        BuildBank(sounds, 0, header, data);
        const std::string base = GetSoundBankPath(bank);
        if (!WriteBytes(Local(outDir, (base + ".whd").c_str()), header, error) ||
            !WriteBytes(Local(outDir, (base + ".wbd").c_str()), data, error)) {
            return false;
        }
    }
    return true;
}

// A short piece: a bass, a melody and a pad, one beat at a time, seeded by the track; the first
// four beats are an intro (no pad), which the loops skip.
std::vector<int16_t> MakeMusicPcm(int seed, int beats)
{
    const uint32_t beat = kMusicRate / 2; // 120 beats a minute
    const size_t frames = size_t(beat) * size_t(beats);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    static const int kScale[] = {0, 2, 3, 5, 7, 8, 10, 12};
    Lcg g{uint32_t(seed) * 7919u + 17u};
    const int root = -24 + seed % 7;
    for (int b = 0; b < beats; ++b) {
        const int degree = int((g.Next() + 1.0f) * 3.99f);
        const float melody = NoteHz(root + 24 + kScale[degree]);
        const float bass = NoteHz(root + (b / 4 % 2 ? 5 : 0));
        for (uint32_t i = 0; i < beat; ++i) {
            const size_t at = size_t(b) * beat + i;
            const float t = float(i) / kMusicRate;
            const float env = std::exp(-3.0f * t) * std::min(1.0f, float(i) / 200.0f);
            const float m = 0.22f * env * std::sin(2.0f * float(M_PI) * melody * t);
            const float bs = 0.18f * std::sin(2.0f * float(M_PI) * bass * float(at) / kMusicRate);
            const float pad = b < 4 ? 0.0f : 0.06f * std::sin(2.0f * float(M_PI) * melody * 0.5f * t);
            left[at] += m * 0.8f + bs + pad;
            right[at] += m * 1.2f + bs + pad;
        }
    }
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = int16_t(std::lround(std::clamp(left[i], -1.0f, 1.0f) * 32000.0f));
        pcm[2 * i + 1] = int16_t(std::lround(std::clamp(right[i], -1.0f, 1.0f) * 32000.0f));
    }
    return pcm;
}

std::vector<uint8_t> MakeMusic(int seed, bool loops)
{
    const std::vector<uint8_t> ogg = EncodeVorbis(MakeMusicPcm(seed, 16), 2, kMusicRate, {"TITLE=qorvu"});
    return BuildZvs(ogg, uint32_t(kMusicRate / 2) * 4, !loops);
}

// The battle piece: one phrase of eight beats per branch key 0..9, each returning to a hub that
// leads to the phrase of the key in force, so a key set by the battle takes over at the next
// phrase. Node 0 enters at the hub.
std::vector<uint8_t> MakeBattleProgram()
{
    constexpr int kKeys = 10;
    constexpr int kBeats = 8;
    std::vector<AtspSegmentSpec> segments;
    for (int k = 0; k < kKeys; ++k) {
        AtspSegmentSpec seg;
        seg.ogg = EncodeVorbis(MakeMusicPcm(100 + k, kBeats), 2, kMusicRate, {"TITLE=qorvu battle"});
        seg.length = kBeats * 500;
        segments.push_back(std::move(seg));
    }
    const uint16_t branch = uint16_t(kKeys); // no segment: a branch node
    std::vector<AtspNode> nodes;
    nodes.push_back({0, branch, 1, -1});        // 0: the entry
    nodes.push_back({0, branch, 2, 2 + kKeys}); // 1: the hub, key 0 goes straight on
    for (int k = 0; k < kKeys; ++k) {           // 2..11: the phrases
        nodes.push_back({uint16_t(k), uint16_t(k), 1, -1});
    }
    for (int k = 1; k < kKeys; ++k) { // 12..20: the hub's branches for keys 1..9
        nodes.push_back({uint16_t(k), branch, 2 + k, k + 1 < kKeys ? 2 + kKeys + k : -1});
    }
    return BuildAtsp(nodes, segments, 2000);
}

// A strategy piece of two moods (keys 0 and 1), each looping after its intro beats; a change of key
// cross-fades inside a window of positions, the way back waits for a bar line.
std::vector<uint8_t> MakeMoodList(int seed)
{
    std::vector<AtslEntrySpec> entries(2);
    for (int i = 0; i < 2; ++i) {
        AtslEntrySpec& e = entries[size_t(i)];
        const int beats = 16;
        const uint32_t loopStart = uint32_t(kMusicRate / 2) * 4;
        const uint32_t total = uint32_t(kMusicRate / 2) * uint32_t(beats);
        e.key = i;
        e.ogg = EncodeVorbis(MakeMusicPcm(seed * 2 + i, beats), 2, kMusicRate,
                             {"TITLE=qorvu", "LOOP=" + std::to_string(loopStart)});
        e.rate = kMusicRate;
        e.loopStart = loopStart;
        e.loopLength = total - loopStart;
        AtslTransitionSpec t;
        t.target = 1 - i;
        AtslRule r;
        if (i == 0) {
            r.flags = kAtRuleWindow | kAtRuleFadeMode2 | 0x1 | 0x10; // fades on curves 2 and 2
            r.a = 0;
            r.b = total * 1000 / kMusicRate;
            r.d = 1500;
            r.e = 1500;
        } else {
            r.flags = 0; // a sync rule at the end of the first looped bar
            r.b = 4000;
            r.d = 800;
        }
        t.rules.push_back(r);
        e.transitions.push_back(t);
    }
    return BuildAtsl(entries, 1000);
}

bool BuildMusic(const std::string& outDir, std::string& error)
{
    std::set<std::string> done;
    for (int track = 0; track < kBgmTrackCount; ++track) {
        const char* path = GetBgmTrackPath(track);
        if (path == nullptr || !done.insert(path).second) {
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!IsInteractiveBgmPath(path)) {
            bytes = MakeMusic(track, true);
        } else if (std::string(path).find("QORVU_BATTLE") != std::string::npos) {
            bytes = MakeBattleProgram();
        } else {
            bytes = MakeMoodList(track);
        }
        if (!WriteBytes(Local(outDir, path), bytes, error)) {
            return false;
        }
    }
    return true;
}

// A spoken line's stand-in: a voiced buzz through two moving formants, so it reads as a voice.
// The narrator speaks lower and longer than any officer.
std::vector<int16_t> MakeVoice(int id, bool narrator = false)
{
    const uint32_t rate = kBankRate;
    const size_t n = narrator ? rate * 6 / 5 : rate * 7 / 10;
    std::vector<int16_t> out(n);
    const float pitch = narrator ? 82.0f : 110.0f + float(id % 9) * 12.0f;
    float y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / rate;
        const float phase = std::fmod(t * pitch * (1.0f + 0.08f * std::sin(t * 5.0f)), 1.0f);
        const float src = phase < 0.1f ? 1.0f : -0.1f;
        const float f1 = 500.0f + 300.0f * std::sin(t * 7.0f + float(id)), f2 = 1500.0f + 500.0f * std::cos(t * 5.0f);
        const float r = 0.97f;
        const float c1 = 2.0f * r * std::cos(2.0f * float(M_PI) * f1 / rate);
        const float c2 = 2.0f * r * std::cos(2.0f * float(M_PI) * f2 / rate);
        const float a = src + c1 * y1 - r * r * y2;
        y2 = y1;
        y1 = a;
        const float b = src + c2 * z1 - r * r * z2;
        z2 = z1;
        z1 = b;
        const float env = std::sin(float(M_PI) * float(i) / float(n));
        out[i] = int16_t(std::clamp((a * 0.02f + b * 0.015f) * env, -1.0f, 1.0f) * 30000.0f);
    }
    return out;
}

bool BuildVoices(const std::string& outDir, std::string& error)
{
    // Every voice-file id of the sound table has its file: 24 voices are synthesized and each id
    // takes one of them, so the voice tables and event scripts always find their lines.
    constexpr int kVoices = 24;
    std::vector<std::vector<uint8_t>> voices;
    for (int v = 0; v < kVoices; ++v) {
        voices.push_back(BuildVoiceContainer(BuildZvs(EncodeVorbis(MakeVoice(v), 1, kBankRate, {}), 0, true)));
    }
    for (int id = kBankCueCount; id < kSoundIdCount; ++id) {
        if (!WriteBytes(Local(outDir, GetVoiceFilePath(id)), voices[size_t(id % kVoices)], error)) {
            return false;
        }
    }
    for (int s = kFirstNarratorSituation; s <= kLastNarratorSituation; ++s) {
        const auto line = BuildVoiceContainer(BuildZvs(EncodeVorbis(MakeVoice(s, true), 1, kBankRate, {}), 0, true));
        if (!WriteBytes(Local(outDir, GetVoiceFilePath(GetNarratorVoiceId(s))), line, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool BuildDefaultSound(const std::string& outDir, const MovieWorld& movies, std::string& error)
{
    return BuildBanks(outDir, error) && BuildMusic(outDir, error) && BuildVoices(outDir, error) &&
           BuildDefaultMovies(outDir, movies, error);
}

} // namespace qvsound
