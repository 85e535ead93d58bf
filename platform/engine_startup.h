#pragma once

#include <cstddef>
#include <cstdint>

class IShellDisplay;

// The engine and the long-lived managers, as start-up brings them up in order. app/ installs an
// implementation that reaches each subsystem; every step defaults to success so that the start-up
// order and its error codes hold while subsystems are still missing.

// The system object's configuration words (its block: ovgl::kSystemBlockSize).
constexpr uint32_t kSystemConfig[7] = {0x60007, 19, 0, 1, 0, 0, 0};

class IEngineStartup {
public:
    virtual ~IEngineStartup() = default;
    // The system object over the static block (CreateSystem); false: "ERROR 0001".
    virtual bool CreateSystem() { return true; }
    // After the system exists: idle callback returning 0, no accelerators.
    virtual void OnSystemCreated() {}
    virtual IShellDisplay* CreateDisplayManager(const char* deviceName, int width, int height) = 0;
    virtual void WriteEnvironmentLog() {}
    virtual void CreateMemoryArenas() {}
    // Also points the container readers' table allocator at an arena. false: "ERROR 4002".
    virtual bool CreateResourcePackManager() { return true; }
    virtual bool CreateImageSetCache() { return true; } // false: "ERROR 4003"
    virtual void InitDecodeSurfaces() {}
    virtual void CreateLoadingView() {}
    virtual void CreateSoundManager() {} // only when sound is enabled
    virtual void CreateResourcePreloadTable() {}
    virtual void BuildMessageWindow() {}
    virtual void CreateMessageManager() {}
    virtual void CreateFaceCache() {}
    virtual void InitEventInterface() {}
    virtual void ApplyPenServiceProperty() {}
    virtual void CreateOnlineClient() {}
    // The seventeen managers in their order; true when the ten that start-up tests all exist.
    virtual bool CreateLongLivedManagers() { return true; } // false: "ERROR 4004"
    virtual void UpdateLoadingView() {}
    virtual void ShowLoadingScreen() {}
    virtual bool StartEffectAnimePools() { return true; } // false: "ERROR 4005"
    virtual void HideLoadingScreen() {}
    virtual void SetTerrainScreenSize(int, int) {}
    virtual void SetUpMainScreenBase() {}
    virtual void PreloadStartResources() {}
    virtual void RunGame() {}
};

void SetEngineStartup(IEngineStartup* startup);
IEngineStartup* GetEngineStartup();
