// ui_window_check: a by-hand check of the real window and its mouse input, not part of the game.
// It starts the engine as the game does, on the real host backend, loads the base scenario, and
// first lets an officer of it speak in the message window (portrait, name plate, text; a click or
// Enter goes on), then asks him a yes/no question and the same as two choices, printing the
// answers. Then it shows one dialog with two drawn buttons (OK green on the left, cancel red on the
// right) over the default data, runs the modal loop and prints every hover, press, release and
// click it saw, then the modal result, and exits. A right click anywhere cancels too.
//
// Run it from the build folder, which holds the default data, under Xvfb:
//   Xvfb :9 -screen 0 1920x1200x24 &
//   export HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
//   export QORVU_DOCUMENTS=$(mktemp -d)
//   cd build && DISPLAY=:9 ./ui_window_check &
//   DISPLAY=:9 xdotool search --sync --name . windowactivate   # optional
//   DISPLAY=:9 xdotool mousemove X Y click 1                    # X Y: the "ok at" point it prints
//   DISPLAY=:9 import -window root /tmp/shot.png
// Expected: "speaker N", a click anywhere: "asking", a click on the ring (yes): "answer 1", a click
// on the lower caption: "choice 1", then for the dialog "hover ok", "press ok", "release ok",
// "click" and "modal result 1".
//
// "./ui_window_check mainscreen" loads the base scenario and shows the strategy main screen at the
// player's first city; the end-of-turn button or a right click ends it and prints the result.
//
// "./ui_window_check info" is "mainscreen" that also prints where the information command's button
// and the menu's world officer, force and city buttons are: a click on the first opens the menu, on
// the others their lists; right clicks go back.
//
// "./ui_window_check march" is "mainscreen" that first marches four armies between held cities of
// different forces (the invasion effect, 2 s each, a second apart; the left button hurries one, the
// right button ends it).
//
// "./ui_window_check regionmap" is "mainscreen" with the secret-strategy status's region map dialog
// over it; its tabs 都市 and 勢力 turn the page, a right click closes it.
//
// "./ui_window_check save" loads the base scenario, saves it into slot 0 and opens the save dialog
// (move over slot 1 to see its summary); a right click leaves it.
//
// "./ui_window_check load" saves the base scenario into slots 0 and 6 and opens the start menu's
// load dialog (move over a slot to see its details); a click on a slot loads it, a right click
// leaves. "./ui_window_check settings" opens the settings dialog of the option menu (context 2).
//
// "./ui_window_check usermatch" runs a user match's window against the match server of the
// settings (none running: it probes until phase 1 runs out, then shows the failure); its notice
// button cancels. It prints whether a match was fought.
// "./ui_window_check dictionary" opens the officer dictionary over the first 40 officers; every one
// counts as met. A right click leaves it and prints the row last chosen.
//
// "./ui_window_check scenario" opens the new game's scenario cards (hover one for its description
// and map, a click chooses it); "./ui_window_check confirm" the game-start summary for the base
// scenario's first force.
//
// "./ui_window_check editor" loads the base scenario and opens the new-officer edit dialog for a
// new officer the automatic setting filled; it prints where the face button is (a click there shows
// the face page, a face click returns). OK or back (answered yes) ends it and prints the result.
// "./ui_window_check editorface" opens the face editor of the base scenario's first officer.
// "./ui_window_check editormenu" runs the whole officer editor from its officer menu.
//
// "./ui_window_check command kazou|seizou|zinzai|kenkyuu|gaikou|shinsetsu|shobatsu|idou|yusou|shutsujin|hisaku|kensaku|
// kaihatsu|kaihatsulist|houbi|kanshaku|yobiyose|touyou|itempicker|captivepicker|hisakupicker" starts a new game for the
// first force and opens that command's dialog for the player's first city (a workshop, talent office or two research
// facilities put there when it has none); OK or a right click ends it and prints the result. For idou and hensei a
// force of one corps gets a second of its other cities first (青陵 of the default data already stands in a corps of its
// own: a move there bars the ruler and gives the warning once).
//
// "./ui_window_check monthstart" starts a new game for the first force and plays the month start's
// seams over the strategy map: the newcomer's announcement picture (a click or 2 s), the player's
// cities blinking, the new-officer dialog (OK or a right click), then three of the advisor's
// guidance lines beside their guide pictures (a click each).
//
// "./ui_window_check details force|techniques|officer|results|item|corps" opens that details dialog
// over the base scenario (the forces, the first 40 officers, the first city with facilities, the
// items, the corps); a right click or the cancel button ends it and prints the result.
// "./ui_window_check battle" loads the base scenario and runs a watched battle of five officers of
// the first force against five of another on battlefield 9: the command windows with their unit
// slots and side gauges, the totals window and, over a hovered face, the unit card. It prints the
// battle's result when it ends (F10 opens the function menu, which can end it). The war council
// comes first ("./ui_window_check sample": the same battle with the sample battle's guidance; "./ui_window_check battle
// plans": the first force is the player's and holds two plans, for the council's 秘策選択 pick). "./ui_window_check
// duel" sets the same battle up and has its first two leaders fight a single combat, the player choosing for side 0;
// "./ui_window_check mapwar" runs that battle unattended under the map war panel;
// "./ui_window_check afterbattle" shows the after-battle report of such a battle (OK or a right click ends it).
// "./ui_window_check directions [KIND [MS]]" plays the opening, a tactic cut-in, a retreat, an arrest, a
// death and the victory over the same battle's field (or only KIND), each held for six seconds at MS;
// KIND 100 shows the tactic banners of both sides instead.
// "./ui_window_check city [N]" starts a new game for the first force and shows the city screen of
// its first city (or of city N), with its buildings, townspeople and birds; a right click ends it.
//
// "./ui_window_check widgets" shows the balloon tooltip beside a button and opens the number keypad
// from a number field; type digits and Enter (or a right click) to end it. It prints where each is.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>
#include <vector>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/single_combat_ui.h"
#include "battle/stage/tactic_banner.h"
#include "blit/surface.h"
#include "event/event_manager.h"
#include "frontend/editor/achievements_lists.h"
#include "frontend/editor/officer_edit_pages.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/startup/force_map_dialog.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/startup/option_menu_dialog.h"
#include "frontend/startup/person_dictionary.h"
#include "frontend/startup/savedata_load_dialog.h"
#include "frontend/startup/scenario_selection_dialog.h"
#include "frontend/startup/screen_resolution.h"
#include "frontend/startup/startup_confirmation_dialog.h"
#include "frontend/startup/tie_in_pages.h"
#include "game/forwarding_ports.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/new_game.h"
#include "game/save_file.h"
#include "host/clock.h"
#include "host/window.h"
#include "info/details_city.h"
#include "info/details_corps.h"
#include "info/details_force.h"
#include "info/details_item.h"
#include "info/details_person.h"
#include "info/details_result.h"
#include "info/help_dialog.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "online/scenes/user_match_window.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/engine_startup.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/startup.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/gaikou_pickers.h"
#include "strategy/commands/hensei_dialog.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/hisaku_kaihatsu_dialog.h"
#include "strategy/commands/houbi_dialog.h"
#include "strategy/commands/kanshaku_dialog.h"
#include "strategy/commands/kazou_dialog.h"
#include "strategy/commands/kenkyuu_dialog.h"
#include "strategy/commands/kensaku.h"
#include "strategy/commands/kensaku_dialog.h"
#include "strategy/commands/middle_map_dialog.h"
#include "strategy/commands/save_dialog.h"
#include "strategy/commands/search_actions.h"
#include "strategy/commands/seizou_dialog.h"
#include "strategy/commands/shinsetsu_dialog.h"
#include "strategy/commands/shobatsu_dialog.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/touyou_dialog.h"
#include "strategy/commands/travel_dialogs.h"
#include "strategy/commands/zinzai_dialog.h"
#include "strategy/screen/invasion_effect.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/tac_domain_city.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/draw/button_images.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/dialog.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/progress_port.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/world_notice.h"

