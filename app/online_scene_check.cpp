// online_scene_check: a by-hand look at the online card scenes, not part of the game. It starts the
// engine as the game does on the real host backend, fills the online records with a fictional
// user (action points, fame, cards, items) as the service would, and runs one scene in the online
// driver's frame until it is left (its back or decide button, or a right click) or killed.
//
// Run it from the build folder, which holds the default data, under Xvfb:
//   Xvfb :48 -screen 0 1280x800x24 &
//   export HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
//   export QORVU_DOCUMENTS=$(mktemp -d)
//   cd build && DISPLAY=:48 ./online_scene_check matchmenu &
//   sleep 8; DISPLAY=:48 import -window root /tmp/shot.png
// Scenes: home, rival (another user's profile), matchmenu, fame, getcard, collection, record, matching,
// download, compose (a reinforcement preview over a level), fusion, picker (deck edit's card picker),
// deck (deck edit's six slots), ranking (a page of twenty ranks around the player), customize (the
// user plate's parts), guide (customize with its one-time guide), login (the log-in form), notice
// (the notice of a service that cannot be reached, code 12029), afterbattle (a user match's result
// side by side), history (a past match's result), connect (the connecting picture alone, 6 s).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "online/scenes/net_certify_dialog.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_change_brave.h"
#include "online/scenes/online_collection_view.h"
#include "online/scenes/online_compose_view.h"
#include "online/scenes/online_connect_anime.h"
#include "online/scenes/online_customize_view.h"
#include "online/scenes/online_deck_edit.h"
#include "online/scenes/online_detail_record_view.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_get_card.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_match_menu.h"
#include "online/scenes/online_matching_anime.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_user_view.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/patch_dialog_view.h"
#include "online/scenes/qorvu_net.h"
#include "platform/engine_startup.h"
#include "platform/frame_step.h"
#include "platform/startup.h"
#include "ui/image/image_set_cache.h"

