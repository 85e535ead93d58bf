#pragma once

#include <string>

namespace qvsound {

struct MovieWorld;

// The default sound set under outDir/SND: the seven banks, the music tracks and a set of voices,
// all synthesized here, and the movies lettered from the world's names. false with the error when
// a file cannot be written.
bool BuildDefaultSound(const std::string& outDir, const MovieWorld& movies, std::string& error);

} // namespace qvsound