namespace {

// The checks' new games: no question of the special items, and no fade to black that nothing here
// would bring back.
class CCheckPlayer final : public CForwardingPlayerFlow {
public:
    using CForwardingPlayerFlow::CForwardingPlayerFlow;
    bool AskSpecialItems() override { return false; }
};

class CCheckScreen final : public CForwardingMainScreen {
public:
    using CForwardingMainScreen::CForwardingMainScreen;
    void FadeToBlack() override {}
};

void UseCheckPorts()
{
    static CCheckPlayer s_player(GetPlayerFlow());
    static CCheckScreen s_screen(GetMainScreen());
    if (&GetPlayerFlow() != &s_player) {
        s_player.SetInner(GetPlayerFlow());
        SetPlayerFlow(&s_player);
    }
    if (&GetMainScreen() != &s_screen) {
        s_screen.SetInner(GetMainScreen());
        SetMainScreen(&s_screen);
    }
}

constexpr uint32_t kOkColour = 0xFF2E8B3Cu;
constexpr uint32_t kCancelColour = 0xFFB03030u;

// Two-tone look per state: the face and a lighter rim when hovered, a darker face when down.
uint32_t Shade(uint32_t colour, int step)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = int((colour >> shift) & 0xFFu) + step;
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= uint32_t(c) << shift;
    }
    return out;
}

class CCheckButton final : public CQorvuNarButton {
public:
    CCheckButton() = default;
    ~CCheckButton() override
    {
        for (CQorvuSurface& s : m_looks) {
            s.Release();
        }
    }
    void Make(const char* name, uint32_t colour)
    {
        m_name = name;
        const int w = m_w, h = m_h;
        const uint32_t faces[3] = {colour, Shade(colour, 60), Shade(colour, -60)}; // up, hovered, down
        for (int i = 0; i < 3; ++i) {
            if (!m_looks[i].AllocDibPlanes(w, h, false, nullptr)) {
                std::printf("no surface for %s\n", name);
                return;
            }
            m_looks[i].FillRect(Rect{0, 0, w, h}, 0, 0xFFF0F0F0u);
            m_looks[i].FillRect(Rect{3, 3, w - 6, h - 6}, 0, faces[i]);
        }
        Show(0);
    }
    void OnMouseEnter() override
    {
        Log("hover", nullptr);
        m_hovered = 1;
        Show(IsDown() ? 2 : 1);
        CQorvuNarButton::OnMouseEnter();
    }
    void OnMouseLeave() override
    {
        Log("leave", nullptr);
        m_hovered = 0;
        Show(IsDown() ? 2 : 0);
        CQorvuNarButton::OnMouseLeave();
    }
    void OnLButtonDown(const InputMessage& message) override
    {
        Log("press", &message);
        CQorvuNarButton::OnLButtonDown(message);
    }
    void OnLButtonUp(const InputMessage& message) override
    {
        Log("release", &message);
        CQorvuNarButton::OnLButtonUp(message);
    }
    void ApplyStateLook(int down) override { Show(down != 0 ? 2 : m_hovered != 0 ? 1 : 0); }

private:
    void Show(int look)
    {
        if (m_sprite == nullptr || m_looks[look].Width() == 0) {
            return;
        }
        m_sprite->m_desc.source = &m_looks[look];
        SetSpriteSourceRect(Rect{0, 0, m_w, m_h});
    }
    void Log(const char* what, const InputMessage* message)
    {
        if (message != nullptr) {
            std::printf("%s %s at %d,%d\n", what, m_name, int(message->x), int(message->y));
        } else {
            std::printf("%s %s\n", what, m_name);
        }
        std::fflush(stdout);
    }

    const char* m_name = "";
    int m_hovered = 0;
    CQorvuSurface m_looks[3];
};

class CCheckDialog final : public CQorvuDialog {
public:
    // The base's image buttons are stand-ins that draw nothing yet: drawn buttons in their places.
    void CreateButtons() override
    {
        struct Made {
            int index;
            const char* name;
            uint32_t colour;
            const char* narration;
        };
        for (const Made& m : {Made{kButtonFirst, "ok", kOkColour, "決定する"},
                              Made{kButtonSecond, "cancel", kCancelColour, "取り消す"}}) {
            CCheckButton* button = NewViewObject<CCheckButton>(m_setup.allocator);
            m_buttons[m.index] = button;
            if (button == nullptr) {
                continue;
            }
            PlaceView(button, m_setup.allocator, m_setup.idBase + 0x10000 + m.index, m_setup.priority, this,
                      m_buttonRects[m.index]);
            button->Make(m.name, m.colour);
            button->SetNarrations(m.narration, nullptr);
            const Rect r = button->GetAbsoluteRect();
            std::printf("%s at %d,%d size %dx%d (centre %d,%d)\n", m.name, r.x, r.y, r.w, r.h, r.x + r.w / 2,
                        r.y + r.h / 2);
        }
        std::fflush(stdout);
    }
    void OnEvent(ViewEvent& event) override
    {
        if (event.code == kEventClick || event.code == kEventRightClick) {
            std::printf("%s from id 0x%X\n", event.code == kEventClick ? "click" : "right click", unsigned(event.id));
            std::fflush(stdout);
        }
        CQorvuDialog::OnEvent(event);
    }
};

// The first serving officer with a name: the speaker of the check.
CPerson* FindSpeaker()
{
    for (int id = 0; id < 1000; ++id) {
        CPerson* person = GetPerson(id);
        const char* name = person != nullptr ? person->GetFullName() : nullptr;
        if (name != nullptr && name[0] != '\0' && person->IsServing()) {
            return person;
        }
    }
    return nullptr;
}

// The officer's line (the advisor's report on the treasury) and his question, in the message window.
void RunMessageCheck()
{
    if (InitGame() == 0) {
        std::printf("no base scenario: no speaker\n");
        std::fflush(stdout);
        return;
    }
    CPerson* speaker = FindSpeaker();
    std::printf("speaker %d\n", speaker != nullptr ? speaker->GetId() : -1);
    std::fflush(stdout);
    MessageRequest request;
    MakeMessageRequest(10852, &request);
    SetMessageNumberArg(&request, 0, 1250);
    ShowPersonMessage(speaker, GetMessageText(&request));
    std::printf("asking\n");
    std::fflush(stdout);
    MakeMessageRequest(10851, &request);
    const int answer = AskPersonYesNo(speaker, GetMessageText(&request));
    std::printf("answer %d\n", answer);
    std::fflush(stdout);
    GetMessageWindow()->BeginMessage(0, CMesWin::kPriority);
    const int choice = AskTwoChoices(GetMessageText(&request), "天下の情勢を聞く", "今はよい");
    GetMessageWindow()->EndMessage();
    std::printf("choice %d\n", choice);
    std::fflush(stdout);
}

// The balloon beside a help button and the keypad of a number field, for a look at both.
void RunWidgetCheck()
{
    ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        std::printf("no display\n");
        return;
    }
    CreateBalloonTooltip(GetBalloonHolder(), allocator);
    LoadImageSet(83); // the dialogs' buttons, as a dialog holds them
    const int w = display->GetScreenWidth();
    const int h = display->GetScreenHeight();
    CView screen(Rect{0, 0, w, h}, 100, nullptr, allocator);
    CQorvuBalloonButton help;
    PlaceView(&help, allocator, 0x501, 200, &screen, Rect{w / 2 - 200, h / 2 - 24, 48, 48});
    ApplyButtonImageSet(825, &help);
    help.SetBalloonText("兵糧を運ぶ");
    screen.AddChild(&help);
    CAbacusInput number;
    number.Create(0x502, 200, Rect{w / 2 - 120, h / 2 - 160, 160, 40}, &screen, allocator);
    number.ApplyLook();
    number.SetRange(0, 1200, 99999);
    SetNumberInputValue(&number, 1200);
    number.Refresh();
    help.Refresh();
    screen.AddChild(&number);
    screen.AttachSprites();
    display->SetInputRoot(&screen);
    ShowBalloonTooltip(help.GetAbsoluteRect(), 0, 0, kBalloonAbove, help.m_balloonText);
    if (CBalloonInfo* balloon = GetBalloonTooltip()) {
        std::printf("balloon at %d,%d size %dx%d\n", balloon->m_x, balloon->m_y, balloon->m_w, balloon->m_h);
    }
    const Rect n = number.GetAbsoluteRect();
    std::printf("number field at %d,%d size %dx%d\n", n.x, n.y, n.w, n.h);
    std::fflush(stdout);
    int32_t value = 0;
    const int accepted = number.Open(&value, allocator);
    std::printf("number input %s %d\n", accepted != 0 ? "accepted" : "cancelled", int(value));
    std::fflush(stdout);
    display->SetInputRoot(nullptr);
    screen.DetachSprites();
    screen.RemoveChild(&help);
    screen.RemoveChild(&number);
    FreeBalloonTooltip(GetBalloonHolder());
    ReleaseImageSet(83);
}

