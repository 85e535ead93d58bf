#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvsound {
struct MovieWorld;
}

namespace qvtool {

struct WorldSources;

struct BuildOptions {
    std::string fontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    std::string builderPath; // the builder's own file, part of the up-to-date test
    bool force = false;      // build even when the stamp says the output is up to date
};

enum class BuildResult { Built, UpToDate, Failed };

// Builds the default data set from the sources into `outDir`. The set is made in a folder beside
// the output and moved into place only when complete, so a failed build leaves the old set as it was.
BuildResult BuildDataSet(const std::string& sourceDir, const std::string& outDir, const BuildOptions& options,
                         std::string& error);

// Fails, naming them, when a resource the build made is empty or a picture could not be written
// (the pictures' refusals are taken, so the next check starts clean).
bool CheckMadeResources(const std::map<int, std::vector<uint8_t>>& stored,
                        const std::map<int, std::vector<uint8_t>>& compressed, std::string& error);

// What the movies letter: the font and the world's kingdom and stratagem names.
qvsound::MovieWorld MakeMovieWorld(const WorldSources& world, const std::string& fontPath);

// Writes bytes to a file, making its folder first.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace qvtool