namespace {

std::string s_scene;
constexpr int kDriverPlateSet = 83;

const char* const kSurnames[] = {"荒木", "霧島", "黒川", "白峰", "朝霧", "鷹野", "風間", "氷室", "桐生", "水瀬"};
const char* const kGivenNames[] = {"凛太郎", "千早", "隼人", "玄斎", "灯", "宗介", "八雲", "静馬", "楓", "蒼真"};

void Put(std::vector<uint8_t>& r, size_t at, const char* text, size_t room)
{
    const size_t n = std::min(std::strlen(text), room);
    std::memcpy(r.data() + at, text, n);
}

// A user plate: name, parts, fame, rank and record.
std::vector<uint8_t> MakePlate(const char* name, int32_t fame, int32_t rank)
{
    std::vector<uint8_t> p(264, 0);
    Put(p, 0, name, 20);
    host::WriteLE16(p.data() + 134, 3);
    host::WriteLE16(p.data() + 136, 70);
    host::WriteLE16(p.data() + 138, 12);
    host::WriteLE32(p.data() + 140, uint32_t(fame));
    host::WriteLE32(p.data() + 144, uint32_t(rank));
    host::WriteLE32(p.data() + 148, 58);
    host::WriteLE32(p.data() + 152, 34);
    host::WriteLE32(p.data() + 156, 24);
    return p;
}

void FillOnlineRecords()
{
    std::vector<uint8_t> user = MakePlate("蒼天の軍師", 4620, 128);
    host::WriteLE32(user.data() + 160, 77);
    host::WriteLE16(user.data() + 164, 41);
    host::WriteLE16(user.data() + 166, 100);
    host::WriteLE16(user.data() + kNetUserActionPoints, 42);
    host::WriteLE16(user.data() + kNetUserMaxActionPoints, 60);
    const int32_t deck[kHomeDeckSlots] = {3, 12, 25, 40, 7, -1};
    for (int i = 0; i < kHomeDeckSlots; ++i) {
        host::WriteLE32(user.data() + kNetUserDeck + 4 * i, uint32_t(deck[i]));
    }
    CopyOnlineWorldRecord(OnlineWorldRecord::kUser, user.data());
    std::vector<uint8_t> rival = MakePlate("北辺の猛将", 5120, 97);
    host::WriteLE32(rival.data() + 160, 91);
    host::WriteLE16(rival.data() + 164, 63);
    host::WriteLE16(rival.data() + 166, 100);
    const int32_t rivalDeck[kHomeDeckSlots] = {30, 34, 38, 42, 46, 50};
    for (int i = 0; i < kHomeDeckSlots; ++i) {
        host::WriteLE32(rival.data() + kNetUserDeck + 4 * i, uint32_t(rivalDeck[i]));
    }
    CopyOnlineWorldRecord(OnlineWorldRecord::kUser2, rival.data());
    std::vector<uint8_t> config(184, 0);
    host::WriteLE32(config.data(), 30);
    host::WriteLE32(config.data() + 4, 10);
    // Experience a material gives: row the base's rarity, column the material's.
    const int32_t expTable[16] = {10, 20, 40, 80, 15, 30, 60, 120, 20, 40, 80, 160, 25, 50, 100, 200};
    for (int i = 0; i < 16; ++i) {
        host::WriteLE32(config.data() + 4 * (3 + i), uint32_t(expTable[i]));
    }
    host::WriteLE32(config.data() + 4 * 19, 250);
    host::WriteLE32(config.data() + 4 * 20, 50);
    const uint32_t levels[8] = {100, 300, 600, 1000, 1500, 2100, 2800, 3600};
    for (int i = 0; i < 8; ++i) {
        host::WriteLE32(config.data() + 4 * (21 + i), levels[i]);
    }
    CopyOnlineWorldRecord(OnlineWorldRecord::kConfig, config.data());
    constexpr int kMasters = 60;
    std::vector<uint8_t> masters(size_t(kMasters) * 79, 0);
    for (int i = 0; i < kMasters; ++i) {
        std::vector<uint8_t> r(79, 0);
        host::WriteLE32(r.data(), uint32_t(i));
        host::WriteLE16(r.data() + 4, uint16_t(i));
        Put(r, 8, kSurnames[i % 10], 4);
        Put(r, 13, kGivenNames[(i / 10 + i) % 10], 9);
        host::WriteLE16(r.data() + 61, uint16_t(2000 + 100 * (i % 20)));
        const uint8_t stats[6] = {uint8_t(1 + i % 5),         uint8_t(50 + i % 40), uint8_t(45 + (i * 7) % 50),
                                  uint8_t(40 + (i * 3) % 55), uint8_t(i % 3),       uint8_t(i % 20)};
        std::memcpy(r.data() + 63, stats, 6);
        std::memset(r.data() + 69, 0xFF, 5);
        r[75] = uint8_t(i % 4);
        std::memcpy(masters.data() + 79 * size_t(i), r.data(), 79);
    }
    LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, masters.data(), kMasters);
    const int obtained[] = {0, 1, 2, 4, 5, 7, 9, 10, 12, 13, 17, 20, 23, 31, 40};
    std::vector<uint8_t> got(std::size(obtained) * 8, 0);
    for (size_t k = 0; k < std::size(obtained); ++k) {
        host::WriteLE16(got.data() + 8 * k + 4, uint16_t(obtained[k]));
    }
    LoadOnlineWorldTable(OnlineWorldTable::kUserCardGet, got.data(), int(std::size(obtained)));
    // Items 8, 9, 11 and 12 draw a card; their pictures are the online medals.
    const char* const itemNames[4] = {"銅の招き札", "銀の招き札", "記念の招き札", "金の招き札"};
    const char* const itemTexts[4] = {"武将カードを一枚引きます。よく見かける武将が多く出ます。",
                                      "武将カードを一枚引きます。腕の立つ武将が出やすくなります。",
                                      "記念の対戦で贈られた札です。特別な武将カードを一枚引きます。",
                                      "武将カードを一枚引きます。名高い武将が出ることもあります。"};
    std::vector<uint8_t> items(13 * 152, 0);
    for (int i = 0; i < 13; ++i) {
        uint8_t* r = items.data() + 152 * i;
        host::WriteLE32(r, uint32_t(500 + i));
        const int k = i == 8 ? 0 : i == 9 ? 1 : i == 11 ? 2 : i == 12 ? 3 : -1;
        if (k >= 0) {
            std::memcpy(r + 4, itemNames[k], std::min<size_t>(std::strlen(itemNames[k]), 16));
            std::memcpy(r + 21, itemTexts[k], std::min<size_t>(std::strlen(itemTexts[k]), 120));
            host::WriteLE16(r + 142, uint16_t(100 * (k + 1)));
            host::WriteLE16(r + 146, uint16_t(k == 3 ? 0 : 2 - k));
        }
    }
    LoadOnlineWorldTable(OnlineWorldTable::kItemMaster, items.data(), 13);
    // Twelve owned cards: key words 7000 + k and 8000 + k, masters 3 k, experience rising.
    constexpr int kOwned = 12;
    std::vector<uint8_t> owned(size_t(kOwned) * 24, 0);
    for (int k = 0; k < kOwned; ++k) {
        uint8_t* r = owned.data() + 24 * k;
        host::WriteLE32(r, uint32_t(7000 + k));
        host::WriteLE32(r + 4, uint32_t(8000 + k));
        host::WriteLE32(r + 8, uint32_t(k));
        host::WriteLE32(r + 12, uint32_t(k == 0 ? 150 : 40 * k));
        r[16] = uint8_t(3 * k);
        r[18] = 8;
    }
    LoadOnlineWorldTable(OnlineWorldTable::kUserCard, owned.data(), kOwned);
    std::vector<uint8_t> compose(16, 0);
    host::WriteLE32(compose.data() + 4, uint32_t(-1));
    host::WriteLE32(compose.data() + 8, 0u | 3u << 16);
    host::WriteLE32(compose.data() + 12, 59);
    LoadOnlineWorldTable(OnlineWorldTable::kComposeMaster, compose.data(), 1);
    OnlineUserStore* store = GetQorvuNet().Store();
    if (store != nullptr) {
        uint8_t* menu = store->matchMenu;
        host::WriteLE16(menu, 42);
        host::WriteLE16(menu + 2, 60);
        std::strcpy(reinterpret_cast<char*>(menu + 4),
                    "本日の対戦所は賑わっています。\n"
                    "ユーザー対戦では、勝てば名声と新しい武将カードが得られます。\n"
                    "練習対戦は行動力を使いません。部隊の組み合わせを試してみましょう。");
        host::WriteLE16(menu + 517, 41);
        const std::vector<uint8_t> rival = MakePlate("北辺の猛将", 5120, 97);
        std::memcpy(store->matchResult, rival.data(), 160);
        host::WriteLE32(store->matchResult + 380, 3);
        host::WriteLE32(store->matchResult + 392, 4620 + 150);
        host::WriteLE32(store->matchResult + 396, 4620 - 60);
        host::WriteLE32(store->matchResult + 400, 5120 + 40);
        host::WriteLE32(store->matchResult + 404, 5120 - 140);
        for (int i = 0; i < 6; ++i) {
            host::WriteLE16(store->matchResult + 408 + 2 * i, uint16_t(i * 3));
            host::WriteLE16(store->matchResult + 448 + 2 * i, uint16_t(30 + i * 4));
        }
    }
}