bool s_widgetMode = false;
bool s_mainScreenMode = false;
bool s_infoMode = false;
bool s_saveMode = false;
bool s_loadMode = false;
bool s_settingsMode = false;
bool s_dictionaryMode = false;
const char* s_detailsKind = nullptr; // "details force|techniques|officer|results|selection|item|corps"
int s_helpTopic = 409;               // "details help [topic]": the topic the browser opens on

bool s_cityMode = false;
int s_checkCity = -1; // "city N": that city's screen instead of the player's first
bool s_regionMapMode = false;
bool s_marchMode = false;
// option, pellagon, pellagon1, pellagon2, harrowdeep or pocketlark: that start-up page.
std::string_view s_startupPage;

// The city screen of the player's first city: its facility buttons' centres for the clicks.
int OpenCheckCityScreen(MainScreenHolder* holder)
{
    // The loaded scenario has no player yet: without one every facility button is shown disabled and
    // takes no click. A new game for the first force, as the force selection starts it.
    UseCheckPorts(); // nothing here fades the screen back in
    for (int f = 0; f < kForceCount && GetPlayerForce() == nullptr; ++f) {
        const CForce* candidate = GetForce(f);
        if (candidate != nullptr && candidate->IsValid()) {
            StartNewGame(0, f);
        }
    }
    const CDistrict* corps = GetPlayerRulerDistrict();
    int city = corps != nullptr && corps->GetCityCount() > 0 ? corps->GetCities()[0]->GetIndex() : 0;
    city = s_checkCity >= 0 && s_checkCity < kCityCount ? s_checkCity : city;
    EnterStrategyScreens(); // the image sets and the balloon, as the game flow makes them
    if (!CreateMainScreenWindow(holder, 1, city, 1)) {
        return 0;
    }
    const auto* screen = static_cast<const CTacDomainCity*>(GetMainScreenWindow(holder));
    std::printf("city screen of city %d, %d slots\n", city, screen->GetSlotCount());
    for (int i = 0; i < screen->GetSlotCount(); ++i) {
        if (const CQorvuButton* b = screen->GetFacilityButton(i)) {
            const Rect r = b->GetAbsoluteRect();
            std::printf("facility %d at %d %d\n", i, r.x + r.w / 2, r.y + r.h / 2);
        }
    }
    std::fflush(stdout);
    return 1;
}

const char* s_commandName = nullptr;

// A finished facility of the kind in the city's slot n, when the city has none of that kind there.
int PutFacility(int city, int n, int kind)
{
    for (int d = 0; d < kHouseDesignCount; ++d) {
        if (GetHouseDesign(d)->GetKind() == kind) {
            CHouse* house = GetHouse(city * kHouseSlotsPerCity + n);
            if (house->GetKind() != kind) {
                house->SetDesign(d);
                house->SetState(1);
            }
            return house->GetIndex();
        }
    }
    // The default data may have no design of the kind: the check lends it the last series.
    GetHouseDesign(kHouseDesignCount - 5)->SetKind(kind);
    return PutFacility(city, n, kind);
}

// A second corps of the player's other cities, led by their first governor, beside the ruler's
// corps of the city, when the force has one corps.
void GiveSecondCorps(int city)
{
    const CForce* player = GetPlayerForce();
    std::vector<int> others;
    int commander = -1;
    for (int c = 0; player != nullptr && c < kCityCount; ++c) {
        const CCity* other = GetCity(c);
        if (other != nullptr && other->GetForce() == player && c != city) {
            others.push_back(c);
            const int governor = other->GetGovernorId();
            commander = commander < 0 && governor != player->GetRulerId() ? governor : commander;
        }
    }
    if (player != nullptr && player->GetDistrictCount() == 1 && commander >= 0) {
        CreateDistrict(player->GetIndex(), commander, others.data(), int(others.size()));
    }
}

