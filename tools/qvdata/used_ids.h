#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The ids the program's own sources ask the default data for, found by reading the C++ sources:
// the id argument of each call that takes a message id (MakeMessageRequest, the Make...Message
// helpers, the rule notices, and every function declared with a `messageId` or `questionId`
// parameter, such as GetWorldMessageText), a resource id (the resource-pack calls, the picture
// loaders) or an image-set id (LoadImageSet, ReleaseImageSet). An argument counts when it is a
// constant: a number, a named integer constant or enumerator (of the file, else of the headers it
// includes, else one every file agrees on), an element of a constant array (every element counts),
// a sum or product of those, either branch of a conditional, a call of a function whose every
// return is such a constant, a member given only such constants, a loop's counter over constant
// bounds, or a field of a table of rows. Arguments that depend on run-time values are left out:
// they are listed in `dynamic` so a reader sees what the scan could not follow.
// Pictures are global image indices: the frame pieces of DrawImageFrame (every index from its first
// to its last), the looks of SetButtonStateImages and the rectangles asked of FindImageRect.
enum class IdKind { Message, Resource, ImageSet, Picture };

struct IdUse {
    std::string where; // "world/succession.cpp:459"
    std::string call;  // the called name
};

struct UsedIds {
    std::map<int, std::vector<IdUse>> messages;
    std::map<int, std::vector<IdUse>> resources;
    std::map<int, std::vector<IdUse>> imageSets;
    std::map<int, std::vector<IdUse>> pictures;
    std::vector<IdUse> dynamic;

    std::map<int, std::vector<IdUse>>& Of(IdKind kind);
};

// One source file's text, named by its path relative to the source root.
struct SourceText {
    std::string path;
    std::string text;
};

// Scans the given sources together (constants defined in one file resolve calls in another).
UsedIds ScanUsedIds(const std::vector<SourceText>& sources);

// Reads every .cpp and .h of the program under root (the folders that build the game: not tests,
// benchmarks, tools or build trees) and scans them.
UsedIds ScanProgramSources(const std::string& root);

// The same text with comments, string and character literals blanked (line breaks kept).
std::string BlankCommentsAndLiterals(const std::string& text);

} // namespace qvtool