// The one-time guides as seen (they wait for a click).
void SeeAllGuides()
{
    for (int topic = 0; topic < kOnlineGuideTopics; ++topic) {
        GetGameOptions().SetDeckEditFlag(topic);
    }
}

// The album over the records filled here, not the service's.
class CCheckCollection : public COnlineSceneCollectionView {
public:
    int LoadObtainedCards() override { return 1; }
};

// The record of the user filled here, not the service's.
class CCheckRecord : public COnlineSceneDetailRecordView {
public:
    int LoadUserDetail(int32_t) override
    {
        OnlineUserStore* store = GetQorvuNet().Store();
        const std::vector<uint8_t> plate = MakePlate("蒼天の軍師", 4620, 128);
        std::memcpy(store->userDetail, plate.data(), 160);
        host::WriteLE16(store->userDetail + 164, 41);
        host::WriteLE16(store->userDetail + 166, 100);
        host::WriteLE32(store->userDetail + 148, 64);
        host::WriteLE32(store->userDetail + 176, 3);
        host::WriteLE32(store->userDetail + 184, 7);
        host::WriteLE32(store->userDetail + 188, 15);
        const uint8_t results[10] = {1, 1, 0, 2, 1, 0, 1, 1, 1, 0};
        std::memcpy(store->userDetail + 220, results, 10);
        store->userDetail[230] = 8;
        return 1;
    }
};