void RunCommandCheck()
{
    UseCheckPorts();
    for (int f = 0; f < kForceCount && GetPlayerForce() == nullptr; ++f) {
        const CForce* candidate = GetForce(f);
        if (candidate != nullptr && candidate->IsValid()) {
            StartNewGame(0, f);
        }
    }
    const CDistrict* corps = GetPlayerRulerDistrict();
    const int city = corps != nullptr && corps->GetCityCount() > 0 ? corps->GetCities()[0]->GetIndex() : 0;
    ovgl::IMemoryAllocator* allocator = ovgl::GetMemoryArena(7);
    const std::string_view name = s_commandName;
    int result = -1;
    if (name == "kazou") {
        RunKazou(nullptr, allocator, city);
        result = 0;
    } else if (name == "seizou") {
        result = RunSeizou(nullptr, allocator, PutFacility(city, 0, 3));
    } else if (name == "zinzai") {
        result = RunZinzai(nullptr, allocator, PutFacility(city, 0, 6));
    } else if (name == "kenkyuu") {
        PutFacility(city, 0, 5);
        PutFacility(city, 1, 5);
        result = RunKenkyuu(nullptr, allocator, city);
    } else if (name == "citymap" || name == "corpsmap" || name == "forcemap") {
        // The region map picker over every city, corps or force, several at a time.
        std::vector<PickItem> items;
        for (int i = 0; i < kCityCount; ++i) {
            CObject* object = name == "citymap"    ? static_cast<CObject*>(GetCity(i))
                              : name == "corpsmap" ? static_cast<CObject*>(GetDistrict(i))
                                                   : static_cast<CObject*>(GetForce(i));
            items.push_back(PickItem{object, 1, 0});
        }
        const int32_t type = name == "citymap"    ? kPickTypeCities
                             : name == "corpsmap" ? kPickTypeCorps
                                                  : kPickTypeForces;
        result = RunMapPick(type, items.data(), uint32_t(items.size()), 1, 3, 1, 0, allocator);
    } else if (name == "hisakuarea") {
        CForce* player = GetPlayerForce();
        if (player != nullptr && player->GetHisakuSlot(0) < 0) {
            player->AddHisaku(1);
        }
        result = ShowHisakuArea(allocator, city, player != nullptr ? player->GetHisakuSlot(0) : -1, nullptr);
    } else if (name == "hisaku") {
        // The use dialog over three held strategies (a declined area shows the cards again).
        CForce* player = GetPlayerForce();
        for (int h : {1, 3, 4}) {
            if (player != nullptr && player->CountHisaku() < 3) {
                player->AddHisaku(h);
            }
        }
        result = RunHisakuCommand(allocator, city, nullptr);
    } else if (name == "amount") {
        const CForce* player = GetPlayerForce();
        int target = -1;
        for (int f = 0; f < kForceCount && target < 0; ++f) {
            target = GetForce(f)->IsValid() && GetForce(f) != player ? f : -1;
        }
        AmountPickRequest request;
        request.envoy = player != nullptr ? player->GetRulerId() : -1;
        int value = 0;
        result = RunAmountPicker(request, player != nullptr ? player->GetIndex() : -1, target, nullptr, &value);
    } else if (name == "shutsujin") {
        // The sortie dialog over an attack on the city's first target, two officers seated (the
        // second posted at a talent office, so his slot shows the busy mark).
        SortieOrder order;
        InitSortieOrder(&order);
        order.sourceCity = city;
        order.kind = kSortieAttack;
        int32_t targets[kCityCount] = {};
        order.targetCity = CollectSortieTargets(city, targets) > 0 ? targets[0] : -1;
        for (int other = 0; other < kCityCount && order.targetCity < 0; ++other) {
            // A first city with no road to a target still shows an attack on the first foreign city.
            const CCity* c = GetCity(other);
            const bool foreign = c != nullptr && c->GetForce() != nullptr && c->GetForce() != GetPlayerForce();
            order.targetCity = foreign ? other : -1;
        }
        int32_t candidates[kPersonCount] = {};
        const int count = CollectSortieCandidates(city, kSortieAttack, candidates);
        if (count > 1) {
            ZinzaiOrder posting;
            posting.house = PutFacility(city, 0, 6);
            posting.officer = candidates[1];
            posting.mode = kZinzaiSearch;
            posting.notify = 0;
            IssueZinzai(posting);
        }
        for (int slot = 0; slot < 2 && slot < count; ++slot) {
            const CPerson* officer = GetPerson(candidates[slot]);
            order.slots[slot] = SortieSlot{candidates[slot], officer->GetHeikaIndex(), 1000 + 500 * slot, 0};
        }
        result = RunShutsujinDialog(&order, allocator, nullptr, 0, 4);
    } else if (name == "shinsetsu") {
        RunNewCorpsCommand(allocator, nullptr, GetPlayerForce() != nullptr ? GetPlayerForce()->GetIndex() : 0);
        result = 0;
    } else if (name == "hensei") {
        GiveSecondCorps(city);
        RunHenseiCommand(allocator, nullptr, city);
        result = 0;
    } else if (name == "kensaku") {
        // The council over an active strategy of the force, with gold enough for every card.
        CForce* player = GetPlayerForce();
        if (player != nullptr) {
            player->SetActiveHisaku(2, 5, false);
            player->SetHisakuCarriedOut(false);
            GetDistrict(GetCity(city)->GetDistrictIndex())->AddGold(20000);
        }
        result = player != nullptr && CheckKensakuAvailable(city, player->GetIndex()) != 0
                     ? RunKensakuCommand(nullptr, allocator)
                     : -2;
    } else if (name == "kaihatsu") {
        // The development dialog over the first strategy the city can develop.
        int codes[20] = {};
        const int cities[1] = {city};
        GetDistrict(GetCity(city)->GetDistrictIndex())->AddGold(20000);
        CountDevelopableHisaku(cities, codes, 1, 0, 0);
        int hisaku = -1;
        for (int h = 0; h < 20 && hisaku < 0; ++h) {
            hisaku = codes[h] == 0 && GetHisakuTable()->GetHisaku(h)->GetExtraRequirement() > 1 ? h : -1;
        }
        CHisakuKaihatsuCmdDialog dialog;
        SetUpCommandDialog(dialog, allocator, 1024, 414, 11);
        dialog.Init(city);
        HisakuKaihatsuOrder order;
        order.hisaku = hisaku;
        dialog.SetOrder(order);
        result = dialog.DoModalOver(nullptr);
        dialog.DestroyButtons();
    } else if (name == "kaihatsulist") {
        // The whole command from the main screen's button: the strategy list, then its dialog.
        GetDistrict(GetCity(city)->GetDistrictIndex())->AddGold(20000);
        result = RunHisakuKaihatsuCommand(nullptr, allocator, city);
    } else if (name == "shobatsu") {
        result = RunShobatsuCommand(nullptr, allocator, city);
    } else if (name == "idou") {
        GiveSecondCorps(city); // a target of the other corps bars the ruler, who commands his own
        RunIdou(allocator, nullptr, city);
        result = 0;
    } else if (name == "yusou") {
        RunYusou(allocator, nullptr, city); // the destination's list first
        result = 0;
    } else if (name == "gaikou") {
        result = RunGaikou(allocator, city, nullptr);
    } else if (name == "houbi") {
        RunHoubi(allocator, nullptr, city);
        result = 0;
    } else if (name == "kanshaku") {
        RunKanshaku(allocator, nullptr, GetCity(city)->GetDistrictIndex());
        result = 0;
    } else if (name == "yobiyose") {
        RunYobiyose(allocator, nullptr, city);
        result = 0;
    } else if (name == "touyou") {
        // The interview of the first free person found in any city, by the ruler.
        const CForce* player = GetPlayerForce();
        int person = -1, at = -1;
        for (int c = 0; c < kCityCount && person < 0; ++c) {
            const CCity* found = GetCity(c);
            if (found != nullptr && found->GetPersonCount(kCityListFree) > 0) {
                person = found->GetPersonList(kCityListFree)[0]->GetId();
                at = c;
            }
        }
        std::printf("interview of %d in city %d\n", person, at);
        result = player != nullptr && person >= 0
                     ? InterviewRecruit(kInterviewOffer, player->GetRulerId(), person, PutFacility(city, 0, 6))
                     : -2;
    } else if (name == "itempicker" || name == "captivepicker" || name == "hisakupicker") {
        // The negotiation's pickers for what the player's force offers to the first other force.
        CForce* player = GetPlayerForce();
        DiplomacyPickRequest pick;
        pick.side = kPickSideOffer;
        pick.source = player != nullptr ? player->GetIndex() : -1;
        for (int f = 0; f < kForceCount && pick.target < 0; ++f) {
            pick.target = GetForce(f)->IsValid() && GetForce(f) != player ? f : -1;
        }
        pick.envoy = player != nullptr ? player->GetRulerId() : -1;
        int value = -1;
        if (name == "itempicker") {
            result = RunItemPicker(pick, nullptr, &value);
        } else if (name == "captivepicker") {
            result = RunCaptivePicker(pick, nullptr, &value);
        } else {
            for (int h : {1, 3, 4}) {
                if (player != nullptr && player->CountHisaku() < 3) {
                    player->AddHisaku(h);
                }
            }
            result = RunHisakuPicker(pick, nullptr, &value);
        }
        std::printf("picked %d\n", value);
    } else if (name == "negotiation") {
        const CForce* player = GetPlayerForce();
        int target = -1;
        for (int f = 0; f < kForceCount && target < 0; ++f) {
            target = GetForce(f)->IsValid() && GetForce(f) != player ? f : -1;
        }
        int left = 3;
        int requestKind = 0, requestValue = 0, offerKind = 0, offerValue = 0;
        result = RunNegotiationDialog(&left, &requestKind, &requestValue, &offerKind, &offerValue, 0, target,
                                      player != nullptr ? GetPerson(player->GetRulerId()) : nullptr, nullptr);
        std::printf("negotiation with force %d: request %d (%d), offer %d (%d)\n", target, requestKind, requestValue,
                    offerKind, offerValue);
    }
    std::printf("command %s in city %d: %d\n", s_commandName, city, result);
    std::fflush(stdout);
}

bool s_editorMode = false;
bool s_editorFaceMode = false;
bool s_editorMenuMode = false; // the whole editor from its officer menu

void RunEditorCheck()
{
    if (InitGame() == 0 || LoadScenarioIntoWorld(0) == 0) {
        std::printf("no base scenario: no editor\n");
        std::fflush(stdout);
        return;
    }
    if (s_editorMenuMode) {
        // As from the start menu: the menu background stands behind the editor's pages and lists.
        ShowMenuBackground();
        RunOfficerEditor();
        HideMenuBackground();
        std::printf("editor left\n");
        std::fflush(stdout);
        return;
    }
    if (s_editorFaceMode) {
        CreateEditTable(ovgl::GetRootAllocator());
        CPerson* target = nullptr;
        for (int id = 0; id < 900 && target == nullptr; ++id) {
            target = GetPerson(id)->IsValid() ? GetPerson(id) : nullptr;
        }
        CFaceEditDlg dialog(target);
        DialogSetup setup;
        setup.allocator = ovgl::GetMemoryArena(7); // the game's own dialogs draw on the general arena
        setup.width = ScreenWidth();
        setup.height = ScreenHeight();
        setup.idBase = 4096;
        dialog.Setup(setup);
        std::printf("face dialog result %d\n", dialog.DoModalOver(nullptr));
        std::fflush(stdout);
        ReleaseEditTable(ovgl::GetRootAllocator());
        return;
    }
    CMakePerson* newOfficer = PrepareNewOfficer();
    if (newOfficer == nullptr) {
        std::printf("no free new officer\n");
        return;
    }
    AutoSetOfficer(newOfficer->GetPerson());
    // The page stands 100 rows down the screen; its face button at (60, 400), 180 x 48.
    std::printf("face button at %d %d\n", 150, 524);
    std::fflush(stdout);
    std::printf("edit dialog result %d\n", RunNewOfficerEditDialog(newOfficer, nullptr));
    std::fflush(stdout);
}

