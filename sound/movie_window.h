#pragma once

#include <cstdint>
#include <memory>

#include "ui/sprite/image_sprite.h"
#include "ui/view/window.h"

class CMoviePlayer;
class CQorvuScreenEffect;

namespace ovgl {
class IMemoryAllocator;
}

struct MovieWindowSetup {
    ovgl::IMemoryAllocator* allocator = nullptr;
    uint32_t priority = 0x10000000; // of its sprites
};

// A completed click: a mouse button pressed and then released; a button already held when the
// watch starts does not count.
class CMovieClickWatch {
public:
    CMovieClickWatch();
    bool Consume();

private:
    bool m_held;
    bool m_pressed = false;
};

// A window that plays a movie over the game, modally: over a frozen copy of the screen it opens,
// runs its play loop and closes. Its pictures are sprites of that layer, above the darkening.
class CMovieWindow : public CWindow {
public:
    ~CMovieWindow() override;
    virtual void Setup(const MovieWindowSetup& setup);
    // false when there is no screen to show it on.
    virtual bool PlayModal();
    virtual void PlayLoop() = 0;

    CImageSprite* GetMovieSprite() const { return m_movieSprite.get(); }
    bool IsDarkening() const { return m_effect != nullptr; }

protected:
    // The top layer's screen effect towards level over 1000 ms under the window; waits for it.
    void BeginDarkening(int level);
    // A nested effect only counts down; the last one fades back, and the window waits for it.
    void EndDarkening();
    // The window becomes the modal one; Restore gives the role back to the one before it.
    void BecomeModal();
    void RestoreModal();
    // A sprite of the window at (x, y) with an own surface of w x h, above the darkening; null
    // when it cannot be made.
    std::unique_ptr<CImageSprite> MakeSprite(int x, int y, int w, int h, bool font);
    // Plays params on the movie sprite until the movie ends, a click ends it (when skippable) or
    // it has not passed 500 ms after 3 s. false when the file is missing.
    bool PlayMovie(CMoviePlayer& player, bool skippable, CMovieClickWatch& clicks);
    uint32_t GetSpritePriority() const { return m_spritePriority + 2; }

    ovgl::IMemoryAllocator* m_allocator = nullptr;
    uint32_t m_spritePriority = 0x10000000;
    CQorvuScreenEffect* m_effect = nullptr;
    std::unique_ptr<CImageSprite> m_movieSprite;
    CView* m_previousModal = nullptr;
};

// The opening, the ending and the logos: the screen darkens fully, then the movie plays in a
// 16:9 rectangle fitted into the window.
class CMovieFullScreenWindow : public CMovieWindow {
public:
    void SetMovie(int index, bool skippable)
    {
        m_movieIndex = index;
        m_skippable = skippable;
    }
    void Open() override;
    void PlayLoop() override;
    void Close() override;
    bool HasPlayed() const { return m_played; }

private:
    int m_movieIndex = 0;
    bool m_skippable = true;
    bool m_played = false;
};

// The rectangle of a 16:9 picture fitted into w x h: full height and centred across when wider,
// else full width and centred down.
Rect FitMovieRect(int w, int h);

// Runs a full-screen movie window; false when movies are off, there is no screen or the movie did
// not play.
bool PlayFullScreenMovie(int index, bool skippable);