// The home over the records filled here, not the service's.
class CCheckHome : public COnlineSceneUserView {
public:
    int RequestUserData() override { return 1; }
};

// Deck edit over the cards filled here, opened on the card picker of its third slot.
class CCheckDeckEdit : public COnlineSceneDeckEdit {
public:
    int LoadDeckFromService() override { return 1; }
    void Open() override
    {
        COnlineSceneDeckEdit::Open();
        if (m_slotViews[2] != nullptr) {
            OpenSlotPicker(m_slotViews[2]);
        }
    }
};

// A page of twenty ranks from 121, the player at 128, as the service would answer it.
class CCheckRanking : public COnlineSceneRankingView {
public:
    int RequestRanking(const uint8_t*) override
    {
        constexpr int kRows = 20, kFirst = 121;
        uint8_t head[64] = {};
        host::WriteLE32(head, kRows);
        host::WriteLE32(head + 4, 128 - kFirst);
        host::WriteLE32(head + 16, 2480);
        const char updated[] = "2026-12-20 06:00:00";
        std::memcpy(head + 20, updated, sizeof(updated));
        std::vector<uint8_t> rows(size_t(kRows) * 176, 0);
        for (int k = 0; k < kRows; ++k) {
            const int rank = kFirst + k;
            char name[24];
            std::snprintf(name, sizeof(name), "%s%s", kSurnames[k % 10], k < 10 ? "党" : "衆");
            const std::vector<uint8_t> plate =
                rank == 128 ? MakePlate("蒼天の軍師", 4620, rank) : MakePlate(name, 5200 - 40 * k, rank);
            std::memcpy(rows.data() + 176 * size_t(k), plate.data(), 160);
            host::WriteLE32(rows.data() + 176 * size_t(k) + 160, uint32_t(rank));
            host::WriteLE32(rows.data() + 176 * size_t(k) + 164, uint32_t(rank == 128 ? 77 : 300 + k));
        }
        return LoadOnlineRanking(head, rows.data()) ? 1 : 0;
    }
    int IsCallPending() override { return 0; }
};

// The parts the player owns, filled here: backgrounds of four colours, avatars of three kinds and
// two plates.
class CCheckCustomize : public COnlineSceneCustomizeView {
public:
    int LoadParts() override
    {
        struct Part {
            const char* name;
            int kind, category;
        };
        const Part parts[] = {{"若草の野", 2, 0},   {"春霞の丘", 2, 0}, {"蒼天の湖", 2, 1}, {"山吹の里", 2, 2},
                              {"夕映えの城", 2, 5}, {"若武者", 3, 0},   {"老将", 3, 0},     {"白狐", 3, 1},
                              {"名刀", 3, 2},       {"銅の札", 1, 0},   {"銀の札", 1, 0}};
        constexpr int kCount = int(std::size(parts));
        std::vector<uint8_t> masters(size_t(kCount) * 41, 0), owned(size_t(kCount) * 16, 0);
        for (int k = 0; k < kCount; ++k) {
            uint8_t* r = masters.data() + 41 * k;
            host::WriteLE32(r, uint32_t(k)); // the part id is its place in the master table
            Put(masters, 41 * size_t(k) + 4, parts[k].name, 32);
            r[37] = uint8_t(parts[k].kind);
            r[38] = uint8_t(parts[k].category);
            host::WriteLE16(owned.data() + 16 * k + 4, uint16_t(k));
        }
        return LoadOnlineWorldTable(OnlineWorldTable::kPartsMaster, masters.data(), kCount) &&
                       LoadOnlineWorldTable(OnlineWorldTable::kUserParts, owned.data(), kCount)
                   ? 1
                   : 0;
    }
    int SendCustomize(const uint8_t*) override { return 1; }
    void Open() override
    {
        // In use: the spring hills (colour 0), the white fox and the silver plate.
        if (const uint8_t* bytes = GetNetUserBytes()) {
            std::vector<uint8_t> user(bytes, bytes + 264);
            host::WriteLE16(user.data() + kPlateField, 10);
            host::WriteLE16(user.data() + kBackgroundField, 1);
            host::WriteLE16(user.data() + kAvatarField, 7);
            CopyOnlineWorldRecord(OnlineWorldRecord::kUser, user.data());
        }
        COnlineSceneCustomizeView::Open();
    }
};