// A details dialog over the base scenario's forces (or its first 40 officers, or the results of
// the first city with facilities); a right click or the cancel button ends it.
void RunDetailsCheck()
{
    static PickItem items[kForceCount];
    const std::string_view kind = s_detailsKind;
    int count = 0;
    if (kind == "officer") {
        for (int i = 0; i < 40 && count < kForceCount; ++i) {
            if (GetPerson(i) != nullptr && GetPerson(i)->IsValid()) {
                items[count++] = PickItem{GetPerson(i), 1, 0};
            }
        }
        int32_t cancelled = 0, action = 0;
        const int row = count > 0
                            ? OpenPersonDetails(nullptr, items, count, nullptr,
                                                static_cast<CPerson*>(items[0].object)->GetId(), 0, &cancelled, &action)
                            : -1;
        std::printf("officer details: row %d cancelled %d action %d\n", row, int(cancelled), int(action));
    } else if (kind == "city") {
        for (int i = 0; i < kCityCount && count < kForceCount; ++i) {
            if (GetCity(i) != nullptr) {
                items[count++] = PickItem{GetCity(i), 1, 0};
            }
        }
        int32_t cancelled = 0, action = 0;
        const int row = count > 0
                            ? OpenCityDetails(nullptr, items, count, nullptr,
                                              static_cast<CCity*>(items[0].object)->GetIndex(), 0, &cancelled, &action)
                            : -1;
        std::printf("city details: row %d cancelled %d action %d\n", row, int(cancelled), int(action));
    } else if (kind == "item") {
        static PickItem treasures[kItemCount];
        int n = 0;
        for (int i = 0; i < kItemCount; ++i) {
            if (GetItem(i) != nullptr && GetItem(i)->IsValid()) {
                treasures[n++] = PickItem{GetItem(i), 1, 0};
            }
        }
        int32_t cancelled = 0;
        const int row =
            n > 0 ? OpenItemDetails(nullptr, treasures, n, static_cast<CItem*>(treasures[0].object)->GetIndex(),
                                    nullptr, 0, &cancelled)
                  : -1;
        std::printf("item details: row %d cancelled %d\n", row, int(cancelled));
    } else if (kind == "corps") {
        static PickItem corps[kDistrictCount];
        int n = 0;
        for (int i = 0; i < kDistrictCount; ++i) {
            if (GetDistrict(i) != nullptr && GetDistrict(i)->IsValid()) {
                corps[n++] = PickItem{GetDistrict(i), 1, 0};
            }
        }
        int32_t cancelled = 0, action = 0;
        const int row =
            n > 0 ? OpenCorpsDetails(nullptr, corps, n, nullptr, static_cast<CDistrict*>(corps[0].object)->GetIndex(),
                                     0, &cancelled, &action)
                  : -1;
        std::printf("corps details: row %d cancelled %d action %d\n", row, int(cancelled), int(action));
    } else if (kind == "help") {
        // The help browser on the given topic, by default the index's topic of provincial capitals, whose
        // text links on.
        OpenHelpDialog(nullptr, s_helpTopic, nullptr, 0);
        std::printf("help closed\n");
    } else if (kind == "selection") {
        // The forces through the selection flow in its details style: a click opens a force's
        // details, whose actions open its sub-lists.
        for (int i = 0; i < kForceCount; ++i) {
            if (GetForce(i) != nullptr && GetForce(i)->IsValid()) {
                items[count++] = PickItem{GetForce(i), 1, 0};
            }
        }
        PickState state;
        ResetPickState(state);
        const int32_t chosen = RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeForces, items, uint32_t(count),
                                                1, 1, 3, nullptr, 0x58000, 2, nullptr, nullptr, -1, -1, nullptr, -1);
        std::printf("selection: %d\n", int(chosen));
    } else if (kind == "results") {
        int city = -1;
        for (int i = 0; i < kCityCount && city < 0; ++i) {
            city = GetCity(i) != nullptr && GetCity(i)->GetHouseSlotCount() > 0 ? i : -1;
        }
        OpenFacilityResults(nullptr, nullptr, city);
        std::printf("facility results of city %d closed\n", city);
    } else {
        for (int i = 0; i < kForceCount; ++i) {
            if (GetForce(i) != nullptr && GetForce(i)->IsValid()) {
                items[count++] = PickItem{GetForce(i), 1, 0};
            }
        }
        const int force = count > 0 ? static_cast<CForce*>(items[0].object)->GetIndex() : -1;
        if (kind == "techniques") {
            std::printf("techniques: row %d\n", OpenForceTechniques(nullptr, items, count, nullptr, force, 0));
        } else {
            int32_t cancelled = 0, action = 0;
            const int row = OpenForceDetails(nullptr, items, count, nullptr, force, 0, &cancelled, &action);
            std::printf("force details: row %d cancelled %d action %d\n", row, int(cancelled), int(action));
        }
    }
    std::fflush(stdout);
}

bool s_battleMode = false;
bool s_mapWarMode = false;
bool s_sampleMode = false;
bool s_battlePlans = false; // "battle plans"
bool s_duelMode = false;
bool s_afterBattleMode = false;
bool s_directionsMode = false;
int s_directionKind = -1;
int s_directionHoldMs = -1;

// The watched battle's state and scene over the check's heaps; false (and a line) when it fails.
bool SetUpCheckedBattle(BattleSetup* setup, BattleHeaps* heaps, const char* what)
{
    if (!InitBattleState(GetBattleState(), setup, 0, 0, -1, 0, 0) ||
        !SetupBattle(setup, &heaps->map, &heaps->second, &heaps->third)) {
        std::printf("%s: the battle could not be set up\n", what);
        std::fflush(stdout);
        return false;
    }
    return true;
}

// The battle set up and the directions played over its field one after another: the opening, a
// tactic cut-in, a retreat, an arrest, a death and the victory (or the one kind asked for). With a
// hold time, each stands still at that time of its own for six seconds, for a screenshot.
void RunDirectionsCheck(BattleSetup* setup, BattleHeaps* heaps)
{
    BattleState* state = GetBattleState();
    if (!SetUpCheckedBattle(setup, heaps, "directions")) {
        return;
    }
    DirectionManager* manager = GetDirectionManager();
    const CPerson* commander = GetPerson(setup->GetCommander(0));
    // A few seconds of the battle first, so its units stand on the field.
    ResetDirectionQueue();
    ResetBattleClocks(state);
    for (const uint32_t from = host::TimeGetTime(); host::TimeGetTime() - from < 3000;) {
        BattleFrameStep(0);
        FrameStep();
        host::TimeSleep(20);
    }
    // The cut-in's user: a leader whose tactic reaches someone now, else the first leader with an
    // enemy brought up beside him.
    int user = -1;
    for (int pass = 0; pass < 2 && user < 0; ++pass) {
        for (int k = 0; k < 16 && user < 0; ++k) {
            CUnitFormation* u = FindActiveBattleUnit(k, GetBattleUnitManager());
            if (u == nullptr || u->GetLeaderTactic() < 0) {
                continue;
            }
            AddGauge(u->armyNumber, 200); // paid for
            if (pass == 1) {
                // Here only: the tactic taken as one the leader uses on his own unit.
                CTactics* tactic = GetGameData()->GetTactics(u->GetLeaderTactic());
                tactic->SetTarget(3);
                for (int type = 0; type < 5; ++type) {
                    tactic->SetMayTargetUnitType(type, true);
                }
            }
            FindTacticTargets(*u);
            user = CanUseTactic(*u) != 0 ? k : -1;
        }
    }
    std::printf("tactic user %d\n", user);
    const int all[] = {kDirectionOpening, kDirectionSenpou, kDirectionTettai,
                       kDirectionArrest,  kDirectionDeath,  kDirectionWin};
    for (int kind : all) {
        if (manager == nullptr || commander == nullptr || (s_directionKind >= 0 && kind != s_directionKind)) {
            continue;
        }
        ResetDirectionQueue();
        const bool card = kind == kDirectionOpening || kind == kDirectionWin;
        const int unit = kind == kDirectionDeath || kind == kDirectionArrest ? 16 : 1;
        PushDirection(manager, kind, card ? commander->GetId() : (kind == kDirectionSenpou ? user : unit),
                      card ? commander->GetFaceId() : 0, 0);
        std::printf("direction %d\n", kind);
        std::fflush(stdout);
        bool held = false;
        uint32_t last = host::TimeGetTime();
        while (AreDirectionsPending() != 0) {
            const CBtlDirectionBase* d = manager->current;
            if (!held && s_directionHoldMs >= 0 && d != nullptr && d->m_phase != kDirectionClosingPhase &&
                int(d->m_elapsed) >= s_directionHoldMs) {
                held = true;
                std::printf("holding direction %d at %u ms, phase %d\n", kind, unsigned(d->m_elapsed), int(d->m_phase));
                std::fflush(stdout);
                for (const uint32_t from = host::TimeGetTime(); host::TimeGetTime() - from < 6000;) {
                    FrameStep();
                    host::TimeSleep(30);
                }
                last = host::TimeGetTime();
            }
            const uint32_t now = host::TimeGetTime();
            RunDirections(now - last < 200 ? now - last : 200);
            last = now;
            if (kind == kDirectionWin && d != nullptr && d->m_phase == kDirectionClosingPhase &&
                d->m_holdsResources == 0) {
                break; // attended, the victory stays current: the battle would end here
            }
            if (FrameStep() != 0) {
                break;
            }
            host::TimeSleep(10);
        }
        manager->current = nullptr;
    }
    // Kind 100: the tactic banners an online match shows in place of the cut-in, both sides at once.
    if (s_directionKind == 100) {
        if (GetTacticBannerQueue() == nullptr) {
            CreateTacticBannerQueue(); // as an online match makes it with its windows
        }
        ShowTacticBanner(user >= 0 ? user : 1);
        ShowTacticBanner(16);
        uint32_t last = host::TimeGetTime();
        for (const uint32_t from = last; host::TimeGetTime() - from < 6000;) {
            const uint32_t now = host::TimeGetTime();
            UpdateTacticBanners(now - last);
            last = now;
            if (FrameStep() != 0) {
                break;
            }
            host::TimeSleep(20);
        }
        std::printf("banners shown\n");
    }
    std::printf("directions shown\n");
    std::fflush(stdout);
    ReleaseBattleScene();
}

