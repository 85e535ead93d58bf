/*
 * Gives the framework one access point to the layers above it, with a built-in fallback. GetUiPort
 * returns the installed port, or a static object with neutral answers when none is set, so callers
 * need no null test. Some fallback answers also write a log line naming the operation, while the
 * frequent ones stay silent.
 */
#include "ui/ui_port.h"

#include <string>

#include "platform/err_log_file.h"
#include "ui/sprite/sprite.h"

namespace {

void LogNoPort(const char* operation)
{
    LogLine((std::string("ui port: ") + operation + " asked with no port installed; the none answer holds\n").c_str());
}

// The answers of a framework with nothing above it: effects allowed, no map, no sound, no pick,
// no help; an overlay goes at once.
class CNoUiPort final : public IUiPort {
public:
    bool AreEffectsSuppressed() override { return false; }
    int32_t GetBattleMapWidth(int) override { return NoPort("GetBattleMapWidth", 0); }
    int32_t GetBattleMapHeight(int) override { return NoPort("GetBattleMapHeight", 0); }
    void GetBattleMapOrigin(int32_t* x, int32_t* y) override
    {
        // Both pointers are written without a test, so the caller must pass two valid addresses.
        LogNoPort("GetBattleMapOrigin");
        *x = 0;
        *y = 0;
    }
    bool IsBattleMapDragging() override { return false; }
    void ForwardBattleMapMouse(const InputMessage&) override { LogNoPort("ForwardBattleMapMouse"); }
    void FadeOutOverlaySprite(CQorvuSprite* sprite) override { UnlinkOverlaySprite(sprite); }
    void PlaySoundById(int) override {}
    bool IsVoicePlaying() override { return false; }
    int RunInGameSettings(ovgl::IMemoryAllocator*) override { return NoPort("RunInGameSettings", 0); }
    // The output value is left untouched, so the caller must look at the 0 result before reading
    // it.
    int GetChosenScreenMode(int32_t*) override { return NoPort("GetChosenScreenMode", 0); }
    void PushDialogId(int) override {}
    void RemoveDialogId(int) override {}
    int GetPickDepth() override { return 0; }
    Rect GetStartupBannerRect(int, const Rect&) override { return NoPort("GetStartupBannerRect", Rect{0, 0, 0, 0}); }
    Rect PickStartupLayoutRect() override { return NoPort("PickStartupLayoutRect", Rect{0, 0, 0, 0}); }
    void OpenHelpDialog(int, CView*, int, ovgl::IMemoryAllocator*) override { LogNoPort("OpenHelpDialog"); }
    CQorvuSurface* TakeOnlinePicture(int, int, Rect*) override
    {
        // The rectangle is not written; it has no meaning when the picture is null.
        return NoPort("TakeOnlinePicture", static_cast<CQorvuSurface*>(nullptr));
    }
    // Silent, since TakeOnlinePicture here hands out nothing that could come back.
    void GiveBackOnlinePicture(int, int) override {}
    bool GetNetUserPlateData(int, NetUserPlateData*) override { return NoPort("GetNetUserPlateData", false); }
    const ListColumnDef* FindListColumn(int, const char*) override
    {
        return NoPort("FindListColumn", static_cast<const ListColumnDef*>(nullptr));
    }
    int SetInfoViewingForce(int) override { return -1; }
    const char* ForceHisakuText(const CForce*, int) override { return NoPort("ForceHisakuText", ""); }
    const char* UnitLeaderFullName(const uint8_t*) override
    {
        return NoPort("UnitLeaderFullName", static_cast<const char*>(nullptr));
    }

private:
    // Logs and passes the value through, so an override stays one expression; T follows the
    // argument, and "" arrives as const char*.
    template <class T> static T NoPort(const char* operation, T value)
    {
        LogNoPort(operation);
        return value;
    }
};

// The calls a framework makes all the time (sounds, the dialog-id stack, the effects switch)
// answer without a line: tests of single widgets run without any port.
CNoUiPort s_none;
IUiPort* s_port = nullptr;

} // namespace

IUiPort& GetUiPort()
{
    // Looked up on each call, so a reference kept across SetUiPort still points to the earlier
    // port.
    return s_port != nullptr ? *s_port : s_none;
}

void SetUiPort(IUiPort* port)
{
    // Only the pointer is kept and nothing here deletes it, so the port must outlive its use; null
    // returns to the fallback.
    s_port = port;
}

void UnlinkOverlaySprite(CQorvuSprite* sprite)
{
    // The reset follows only a removal that reports non-zero; otherwise the sprite's state is not
    // reset.
    if (sprite != nullptr && sprite->RemoveFromManager() != 0) {
        sprite->ResetState();
    }
}
