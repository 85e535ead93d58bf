#include "battle/sim/map/map_looks.h"

namespace {

// Makes no sprite, so every other operation only ever sees null.
class CNoMapLooks final : public IMapLooks {
public:
    CQorvuSprite* PictureSprite(int) override { return nullptr; }
    CQorvuSprite* MakeSprite(ovgl::IMemoryAllocator*) override { return nullptr; }
    void FreeSprite(CQorvuSprite*, ovgl::IMemoryAllocator*) override {}
    void SetVisible(CQorvuSprite*, bool) override {}
    bool IsVisible(const CQorvuSprite*) override { return false; }
    void Link(CQorvuSprite*) override {}
    void Unlink(CQorvuSprite*) override {}
    bool IsLinked(const CQorvuSprite*) override { return false; }
    void Reset(CQorvuSprite*) override {}
    void SetPicture(CQorvuSprite*, CQorvuSurface*, uint32_t, int32_t) override {}
    CQorvuSurface* GetPicture(const CQorvuSprite*) override { return nullptr; }
    void SetSourceRect(CQorvuSprite*, const Rect&) override {}
    void SetTint(CQorvuSprite*, uint32_t) override {}
    void SetDepthWrite(CQorvuSprite*) override {}
    void Place(CQorvuSprite*, const Rect&) override {}
    void Move(CQorvuSprite*, int32_t, int32_t) override {}
};

CNoMapLooks s_none;
IMapLooks* s_looks = nullptr;

} // namespace

IMapLooks& GetMapLooks()
{
    return s_looks != nullptr ? *s_looks : s_none;
}

void SetMapLooks(IMapLooks* looks)
{
    // Only the pointer is kept and nothing is deleted here, so the looks must stay alive until
    // another pointer or null is set.
    s_looks = looks;
}