// The battle set up and its first two leaders in single combat, the player choosing for side 0.
void RunDuelCheck(BattleSetup* setup, BattleHeaps* heaps)
{
    BattleState* state = GetBattleState();
    if (!SetUpCheckedBattle(setup, heaps, "duel")) {
        return;
    }
    CUnitFormation* pair[2] = {};
    for (int side = 0; side < 2; ++side) {
        PooledList* list = GetSideUnitList(side);
        pair[side] =
            list != nullptr && list->First() != nullptr ? static_cast<CUnitFormation*>(list->First()->object) : nullptr;
    }
    if (pair[0] != nullptr && pair[1] != nullptr) {
        state->delegation[size_t(pair[0]->armyNumber)][3] = 1;
        int32_t result[4] = {-1, -1, INT32_MAX, 0};
        const int code = LaunchSingleCombat(pair, result);
        std::printf("duel: %d winner %d loser %d margin %d\n", code, int(result[0]), int(result[1]), int(result[2]));
        std::fflush(stdout);
    }
    ReleaseBattleScene();
}

// A watched battle between officers of the base scenario.
void RunBattleCheck()
{
    static BattleSetup setup;
    setup.Clear();
    ResetBattleSetup(&setup);
    setup.SetMode(kBattleModeArmy);
    setup.SetMapId(9);
    setup.SetArmyName(0, "蒼嶺");
    setup.SetArmyName(10, "朱河");
    setup.SetSecretPlan(0, 17);
    setup.SetSecretPlan(1, -1);
    setup.SetReserveTroops(0, 4000);
    setup.SetReserveTroops(1, 3000);
    // The first five officers of two forces.
    int chosen[2][5] = {};
    int counts[2] = {};
    int firstForce = -1;
    for (int p = 0; p < kPersonCount && (counts[0] < 5 || counts[1] < 5); ++p) {
        CPerson* person = GetPerson(p);
        if (person == nullptr || person->GetForceIndex() < 0) {
            continue;
        }
        const int force = person->GetForceIndex();
        firstForce = firstForce < 0 ? force : firstForce;
        const int side = force == firstForce ? 0 : 1;
        if (counts[side] < 5) {
            chosen[side][counts[side]++] = p;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < counts[side]; ++k) {
            FillBattleUnitEntryFromPerson(chosen[side][k], setup.Entry(side * 60 + k), k % 3, 5000 - 500 * k);
        }
        if (counts[side] > 0) {
            setup.SetCommander(side, chosen[side][0]);
        }
    }
    // The engine's root block has too little room left after the scenario for the battle heaps
    // (see the log line); the check takes them from a block of its own.
    ovgl::IMemoryAllocator* root = ovgl::GetSystem()->GetEmbeddedAllocator();
    std::printf("root allocator: largest free block %zu\n", root->GetLargestFree());
    std::fflush(stdout);
    static ovgl::CMemoryAllocator own;
    const size_t ownBytes = kMapHeapBytes + kSecondHeapBytes + kThirdHeapBytes + (16u << 20);
    static std::vector<uint8_t> ownBlock(ownBytes);
    own.Initialize(ownBlock.data(), ownBytes, 4, 4, 16);
    BattleHeaps heaps;
    if (!TakeBattleHeaps(&heaps, &own, kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes)) {
        std::printf("battle heaps not taken\n");
        std::fflush(stdout);
        return;
    }
    if (s_afterBattleMode) {
        // The report of a battle these officers fought: two of each side taken or killed.
        AfterBattleResult report;
        report.armies[0][0] = 0;
        report.armies[1][0] = 1;
        report.reinforced[1] = 1;
        report.armies[1][1] = 2;
        const int32_t figures[4][5] = {
            {18000, 12400, 2100, 3500, 1200}, {0}, {15000, 6100, 2600, 6300, 0}, {4000, 2500, 400, 1100, 0}};
        std::memcpy(report.figures, figures, sizeof(figures));
        // The armies led by the sides' first officers (the defender's second leads its
        // reinforcements); the attacker won.
        for (int a = 0; a < 3; ++a) {
            if (CGunzei* army = GetGunzei(a)) {
                army->SetCommander(chosen[a == 0 ? 0 : 1][a == 2 ? 4 : 0]);
                army->SetSpareValue(1, a == 0 ? 0 : 1);
            }
        }
        static int32_t captured[2], killed[1];
        captured[0] = chosen[1][1];
        captured[1] = chosen[1][2];
        killed[0] = chosen[1][3];
        report.captured[2] = captured;
        report.capturedCount[2] = 2;
        report.killed[3] = killed;
        report.killedCount[3] = 1;
        ReleaseBattleHeaps(&heaps);
        ShowAfterBattleDialog(report);
        std::printf("after-battle report closed\n");
        std::fflush(stdout);
        return;
    }
    if (s_directionsMode) {
        RunDirectionsCheck(&setup, &heaps);
        ReleaseBattleHeaps(&heaps);
        return;
    }
    if (s_duelMode) {
        RunDuelCheck(&setup, &heaps);
        ReleaseBattleHeaps(&heaps);
        return;
    }
    // "sample": the same battle as the sample battle, with its advisor's guidance; the advisor
    // speaks to the ruler of the player's force, here the first one.
    // "mapwar": the same battle unattended, under the map war panel, on the first city's map and
    // with reserves that keep it going for some seconds.
    if (CForce* force = s_sampleMode || s_battlePlans ? GetForce(firstForce) : nullptr) {
        force->SetPlayer(true);
    }
    // "battle plans": the player's force holds its first two plans, so the council's 秘策選択 opens its pick.
    if (CForce* force = s_battlePlans ? GetForce(firstForce) : nullptr) {
        int slot = 0;
        for (int plan = 0; plan < 20 && slot < 2; ++plan) {
            const CHisaku* h = GetHisakuTable() != nullptr ? GetHisakuTable()->GetHisaku(plan) : nullptr;
            if (h != nullptr && h->IsBound() && h->IsValid() && !h->IsFlagged()) {
                force->SetHisakuSlot(slot++, plan);
            }
        }
    }
    if (s_mapWarMode) {
        setup.SetMapId(0);
        setup.SetReserveTroops(0, 30000);
        setup.SetReserveTroops(1, 30000);
    }
    const int ok = s_mapWarMode ? RunBattle(&setup, -1, -1, 1, 0, 0, nullptr, &heaps)
                                : RunBattle(&setup, 0, -1, 0, 0, s_sampleMode ? 1 : 0, nullptr, &heaps);
    const BattleState* state = GetBattleState();
    std::printf("battle ended: %d result %d after %d ticks, reason %d, unattended %d\n", ok, int(state->resultCode),
                int(state->tickCount), int(state->endReason), int(state->unattendedNow));
    std::fflush(stdout);
    ReleaseBattleHeaps(&heaps);
}

