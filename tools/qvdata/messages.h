#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/qvdata/source_table.h"

namespace qvtool {

struct WorldSources;

constexpr int kBiographyMessageBase = 15'000; // persons 0-799

// Compiles every data/messages/*.msg (UTF-8 message sources, in name order) and a biography for
// each person 0-799 of the person table into the message files, keyed by file name
// ("QVUMSG03.QVU"). A message id given twice, or a source that does not compile, is refused with
// its file and line.
bool MakeMessageFiles(const std::string& sourceDir, const WorldSources& world,
                      std::map<std::string, std::vector<uint8_t>>& files, SourceError& error);

// The biography source text of one person (Shift-JIS, message source syntax).
std::string MakeBiographySource(const WorldSources& world, const SourceRow& person);

} // namespace qvtool