// The driver frame with one scene in it.
class CCheckDriver : public COnlineMainManager {
public:
    void Run(COnlineBaseView& view) { RunSceneView(view); }
};

class CCheckStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override
    {
        FillOnlineRecords();
        if (s_scene == "matching") {
            COnlineMatchingAnime anime;
            MatchingAnimeSetup setup;
            InitMatchingAnimeSetup(&setup);
            setup.allocator = MakeOnlineDriverSetup().allocator;
            setup.ownPlayer = GetNetUserBytes();
            setup.otherPlayer = GetQorvuNet().Store()->matchResult;
            setup.ownStreak = 1;
            setup.otherStreak = 3;
            for (int i = 0; i < 6; ++i) {
                setup.ownDeck[i] = i * 3;
                setup.otherDeck[i] = 30 + i * 4;
            }
            setup.ownVictoryChange = 150;
            setup.ownDefeatChange = -60;
            setup.otherVictoryChange = 40;
            setup.otherDefeatChange = -140;
            CreateOnlineFrameBuffer();
            anime.SetSetup(setup);
            anime.Open();
            while (anime.Step() != 0) {
            }
            anime.Close();
            DestroyOnlineFrameBuffer();
            return;
        }
        if (s_scene == "login") {
            char id[17] = {}, password[21] = {};
            std::printf("log-in form %d\n", RunNetCertifyDialog(id, password));
            return;
        }
        if (s_scene == "notice") {
            GetQorvuNet().ShowTransportError(12029); // the service cannot be reached
            return;
        }
        if (s_scene == "connect") {
            ConnectAnimeRequest request;
            InitConnectAnimeRequest(&request);
            request.allocator = MakeOnlineDriverSetup().allocator;
            ShowConnectAnime(request);
            for (int frame = 0; frame < 360; ++frame) {
                if (StepConnectAnime(1) != 0) {
                    break;
                }
            }
            HideConnectAnime();
            return;
        }
        if (s_scene == "download") {
            BeginPatchDownloadDialog(48000000);
            for (uint32_t done = 0; done <= 48000000; done += 120000) {
                UpdatePatchDownloadDialog(done);
                FrameStep();
            }
            EndPatchDownloadDialog();
            return;
        }
        CreateOnlineFrameBuffer();
        LoadImageSet(kDriverPlateSet); // held by the scene loop while it runs
        CCheckDriver driver;
        driver.Setup(MakeOnlineDriverSetup());
        driver.Open();
        driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        driver.ShowDriverFrame(0);
        if (s_scene == "home" || s_scene == "rival") {
            // The practice question was answered and the one-time guides seen (they wait for a click).
            SeeAllGuides();
            OnlineSceneEntry entry = MakeSceneEntry(kSceneHome);
            entry.words[kSceneEntryUserWord] = s_scene == "rival" ? 91 : 0;
            driver.ReplaceTopScene(entry);
            driver.SetMode(kEnterAfterPractice);
            CCheckHome view;
            driver.Run(view);
            std::printf("top scene %d practice %d\n", int(driver.TopScene().SceneId()), int(view.m_practiceRequested));
        } else if (s_scene == "fame") {
            driver.PushScene(MakeSceneEntry(kSceneFameChange));
            FameChange change;
            change.words[0] = 4620;
            change.words[1] = 5180;
            change.words[2] = 1;
            COnlineChangeBrave view;
            view.Setup(change);
            driver.Run(view);
        } else if (s_scene == "getcard") {
            driver.PushScene(MakeSceneEntry(kSceneNewCard));
            COnlineGetCardView view;
            view.SetMode(4);
            driver.Run(view);
        } else if (s_scene == "record") {
            OnlineSceneEntry entry = MakeSceneEntry(kSceneDetailRecord);
            entry.words[kSceneEntryUserWord] = 77;
            driver.PushScene(entry);
            CCheckRecord view;
            driver.Run(view);
        } else if (s_scene == "compose" || s_scene == "fusion") {
            // Base card 0 (level 2) takes cards 5 and 9 as materials: the preview climbs a level. With
            // card 1 alone the compose table names a fusion into master 59.
            SeeAllGuides();
            driver.PushScene(MakeSceneEntry(kSceneCompose));
            COnlineSceneComposeView view;
            view.m_choice.base = 0;
            view.m_choice.materials[0] = s_scene == "fusion" ? 1 : 5;
            view.m_choice.materials[1] = s_scene == "fusion" ? -1 : 9;
            driver.Run(view);
        } else if (s_scene == "picker") {
            SeeAllGuides();
            driver.PushScene(MakeSceneEntry(kSceneDeckEdit));
            CCheckDeckEdit view;
            driver.Run(view);
        } else if (s_scene == "deck") {
            SeeAllGuides();
            driver.PushScene(MakeSceneEntry(kSceneDeckEdit));
            struct Deck : COnlineSceneDeckEdit {
                int LoadDeckFromService() override { return 1; }
                void Open() override
                {
                    COnlineSceneDeckEdit::Open();
                    const int32_t cards[kDeckSlotCount] = {0, 3, 5, 8, -1, -1};
                    std::copy(std::begin(cards), std::end(cards), m_scene.slotCards);
                    m_owned = GetOnlineWorldTableCount(OnlineWorldTable::kUserCard);
                    Redraw();
                }
            } deck;
            deck.SetEntryMode(1);
            driver.Run(deck);
        } else if (s_scene == "customize" || s_scene == "guide") {
            if (s_scene == "customize") {
                SeeAllGuides();
            }
            driver.PushScene(MakeSceneEntry(kSceneCustomize));
            CCheckCustomize view;
            driver.Run(view);
        } else if (s_scene == "afterbattle" || s_scene == "history") {
            // The own side won on troops with its secret plan used; the other side ran out of officers.
            const bool history = s_scene == "history";
            driver.PushScene(MakeSceneEntry(history ? kScenePastMatchResult : kSceneUserMatchResult));
            COnlineAfterBattleView view;
            AfterBattleSummary& s = view.m_summary;
            s.ownWon = 1;
            s.ownTroopsStart = 48000;
            s.ownTroopsLeft = 12345;
            s.otherTroopsStart = 52000;
            s.otherTroopsLeft = 0;
            s.ownReserveLeft = 3200;
            s.otherReserveLeft = 0;
            s.ownOfficers = 6;
            s.ownOfficersLeft = 4;
            s.otherOfficers = 6;
            s.otherOfficersLeft = 0;
            s.ownSecretPlan = 3;
            s.otherSecretPlan = -1;
            s.timeLeft = 87;
            view.m_history = history ? 1 : 0;
            driver.Run(view);
        } else if (s_scene == "ranking") {
            ResetRankingPosition();
            driver.PushScene(MakeSceneEntry(kSceneRanking));
            CCheckRanking view;
            driver.Run(view);
        } else if (s_scene == "collection") {
            driver.PushScene(MakeSceneEntry(kSceneCollection));
            CCheckCollection view;
            view.SetTotal(GetOnlineWorldTableCount(OnlineWorldTable::kCardMaster));
            driver.Run(view);
        } else {
            driver.PushScene(MakeSceneEntry(kSceneMatchMenu));
            COnlineMatchMenu view;
            driver.Run(view);
            std::printf("choice %d\n", view.GetChoice());
        }
        driver.Close();
        ReleaseImageSet(kDriverPlateSet);
        DestroyOnlineFrameBuffer();
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    s_scene = argc > 1 ? argv[1] : "matchmenu";
    static int s_instance;
    WireEngine();
    static CCheckStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    return WinMain(&s_instance, nullptr, "", 1);
}