bool s_monthStartMode = false;

// The month start's and the advisor's seams over the map, as the running game fills them.
void RunMonthStartCheck()
{
    UseCheckPorts();
    for (int f = 0; f < kForceCount && GetPlayerForce() == nullptr; ++f) {
        const CForce* candidate = GetForce(f);
        if (candidate != nullptr && candidate->IsValid()) {
            StartNewGame(0, f);
        }
    }
    const CForce* player = GetPlayerForce();
    const CDistrict* corps = GetPlayerRulerDistrict();
    if (player == nullptr || corps == nullptr) {
        std::printf("no player force: no month start\n");
        std::fflush(stdout);
        return;
    }
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        for (int i = 0; i < 3; ++i) {
            top->GetScreenEffect(i).End(0, 1); // the new game leaves the screen faded out
        }
    }
    GetMainScreen().ShowForceMap(player->GetIndex());
    IPlayerFlow& flow = GetPlayerFlow();
    std::printf("announcement 3\n");
    std::fflush(stdout);
    flow.ShowAnnouncementPicture(3);
    uint64_t marks = 0;
    for (int i = 0; i < corps->GetCityCount(); ++i) {
        marks |= uint64_t(1) << corps->GetCities()[i]->GetIndex();
    }
    std::printf("blink %llx\n", static_cast<unsigned long long>(marks));
    std::fflush(stdout);
    GetMainScreen().BlinkCities(marks);
    const CCity* city = corps->GetCities()[0];
    const int serving = city->GetPersonCount(kCityListServing);
    const int newcomer =
        serving > 0 ? city->GetPersonList(kCityListServing)[serving - 1]->GetId() : player->GetRulerId();
    std::printf("new officer %d in city %d\n", newcomer, city->GetIndex());
    std::fflush(stdout);
    flow.ShowNewOfficerDialog(newcomer, city->GetIndex());
    flow.ShowAnnouncementPicture(-1);
    const int advisor = GetForceAdvisorId(player->GetIndex());
    struct Line {
        int message, picture;
    };
    for (const Line& line : {Line{10972, 0}, Line{10975, 5}, Line{10976, -1}}) {
        WorldNotice notice;
        notice.messageId = line.message;
        notice.objects[notice.objectCount++] = GetPerson(advisor);
        notice.objects[notice.objectCount++] = GetPerson(player->GetRulerId());
        std::printf("guide line %d picture %d\n", line.message, line.picture);
        std::fflush(stdout);
        flow.ShowGuideNotice(advisor, line.picture, notice);
    }
    flow.EndGuidance();
    std::printf("month start seams done\n");
    std::fflush(stdout);
    GetMainScreen().CloseForceMap();
}

void RunMainScreenCheck()
{
    if (InitGame() == 0) {
        std::printf("no base scenario: no main screen\n");
        std::fflush(stdout);
        return;
    }
    if (s_battleMode) {
        RunBattleCheck();
        return;
    }
    if (s_loadMode) {
        WriteSaveSlot(0);
        WriteSaveSlot(6);
        char name[260] = {};
        const bool chosen = RunSavedataLoadDialog(name, int(sizeof(name)), 0);
        std::printf("load dialog: %d %s\n", chosen ? 1 : 0, name);
        std::fflush(stdout);
        return;
    }
    if (s_detailsKind != nullptr) {
        RunDetailsCheck();
        return;
    }
    if (s_dictionaryMode) {
        static PickItem items[40];
        for (int i = 0; i < 40; ++i) {
            items[i].object = GetPerson(i);
        }
        SetProgressPort(nullptr); // the none answers: every person is known
        std::printf("dictionary row: %d\n", RunPersonDictionary(nullptr, items, 40, 3, nullptr, 1));
        std::fflush(stdout);
        return;
    }
    if (!s_startupPage.empty()) {
        int result = -1;
        if (s_startupPage == "option") {
            result = RunOptionMenuLoop();
        } else if (s_startupPage == "pellagon") {
            result = RunPellagonPage();
        } else if (s_startupPage == "pellagon1" || s_startupPage == "pellagon2") {
            GetGameOptions().SetTieInBonusFlag(1, true); // one mark of each kind on page 1
            GetGameOptions().SetTieInBonusFlag(8, true); // and on page 2
            result = RunPellagonBonusPage(s_startupPage == "pellagon1" ? 1 : 2, nullptr, nullptr);
        } else if (s_startupPage == "harrowdeep") {
            result = RunHarrowdeepPage();
        } else if (s_startupPage == "pocketlark") {
            result = RunPocketlarkPage();
        } else if (s_startupPage == "registration") {
            result = RunNewBushouManageDialog(nullptr);
        } else if (s_startupPage == "newforce") {
            int unchanged = 1;
            result = RunNewForceManageDialog(nullptr, &unchanged);
        } else if (s_startupPage == "forcecolour") {
            result = RunNewForceColourDialog(nullptr);
        } else if (s_startupPage == "achievements") {
            result = RunAchievementsMenu();
        } else if (s_startupPage == "scenario") {
            result = RunScenarioSelection(nullptr, 250);
        } else if (s_startupPage == "forcepage") {
            // The new game's force step over the base scenario's forces.
            static PickItem forces[kForceCount];
            uint32_t count = 0;
            for (int f = 0; f < kForceCount; ++f) {
                if (GetForce(f) != nullptr && GetForce(f)->IsValid()) {
                    forces[count++] = PickItem{GetForce(f), 1, 0};
                }
            }
            result = PickForceOnMap(nullptr, forces, count);
        } else if (s_startupPage == "confirm") {
            // The base scenario's first force, as the new game's last step shows it.
            int force = 0;
            while (force < kForceCount && (GetForce(force) == nullptr || !GetForce(force)->IsValid())) {
                ++force;
            }
            result = RunStartupConfirmation(nullptr, 0, force);
        }
        std::printf("%s page: %d\n", std::string(s_startupPage).c_str(), result);
        std::fflush(stdout);
        return;
    }
    if (s_settingsMode) {
        std::printf("settings dialog: %d\n", RunSettingsDialog(2));
        std::fflush(stdout);
        return;
    }
    if (s_commandName != nullptr) {
        RunCommandCheck();
        return;
    }
    if (s_monthStartMode) {
        RunMonthStartCheck();
        return;
    }
    if (s_saveMode) {
        // A game in slot 0, so the summary shows its comment, figures and small map.
        WriteSaveSlot(0);
        EnumerateSaveSlots();
        std::printf("save dialog: %d\n", RunSaveSlotDialog());
        std::fflush(stdout);
        return;
    }
    MainScreenHolder holder;
    if (s_cityMode ? OpenCheckCityScreen(&holder) == 0 : !CreateMainScreenWindow(&holder, 0, 0, 1)) {
        std::printf("main screen not created\n");
        std::fflush(stdout);
        return;
    }
    SetMainScreenControlsShown(&holder, 1, 1, 1, 1, 1);
    SetMainScreenInputActive(&holder, 1);
    if (s_marchMode) {
        // Armies marching over the strategic map: four marches between held cities, a second apart.
        int cities[4] = {-1, -1, -1, -1};
        for (int c = 0, n = 0; c < kCityCount && n < 4; ++c) {
            if (GetCity(c) != nullptr && GetCity(c)->GetForceIndex() >= 0 &&
                (n == 0 || GetCity(c)->GetForceIndex() != GetCity(cities[n - 1])->GetForceIndex())) {
                cities[n++] = c;
            }
        }
        for (int i = 0; i < 4; ++i) {
            const int from = cities[i], to = cities[(i + 1) % 4];
            std::printf("march from %d to %d\n", from, to);
            std::fflush(stdout);
            ShowMainScreenArmyMarch(&holder, from, to);
            for (const uint32_t until = host::TimeGetTime() + 1000; host::TimeGetTime() < until;) {
                FrameStep();
            }
        }
        std::printf("marches done\n");
        std::fflush(stdout);
    }
    if (s_regionMapMode) {
        // The secret-strategy status's region map dialog over the main screen; its tabs turn the
        // page, the right button closes it.
        // Under the dialog id the main screen's status button pushes, so its title shows as in play.
        constexpr int kHisakuStatusDialogId = 25;
        PushDialogId(kHisakuStatusDialogId);
        std::printf("region map overview: %d\n", int(RunHisakuOverviewDialog(ovgl::GetRootAllocator(), nullptr)));
        RemoveDialogId(kHisakuStatusDialogId);
        std::fflush(stdout);
    }
    if (s_infoMode) {
        // The information command's button, and the world officer button of the centred menu
        // (292 x 484, the button at (36, 204), 110 x 36) it opens.
        const CTacMainBase* screen = GetMainScreenWindow(&holder);
        if (screen != nullptr && screen->m_buttons[1] != nullptr) {
            const Rect r = screen->m_buttons[1]->GetAbsoluteRect();
            std::printf("information at %d %d\n", r.x + r.w / 2, r.y + r.h / 2);
        }
        host::Rect client;
        host::GetClientRect(GetMainWindow(), &client);
        const int left = (client.Width() - 292) / 2 + 36 + 55;
        const int top = (client.Height() - 484) / 2 + 18;
        std::printf("officers at %d %d\n", left, top + 204);
        std::printf("forces at %d %d\n", left, top + 124);
        std::printf("cities at %d %d\n", left, top + 164);
        std::fflush(stdout);
    }
    MainScreenResult result;
    while (!PollMainScreenResult(&holder, &result)) {
        if (FrameStep() != 0) {
            break;
        }
    }
    std::printf("main screen result: city %d\n", result.targetCity);
    std::fflush(stdout);
    DestroyMainScreenWindow(&holder);
}

