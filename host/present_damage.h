#pragma once

#include <cstdint>
#include <vector>

#include "host/window.h"

namespace host {

// The last frame shown in a window, kept so that a present sends only what changed: the window
// system's update of a whole 1080p screen costs more than the game's frame.
class PresentDamage {
public:
    static constexpr int kBandRows = 16;

    // The parts of rects whose pixels differ from what the window shows, in window coordinates:
    // bands of kBandRows rows narrowed to their changed columns, neighbouring bands merged. What
    // is found is taken into the kept frame. Nothing when nothing changed; all of rects the
    // first time or after Forget.
    void Diff(const PixelSource& source, int windowWidth, int windowHeight, const PresentRect* rects, int count,
              std::vector<PresentRect>& changed);
    // The window's pixels are no longer known (it was resized, exposed or its surface replaced).
    void Forget() { m_valid = false; }

private:
    void Take(const PixelSource& source, const PresentRect& r);

    std::vector<uint32_t> m_shown;
    int m_width = 0;
    int m_height = 0;
    bool m_valid = false;
};

} // namespace host
