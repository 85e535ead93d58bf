#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/image/image_bank.h"

class CQorvuSurface;

// The online mode's store of the user-plate part pictures: six image banks (resources 390-395), decoded
// on first use into one surface array per bank. One exists at a time, while the scene loop runs.
constexpr int kOnlineImageBankCount = 6;
struct OnlineImageBankDesc {
    int32_t resourceId;
    uint32_t firstId;
    uint32_t lastId;
    int32_t kind;
};
const OnlineImageBankDesc* GetOnlineImageBankTable();
// The global id of number n of a picture kind (0..5); a kind outside 1..5 adds nothing.
int OnlineImageIdForKind(int number, int kind);
// The picture that stands for itself instead of coming from the bank resource.
constexpr uint32_t kOnlineMadePictureId = 260;
constexpr int kOnlineMadePictureResource = 509;

namespace ofb {
class onlineFramebuffer {
public:
    onlineFramebuffer();
    virtual ~onlineFramebuffer();
    onlineFramebuffer(const onlineFramebuffer&) = delete;
    onlineFramebuffer& operator=(const onlineFramebuffer&) = delete;

    // The surface array of the bank holding id, the picture's surface index and rectangle (left, top,
    // right, bottom); kImageOk, or kImageFailed with a null array.
    virtual int32_t GetImage(uint32_t id, CQorvuSurface** surfaces, int32_t* index, FaceRect* rect,
                             ovgl::IMemoryAllocator* allocator);
    virtual void Release(uint32_t id);

    ImageBank& GetBank(int n) { return *m_banks[n]; }
    int LoadBankHeader(int n, const OnlineImageBankDesc& desc);
    void UnloadBanks();

protected:
    ImageBank* m_banks[kOnlineImageBankCount] = {};
};
} // namespace ofb

class COnlineFrameBuffer : public ofb::onlineFramebuffer {
public:
    virtual int32_t GetImageFromArena(uint32_t id, CQorvuSurface** surfaces, int32_t* index, FaceRect* rect);
    virtual void ReleaseByKind(int number, int kind);
};

// Made from the online memory arena; null when it cannot be made or a bank set is loaded already.
COnlineFrameBuffer* CreateOnlineFrameBuffer();
void DestroyOnlineFrameBuffer();
COnlineFrameBuffer* GetOnlineFrameBuffer();
int32_t GetOnlineImageByKind(COnlineFrameBuffer* buffer, FaceRect* rect, int number, int kind, CQorvuSurface** surfaces,
                             int32_t* index);
// The user plates' picture hooks: a picture by its number and category (the kind) and its rectangle.
CQorvuSurface* TakeOnlinePicture(int pictureId, int category, Rect* rect);
void GiveBackOnlinePicture(int pictureId, int category);