bool s_eventMode = false;
bool s_userMatchMode = false;

// A new game's opening event played for real: the event map, the portraits, the effects, the
// skip button and the result window.
void RunEventCheck()
{
    if (InitGame() == 0 || StartNewGame(1, 2) == 0) {
        std::printf("no new game: no event\n");
        std::fflush(stdout);
        return;
    }
    GetEventInterface().Start(0, 0);
    // The new game's set-up leaves the screen faded out for the main screen to fade in.
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        for (int i = 0; i < 3; ++i) {
            top->GetScreenEffect(i).End(0, 1);
        }
    }
    std::printf("opening event ran: %d\n", RunEventTriggerOfType(0, -1, -1, 0));
    std::fflush(stdout);
}

// The game's own start-up, with the game replaced by the message check and the dialog (or the widgets).
class CCheckStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override
    {
        if (s_widgetMode) {
            RunWidgetCheck();
            return;
        }
        if (s_mainScreenMode) {
            RunMainScreenCheck();
            return;
        }
        if (s_editorMode) {
            RunEditorCheck();
            return;
        }
        if (s_eventMode) {
            RunEventCheck();
            return;
        }
        if (s_userMatchMode) {
            // The balance parameters hold the match's limits.
            if (InitGame() == 0) {
                std::printf("no game data\n");
                return;
            }
            // As after the start menu: the screen faded in.
            if (CQorvuSpriteScreen* top = GetTopScreen()) {
                for (int i = 0; i < 3; ++i) {
                    top->GetScreenEffect(i).End(0, 1);
                }
            }
            std::printf("user match fought: %d\n", RunUserMatchRoundForCheck());
            std::fflush(stdout);
            return;
        }
        host::Rect client;
        host::GetClientRect(GetMainWindow(), &client);
        std::printf("window client %dx%d\n", client.Width(), client.Height());
        RunMessageCheck();
        CCheckDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 600;
        setup.height = 300;
        dialog.Setup(setup);
        dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
        dialog.BuildFrame();
        dialog.CreateButtons();
        const int32_t result = dialog.DoModal();
        dialog.DestroyButtons();
        std::printf("modal result %d\n", int(result));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    s_widgetMode = argc > 1 && std::string_view(argv[1]) == "widgets";
    s_infoMode = argc > 1 && std::string_view(argv[1]) == "info";
    s_saveMode = argc > 1 && std::string_view(argv[1]) == "save";
    s_loadMode = argc > 1 && std::string_view(argv[1]) == "load";
    s_settingsMode = argc > 1 && std::string_view(argv[1]) == "settings";
    s_dictionaryMode = argc > 1 && std::string_view(argv[1]) == "dictionary";
    s_detailsKind = argc > 2 && std::string_view(argv[1]) == "details" ? argv[2] : nullptr;
    s_helpTopic = s_detailsKind != nullptr && argc > 3 ? std::atoi(argv[3]) : s_helpTopic;
    s_cityMode = argc > 1 && std::string_view(argv[1]) == "city";
    s_checkCity = s_cityMode && argc > 2 ? std::atoi(argv[2]) : -1;
    s_regionMapMode = argc > 1 && std::string_view(argv[1]) == "regionmap";
    s_marchMode = argc > 1 && std::string_view(argv[1]) == "march";
    s_duelMode = argc > 1 && std::string_view(argv[1]) == "duel";
    s_afterBattleMode = argc > 1 && std::string_view(argv[1]) == "afterbattle";
    s_sampleMode = argc > 1 && std::string_view(argv[1]) == "sample";
    s_battlePlans = argc > 2 && std::string_view(argv[1]) == "battle" && std::string_view(argv[2]) == "plans";
    s_mapWarMode = argc > 1 && std::string_view(argv[1]) == "mapwar";
    s_directionsMode = argc > 1 && std::string_view(argv[1]) == "directions";
    s_directionKind = s_directionsMode && argc > 2 ? std::atoi(argv[2]) : -1;
    s_directionHoldMs = s_directionsMode && argc > 3 ? std::atoi(argv[3]) : -1;
    s_battleMode = s_mapWarMode || s_duelMode || s_afterBattleMode || s_sampleMode || s_directionsMode ||
                   (argc > 1 && std::string_view(argv[1]) == "battle");
    s_commandName = argc > 2 && std::string_view(argv[1]) == "command" ? argv[2] : nullptr;
    s_monthStartMode = argc > 1 && std::string_view(argv[1]) == "monthstart";
    for (const char* page : {"option", "pellagon", "pellagon1", "pellagon2", "harrowdeep", "pocketlark", "registration",
                             "newforce", "forcecolour", "achievements", "scenario", "confirm", "forcepage"}) {
        if (argc > 1 && std::string_view(argv[1]) == page) {
            s_startupPage = page;
        }
    }
    s_mainScreenMode = !s_startupPage.empty() || s_infoMode || s_saveMode || s_loadMode || s_settingsMode ||
                       s_dictionaryMode || s_cityMode || s_detailsKind != nullptr || s_regionMapMode || s_marchMode ||
                       s_battleMode || s_commandName != nullptr || s_monthStartMode ||
                       (argc > 1 && std::string_view(argv[1]) == "mainscreen");
    s_editorFaceMode = argc > 1 && std::string_view(argv[1]) == "editorface";
    s_editorMenuMode = argc > 1 && std::string_view(argv[1]) == "editormenu";
    s_eventMode = argc > 1 && std::string_view(argv[1]) == "event";
    s_userMatchMode = argc > 1 && std::string_view(argv[1]) == "usermatch";
    s_editorMode = s_editorFaceMode || s_editorMenuMode || (argc > 1 && std::string_view(argv[1]) == "editor");
    static int s_instance; // the program's instance: any address of ours
    WireEngine();
    static CCheckStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    return WinMain(&s_instance, nullptr, "", 1);
}
