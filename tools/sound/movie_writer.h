#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvsound {

// Renders a movie frame by frame (ARGB, width * height) and encodes it with FFmpeg's libraries as
// ".wmv" (ASF with WMV2 video and WMA2 audio); audio(i) gives sample i of a mono track at 44.1 kHz.
// withDuration false: the same streams in a live Matroska container, which names no duration (tests of
// the reader that must find the length itself).
bool WriteWmvMovie(const std::string& path, int width, int height, int fps, int frameCount,
                   const std::function<void(int frame, uint32_t* argb)>& draw,
                   const std::function<float(int64_t sample)>& audio, std::string& error, bool withDuration = true);

struct MovieWorld;

// The default movies under outDir/movie: logos, opening, ending, stratagems, gates and single
// combat, each in both qualities where the game has two, lettered from the world's names.
bool BuildDefaultMovies(const std::string& outDir, const MovieWorld& world, std::string& error);

} // namespace qvsound
