#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/sound/movie_canvas.h"

namespace qvsound {

// What the movies letter from the default data: the font, the game's title and the names of its
// fictional world.
struct MovieWorld {
    std::string fontPath;
    std::u32string title = U"クォルヴ戦記";
    std::u32string subtitle = U"―天下の章―";
    std::vector<std::u32string> kingdoms;       // by id
    std::vector<std::u32string> stratagemNames; // by id (0..19)
    std::vector<std::u32string> stratagemLines; // the same stratagems' one-line descriptions
};

// The movies drawn here, by the game's movie index: 0 company logo, 1 series logo, 2 opening,
// 3 ending, 4..6 the stratagem movies, 7 and 8 the gate movies.
constexpr int kFirstStoryMovie = 0, kLastStoryMovie = 8;
constexpr int kFirstStratagemMovie = 4, kLastStratagemMovie = 6;

// One stratagem's part of a stratagem movie, as its player seeks it.
struct StratagemSegment {
    int stratagem;
    int64_t start, end;
};
// The common part's end and the segments in order (empty for a movie that has none).
int64_t GetStratagemCommonEnd(int movieIndex);
std::vector<StratagemSegment> GetStratagemSegments(int movieIndex);
// The stratagem whose segment shows at ms, -1 in the common part or outside the segments.
int GetStratagemShownAt(int movieIndex, int64_t ms);

int64_t GetStoryMovieLengthMs(int movieIndex);

// One movie at one picture size: frames at any moment and its whole sound track.
class CStoryMovie {
public:
    CStoryMovie(int movieIndex, const MovieWorld& world, int width, int height);
    int64_t GetLengthMs() const { return GetStoryMovieLengthMs(m_index); }
    void DrawFrame(int64_t ms, uint32_t* argb);
    // Mono samples at the given rate, as long as the movie.
    std::vector<float> MakeSound(int rate) const;

private:
    const Lettering& Text(const std::u32string& text, float cellHeights, bool narrow = false);
    std::u32string StratagemName(int id) const;
    std::u32string StratagemLine(int id) const;

    void DrawCompanyLogo(Canvas& c, float s);
    void DrawSeriesLogo(Canvas& c, float s);
    void DrawOpening(Canvas& c, float s);
    void DrawEnding(Canvas& c, float s);
    void DrawStratagemMovie(Canvas& c, int64_t ms);
    void DrawCouncil(Canvas& c, int style, float s, float length);
    void DrawStratagemSegment(Canvas& c, int stratagem, float t, float seconds, int style);
    void DrawLandMap(Canvas& c, float reveal); // reveal 0..1: how many realms are up

    int m_index;
    const MovieWorld& m_world;
    int m_width, m_height;
    std::map<std::pair<std::u32string, int>, Lettering> m_text;
};

} // namespace qvsound
