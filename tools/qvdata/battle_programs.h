#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The battle AI's three function sets (resources 35, 36, 37) from data/battle/programs/.
constexpr int kBattleProgramResources[3] = {35, 36, 37};

// One set's source: `n: expression` for expression numbers 0-84, an expression being a number or
// `(name operand ...)` over the operator and built-in names, continued on the next lines while a
// parenthesis is open; `#` starts a comment. Numbers not given are empty expressions. Gives the
// resource's words; false with a message naming the file and line.
bool CompileBattleProgram(const std::string& text, const std::string& fileName, std::vector<uint32_t>& words,
                          std::string& error);

bool MakeBattleProgramResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                                std::string& error);

} // namespace qvtool
