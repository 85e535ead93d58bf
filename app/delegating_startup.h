/*
 * Wraps one start-up object in another: each virtual call goes on to the wrapped object, and its
 * result comes back unchanged, so a false from a creation step reaches the caller as it was given.
 * A subclass alters just the steps it overrides. Calls the wrapped object makes on itself don't
 * pass through the wrapper.
 */
#pragma once

#include "platform/engine_startup.h"

// The game's own start-up with only the game replaced: every step goes to the game's start-up, and
// the programs that check a screen under the real engine override RunGame.
class CDelegatingStartup : public IEngineStartup {
public:
    // The pointer is kept without a null test and is not deleted here, so the wrapped object must
    // exist and outlive this one. Fetch it before registering the wrapper: a wrapper given itself
    // would forward to itself without end.
    explicit CDelegatingStartup(IEngineStartup* game) : m_game(game) {}
    bool CreateSystem() override { return m_game->CreateSystem(); }
    void OnSystemCreated() override { m_game->OnSystemCreated(); }
    IShellDisplay* CreateDisplayManager(const char* deviceName, int width, int height) override
    {
        return m_game->CreateDisplayManager(deviceName, width, height);
    }
    void WriteEnvironmentLog() override { m_game->WriteEnvironmentLog(); }
    void CreateMemoryArenas() override { m_game->CreateMemoryArenas(); }
    bool CreateResourcePackManager() override { return m_game->CreateResourcePackManager(); }
    bool CreateImageSetCache() override { return m_game->CreateImageSetCache(); }
    void InitDecodeSurfaces() override { m_game->InitDecodeSurfaces(); }
    void CreateLoadingView() override { m_game->CreateLoadingView(); }
    void CreateSoundManager() override { m_game->CreateSoundManager(); }
    void CreateResourcePreloadTable() override { m_game->CreateResourcePreloadTable(); }
    void BuildMessageWindow() override { m_game->BuildMessageWindow(); }
    void CreateMessageManager() override { m_game->CreateMessageManager(); }
    void CreateFaceCache() override { m_game->CreateFaceCache(); }
    void InitEventInterface() override { m_game->InitEventInterface(); }
    void ApplyPenServiceProperty() override { m_game->ApplyPenServiceProperty(); }
    void CreateOnlineClient() override { m_game->CreateOnlineClient(); }
    bool CreateLongLivedManagers() override { return m_game->CreateLongLivedManagers(); }
    void UpdateLoadingView() override { m_game->UpdateLoadingView(); }
    void ShowLoadingScreen() override { m_game->ShowLoadingScreen(); }
    bool StartEffectAnimePools() override { return m_game->StartEffectAnimePools(); }
    void HideLoadingScreen() override { m_game->HideLoadingScreen(); }
    void SetTerrainScreenSize(int w, int h) override { m_game->SetTerrainScreenSize(w, h); }
    void SetUpMainScreenBase() override { m_game->SetUpMainScreenBase(); }
    void PreloadStartResources() override { m_game->PreloadStartResources(); }
    // An override replaces the whole game run. To play the real game inside it, keep a separate
    // copy of the pointer, since m_game is private; CClickedRoadStartup does so with m_real.
    void RunGame() override { m_game->RunGame(); }

private:
    IEngineStartup* m_game;
};
