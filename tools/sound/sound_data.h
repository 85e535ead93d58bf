#pragma once

#include <string>

namespace qvsound {

// The default sound set under outDir/SND: the seven banks, the music tracks and a set of voices,
// all synthesized here. false with the error when a file cannot be written.
bool BuildDefaultSound(const std::string& outDir, std::string& error);

} // namespace qvsound
