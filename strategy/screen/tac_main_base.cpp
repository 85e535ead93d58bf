/*
 * Runs the command layer of the main strategy screen: it builds the buttons, panels, hint line and
 * sub-menu, decides which can be seen and used, and turns clicks into command dialogs. A button's
 * event passes through OnEvent to DispatchMainCommand, which drops it while input is off or a
 * message is open, and then to RunCommand, which opens a sub-menu or runs a dialog. ShowControls
 * clears the screen around a dialog and brings it back; RefreshMainPanels and UpdateCommandButtons
 * then follow the changed game state. Leaving is requested through m_leaveRequested and the result
 * fields. Create comes first, and ReleaseSprite undoes it.
 */
#include "strategy/screen/tac_main_base.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "blit/surface.h"
#include "game/advisor.h"
#include "game/game.h"
#include "game/main_screen_control.h"
#include "game/month_start.h"
#include "game/petitions.h"
#include "host/clock.h"
#include "info/force_columns.h"
#include "info/info_window.h"
#include "info/list_column.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/startup.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/hensei_command.h"
#include "strategy/commands/hensei_dialog.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/hisaku_kaihatsu.h"
#include "strategy/commands/hisaku_kaihatsu_dialog.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/houbi_command.h"
#include "strategy/commands/houbi_dialog.h"
#include "strategy/commands/kanshaku_command.h"
#include "strategy/commands/kanshaku_dialog.h"
#include "strategy/commands/kazou.h"
#include "strategy/commands/kazou_dialog.h"
#include "strategy/commands/kensaku.h"
#include "strategy/commands/kensaku_dialog.h"
#include "strategy/commands/middle_map_dialog.h"
#include "strategy/commands/shinsetsu_command.h"
#include "strategy/commands/shinsetsu_dialog.h"
#include "strategy/commands/shobatsu.h"
#include "strategy/commands/shobatsu_dialog.h"
#include "strategy/commands/sortie.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/travel_dialogs.h"
#include "strategy/commands/travel_orders.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/city_talk.h"
#include "strategy/screen/function_menu.h"
#include "strategy/screen/hisaku_button_faces.h"
#include "strategy/screen/main_panels.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_utils.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

// A step in which the advisor speaks: the screen takes no input and shows no balloon meanwhile.
template <class Step> void RunQuietly(CTacMainBase* screen, Step&& step)
{
    // The old value is put back instead of a plain 1, so calls can nest: an inner call finds 0,
    // restores 0, and input stays off until the outer step ends.
    const int32_t wasActive = screen->m_inputActive;
    screen->m_inputActive = 0;
    if (IsSpectatorMode() == 0) {
        HideBalloonTooltip();
    }
    step();
    screen->m_inputActive = wasActive;
    // With input off before the step too, a balloon that the step brought up would have no pointer
    // event to take it away, so it is hidden here.
    if (wasActive == 0) {
        HideBalloonTooltip();
    }
}

constexpr int kScreenImageSet = 0;
constexpr uint32_t kScreenPriority = 20000;
constexpr int kHisakuStatusDialogId = 25;
constexpr int kOfficerListDialogId = 31;
constexpr int kTakeOverDialogId = 55;
constexpr int32_t kCommandPickForces = 43;
constexpr int kForceColumnFame = 46; // the force list's fame column: the take-over list's order
constexpr int kForceDistrictCap = 4;
constexpr int kMessageAskTakeOver = 5026;
constexpr int kMessageConfirmTakeOver = 5027;
constexpr int kMessageEndActiveHisaku = 10176;
// Above the city screen's selection map (2049-2051), which fills the right-hand panel under them.
constexpr uint32_t kMainButtonPriority = 2052;
// Greater than kSubMenuPanelPriority by 120, so the sub-menu's buttons lie over the panel that
// frames them.
constexpr uint32_t kSubButtonPriority = 268'435'686;
constexpr uint32_t kTalkButtonPriority = 2148;
constexpr uint32_t kMaxTickGapMs = 300; // a longer pause does not jump the effects
constexpr uint32_t kPanelPriority = 2047;
constexpr uint32_t kHintPriority = 327'690;
constexpr Rect kHintRect{274, 96, 360, 20}; // from layout rect 0
constexpr int kMessageHintGreeting = 10145;
constexpr int kMessageDevelop = 10146;
constexpr int kMessageCouncil = 10147;
constexpr int kMessageUseHisaku = 10148;
constexpr int kMessageHisakuInEffect = 10149;
constexpr int kMessageMilitary = 10150;
constexpr int kMessageMovement = 10153;
constexpr int kMessageDiplomacy = 10156;
constexpr int kMessagePersonnel = 10157;
constexpr int kMessageCorps = 10162;
constexpr int kMessageEndTurn = 10166;
constexpr int kMessageNotInRulerCorps = 10167;
constexpr int kMessageDevelopNearby = 10175;
constexpr int kMessageNoHisaku = 10221;
constexpr int kImageSubMenuFrame = 202;
constexpr uint32_t kSubMenuPanelPriority = 268'435'566;
constexpr int kSubMenuPanelIndex = 100000; // overflows the index word: the id maps to no command
constexpr int kSubMenuCount = 5;
constexpr int kFacilitySubMenu = 4;

// itemCount sizes the panel, while frameWidth is the part that gets painted. Three items make a
// panel of 8 + 3 * 66 + 8 = 214 pixels with a frame of 198, so the last 16 stay clear. The items
// are command numbers, and -1 fills the unused places.
struct SubMenuEntry {
    int itemCount;
    int frameWidth;
    FieldPoint offset; // added to the given position, else to layout rect 0's
    int items[4];
};

// clang-format off
constexpr SubMenuEntry kSubMenus[kSubMenuCount] = {
    {3, 198, {503, 0}, {22, 23, 24, -1}}, // corps
    {4, 265, {408, 0}, {25, 26, 27, 28}}, // personnel: the frame leaves the panel's last 15 pixels clear
    {2, 134, {320, 0}, {18, 19, -1, -1}}, // movement
    {2, 134, {250, 0}, {20, 21, -1, -1}}, // military
    {3, 198, {0, 0}, {29, 30, 31, -1}},   // facility (the city screen)
};
// clang-format on

enum SubjectKind : int {
    kSubjectCity,      // the screen's city
    kSubjectForce,     // the player's force
    kSubjectRulerCity, // the city of the player's ruler
    kSubjectRulerCorps // the corps of the player's ruler
};

// Ties a sub-command to its check, to the kind of index that the check takes, and to the place
// where the check leaves its refusal text. The reason is to be read right after a refusal, as
// CheckSubCommand does.
struct SubCommandCheck {
    int index;
    SubjectKind subject;
    int (*check)(int subject);
    CommandReasonText* (*reason)();
};

// clang-format off
constexpr SubCommandCheck kSubCommandChecks[] = {
    {18, kSubjectCity, CheckIdouAvailable, GetIdouReason},
    {19, kSubjectCity, CheckYobiyoseAvailable, GetYobiyoseReason},
    {21, kSubjectCity, CheckYusouAvailable, GetYusouReason},
    {22, kSubjectForce, CheckNewCorpsAvailable, GetNewCorpsReason},
    {23, kSubjectRulerCity, CheckHenseiAvailable, GetHenseiReason},
    {24, kSubjectForce, CheckCorpsSettingsAvailable, GetCorpsSettingsReason},
    {26, kSubjectRulerCity, CheckHoubiAvailable, GetHoubiReason},
    {27, kSubjectRulerCorps, CheckKanshakuAvailable, GetKanshakuReason},
};
// clang-format on

const SubCommandCheck* FindSubCommandCheck(int index)
{
    // Commands 20, 25 and 28 have no row, since CheckSubCommand tests them by itself; 29 to 31
    // have none either and fall through to its corps test. Callers must therefore expect null.
    for (const SubCommandCheck& check : kSubCommandChecks) {
        if (check.index == index) {
            return &check;
        }
    }
    return nullptr;
}

// The result is a force, city or corps index depending on the kind, so it may be passed only to a
// check or command that takes the same kind. The city argument matters for kSubjectCity alone; the
// other kinds ask for the player's own.
int SubCommandSubject(SubjectKind kind, int city)
{
    switch (kind) {
    case kSubjectForce:
        return GetPlayerForceIndex();
    case kSubjectRulerCity:
        return GetPlayerRulerCityIndex();
    case kSubjectRulerCorps:
        return GetPlayerRulerDistrictIndex();
    default:
        return city;
    }
}

// The enabled narration of sub-commands 18-28.
int SubCommandNarration(int index)
{
    // The table runs in command order from 18, not in message order: command 20 takes entry 2,
    // which is 10151, and command 26 takes entry 8, which is 10158. The facility commands 29 to 31
    // give -1, which MessageText turns into an empty string.
    constexpr int kNarrations[] = {10154, 10155, 10151, 10152, 10163, 10164, 10165, 10159, 10158, 10160, 10161};
    return index >= 18 && index <= 28 ? kNarrations[index - 18] : -1;
}

// Looks up a message without arguments. A negative id gives an empty string, so callers can pass
// on a "no message" result unchecked. The text returned for other ids lives in the scratch ring
// and is not the caller's to free.
const char* MessageText(int id)
{
    if (id < 0) {
        return "";
    }
    MessageRequest request;
    MakeMessageRequest(id, &request);
    const char* text = GetMessageText(&request);
    // The message text lives in one shared buffer: each narration keeps a copy in the scratch ring.
    return FormatScratchString(GetScratchRing(), "%s", text != nullptr ? text : "");
}
// Panel sprites 0-3 take these layout rectangles.
constexpr int kPanelLayout[kMainPanelCount] = {4, 1, 2, 0};

// The values index both kButtons and m_buttons and are also the control index inside a button's
// id, so a new command needs a row at the same place in the table. The sub-commands must stay one
// unbroken run from kCmdFirstSub to kCmdLastSub, because CloseSubMenu hides that whole range; the
// talk button lies outside it and stays.
enum MainCommand : int {
    kCmdOfficers = 0,
    kCmdInformation = 1,
    kCmdFunctionMenu = 2,
    kCmdHisakuStatus = 3,
    kCmdTakeOver = 4,
    kCmdMainMap = 5,
    kCmdCityTooltip = 8,
    kCmdUseHisaku = 9,
    kCmdCouncil = 10,
    kCmdDevelopHisaku = 11,
    kCmdMilitary = 12,
    kCmdMovement = 13,
    kCmdDiplomacy = 14,
    kCmdPersonnel = 15,
    kCmdCorps = 16,
    kCmdEndTurn = 17,
    kCmdFirstSub = 18,
    kCmdMove = 18,
    kCmdSummon = 19,
    kCmdSortie = 20,
    kCmdTransport = 21,
    kCmdNewCorps = 22,
    kCmdHensei = 23,
    kCmdCorpsSettings = 24,
    kCmdKazou = 25,
    kCmdReward = 26,
    kCmdRanks = 27,
    kCmdShobatsu = 28,
    kCmdUseFacility = 29,
    kCmdBuildFacility = 30,
    kCmdUpgradeFacility = 31,
    kCmdLastSub = 31,
    kCmdTalk = 32,
};
// The talk button is shown while the city's counter is below this, so at counter values 0, 1 and
// 2.
constexpr int kCityTalksPerMonth = 3;
// The talk button's faces: light or dark by the city's picture layout, the counsel's faces 6 on.
constexpr int kTalkImageLight = 178;
constexpr int kTalkImageDark = 181;
constexpr int kTalkImageCounselShift = 6;
constexpr uint8_t kTalkLightLayouts[kCityLayoutCount] = {1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0};

// Gives the first of three consecutive pictures. Layout 3 has a 0 in the table and so takes the
// dark base 181; when a petition can be submitted it becomes 187, and the faces are 187 to 189. A
// layout outside the table falls back to the light base.
int TalkButtonImageBase(int cityIndex)
{
    const int layout = GetCityLayout(cityIndex);
    int base =
        layout >= 0 && layout < kCityLayoutCount && kTalkLightLayouts[layout] == 0 ? kTalkImageDark : kTalkImageLight;
    const CCity* city = GetCity(cityIndex);
    if (city != nullptr && CanSubmitPetition(GetForce(city->GetForceIndex()), city) != 0) {
        base += kTalkImageCounselShift;
    }
    return base;
}

// Only the position depends on the screen size, through Interpolate; width and height are the same
// at every resolution.
struct LayoutEntry {
    int32_t x[3]; // at widths 1024, 1280, 1920
    int32_t y[3]; // at heights 576, 720, 1200
    int32_t w, h;
};

// clang-format off
constexpr LayoutEntry kLayout[kMainLayoutRectCount] = {
    {{8, 215, 535}, {453, 597, 1077}, 840, 132},   // bottom panel
    {{717, 956, 1276}, {219, 363, 843}, 308, 384}, // right panel
    {{-1, 23, 63}, {32, 33, 73}, 186, 464},        // left panel
    {{-1, 23, 63}, {32, 33, 73}, 186, 464},
    {{-21, 0, 41}, {-1, 0, 40}, 792, 40},          // top bar
};

struct ButtonEntry {
    int layout; // -1: not created
    Rect rect;  // offset from the layout rectangle and size
    int imageBase;
    bool shownAtStart;
};

// The row number is the command number, so rows cannot be moved or dropped; 6 and 7 keep their
// places with layout -1. Row 17 is the end-of-turn button: at 1280 x 720 layout rectangle 0 starts
// at (215, 597), which puts the button at (850, 632).
constexpr ButtonEntry kButtons[kMainCommandCount] = {
    {1, {101, 314, 64, 44}, 133, true},
    {1, {170, 314, 64, 44}, 137, true},
    {1, {32, 314, 64, 44}, 141, true},
    {1, {239, 314, 64, 44}, 129, true},
    {1, {101, 314, 64, 44}, 145, true},
    {1, {210, 252, 68, 48}, 125, true},
    {-1, {10, 20, 56, 40}, -1, false},
    {-1, {116, 20, 56, 40}, -1, false},
    {2, {70, 32, 44, 20}, 141, false},
    {0, {161, 21, 120, 108}, 110, true},
    {0, {3, 35, 200, 56}, 89, true},
    {0, {3, 76, 200, 56}, 93, true},
    {0, {274, 32, 80, 64}, 76, true},
    {0, {345, 32, 80, 64}, 80, true},
    {0, {416, 32, 80, 64}, 68, true},
    {0, {487, 32, 80, 64}, 84, true},
    {0, {558, 32, 80, 64}, 72, true},
    {0, {635, 35, 104, 88}, 114, true},
    {0, {325, 4, 56, 36}, 32, false},
    {0, {391, 4, 56, 36}, 12, false},
    {0, {256, 4, 56, 36}, 8, false},
    {0, {322, 4, 56, 36}, 16, false},
    {0, {508, 4, 56, 36}, 0, false},
    {0, {574, 4, 56, 36}, 20, false},
    {0, {640, 4, 56, 36}, 28, false},
    {0, {414, 4, 56, 36}, 52, false},
    {0, {480, 4, 56, 36}, 24, false},
    {0, {546, 4, 56, 36}, 36, false},
    {0, {612, 4, 56, 36}, 4, false},
    {0, {5, 4, 56, 36}, 56, false},
    {0, {71, 4, 56, 36}, 60, false},
    {0, {132, 4, 56, 36}, 64, false},
    {0, {0, 0, 54, 40}, 178, false},
};
// clang-format on

uint32_t s_lastTick = 0;

// Without a display manager the size falls back to 1024 x 576, the first column of the layout
// table, so positions can still be worked out.
int32_t ScreenWidth()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenWidth() : 1024;
}

int32_t ScreenHeight()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenHeight() : 576;
}

// Linear between the low and middle size, and again between the middle and high size. For x values
// 8, 215, 535 and a width of 1600 the second branch gives (320 * 535 + 320 * 215) / 640 = 375.
// Sizes outside the range are not clamped: they continue the nearer line, so a width of 2560 gives
// 855.
int32_t Interpolate(const int32_t v[3], int32_t size, int32_t low, int32_t mid, int32_t high)
{
    if (size <= mid) {
        return (v[0] * (mid - size) + v[1] * (size - low)) / (mid - low);
    }
    return ((size - mid) * v[2] + (high - size) * v[1]) / (high - mid);
}

bool IsMessageWindowOpen()
{
    CMesWin* window = GetMessageWindow();
    return window != nullptr && window->IsMessageOpen();
}

// Raises the one colour channel at the given shift by 48 and leaves it in its place, with the
// other bits zero. The cap at 255 keeps a bright channel from carrying into the next: 0x80 becomes
// 0xB0, while 0xE0 would be 272 and becomes 0xFF.
uint32_t uintLowByteUp(uint32_t tint, int shift)
{
    const uint32_t v = ((tint >> shift) & 0xFFu) + 48u;
    return (v > 255u ? 255u : v) << shift;
}

} // namespace

// Takes the screen size as arguments, so a layout can be worked out for a size that is not the
// current one. An unknown rectangle is logged and gives an empty one at the origin.
Rect GetMainLayoutRectFor(int rect, int32_t screenWidth, int32_t screenHeight)
{
    if (rect < 0 || rect >= kMainLayoutRectCount) {
        LogLine(FormatScratchString(GetScratchRing(), "main screen: layout rect %d out of range\n", rect));
        return Rect{};
    }
    const LayoutEntry& e = kLayout[rect];
    return Rect{Interpolate(e.x, screenWidth, 1024, 1280, 1920), Interpolate(e.y, screenHeight, 576, 720, 1200), e.w,
                e.h};
}

Rect GetMainLayoutRect(int rect)
{
    return GetMainLayoutRectFor(rect, ScreenWidth(), ScreenHeight());
}

// Each item takes 66 pixels, with a margin of 8 at both ends: two items give 148 and four give
// 280. CreateSubMenuPanel makes its surface for four, so a menu with more items would need a
// larger surface there.
Size CalcSubMenuPanelSize(int itemCount)
{
    return Size{8 + itemCount * 66 + 8, 48};
}

// Brightens the three low channels and sets the top byte to 0x40 whatever it held before:
// 0xFF80E010 becomes 0x40B0FF40.
uint32_t BrightenTint(uint32_t tint)
{
    return uintLowByteUp(tint, 0) | uintLowByteUp(tint, 8) | uintLowByteUp(tint, 16) | 0x40000000u;
}

// The right and bottom edges are outside: a view at x 10 with width 5 takes x 10 to 14. A null
// view or one without area contains no point, so callers need no test of their own for these.
int IsPointInView(const CView* view, const FieldPoint& point)
{
    if (view == nullptr || view->m_w <= 0 || view->m_h <= 0) {
        return 0;
    }
    return point.x >= view->m_x && point.y >= view->m_y && point.x < view->m_x + view->m_w &&
                   point.y < view->m_y + view->m_h
               ? 1
               : 0;
}

int GetMainCommandNumber(uint32_t controlId)
{
    return GetControlIndex(kMainCommandDialogId, controlId);
}

CTacMainBase::CTacMainBase()
{
    m_flags |= ViewFlags::kNewView;
}

// ReleaseSprite may already have run. It clears the button, panel and heap pointers as it frees
// them, so this second pass finds none of those left to free.
CTacMainBase::~CTacMainBase()
{
    CTacMainBase::ReleaseSprite();
}

// Null has two meanings: the index is out of range, which is logged, or the button was left out or
// could not be made, which is not logged here.
CQorvuNarButton* CTacMainBase::GetButton(int index) const
{
    if (index < 0 || index >= kMainCommandCount) {
        LogLine(FormatScratchString(GetScratchRing(), "main screen: button %d out of range\n", index));
        return nullptr;
    }
    return m_buttons[index];
}

// Returns 1 also for a row that is skipped on purpose, and 0 when memory or a surface is lacking.
// Create treats a 0 as fatal for kCmdUseHisaku alone and carries on without the other buttons.
int CTacMainBase::CreateButton(int index)
{
    const ButtonEntry& entry = kButtons[index];
    // The main map and talk buttons exist on the city screen only; elsewhere their entries stay
    // null, as do those of the two rows without a layout.
    if (entry.layout < 0 || (index == kCmdMainMap && !IsCityScreen()) || (index == kCmdTalk && !IsCityScreen())) {
        return 1;
    }
    // The object is built in a raw block, so ReleaseSprite has to call the destructor itself and
    // give the block back to this same allocator; a plain delete would be wrong.
    void* block =
        m_parentAllocator->AllocAligned(sizeof(CQorvuNarButton), alignof(CQorvuNarButton), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0; // skipped: every later use tests the pointer
    }
    CQorvuNarButton* button = new (block) CQorvuNarButton();
    const Rect layout = GetMainLayoutRect(entry.layout);
    // The talk button must be tested first: its index 32 is above kCmdFirstSub, and the second
    // test alone would give it the sub-menu buttons' priority.
    const uint32_t priority =
        index == kCmdTalk ? kTalkButtonPriority : (index >= kCmdFirstSub ? kSubButtonPriority : kMainButtonPriority);
    const Rect rect{layout.x + entry.rect.x, layout.y + entry.rect.y, entry.rect.w, entry.rect.h};
    PlaceView(button, m_parentAllocator, int32_t(MakeControlId(kMainCommandDialogId, index)), priority, this, rect);
    const int b = entry.imageBase;
    if (index == kCmdTalk) {
        SetButtonStateImages(button, b, b + 1, b + 2, b + 2, b + 2, b + 2);
    } else if (index == kCmdUseHisaku) {
        // Six faces of its own: the strategy in effect is drawn onto them.
        button->m_flags |= ViewFlags::kOwnsStateSurfaces;
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            CQorvuSurface* face = NewSurface(m_parentAllocator);
            if (face == nullptr || !face->Create(entry.rect.w, entry.rect.h, m_parentAllocator)) {
                DeleteSurface(face);
                // The half-made button is still recorded and linked as a child, so the teardown
                // finds it and the faces it already has. The 0 then makes Create give up.
                m_buttons[index] = button;
                AddChild(button);
                return 0;
            }
            DrawHisakuButtonFace(state, face);
            SetButtonStateSurface(button, state, face, nullptr);
        }
    } else if (index == kCmdDevelopHisaku) {
        // These four surfaces are held by the screen and not by the button, which does not get
        // kOwnsStateSurfaces. Several states share one surface, so a button that freed its own
        // would free the same one twice; ReleaseSprite deletes them through m_kaihatsuFaces.
        for (int k = 0; k < 4; ++k) {
            CQorvuSurface* face = NewSurface(m_parentAllocator);
            if (face == nullptr || !face->Create(entry.rect.w, entry.rect.h, m_parentAllocator)) {
                DeleteSurface(face);
                continue;
            }
            Rect r;
            if (CQorvuSurface* sheet = FindImageRect(b + k, &r)) {
                BlitCopyScaled(Rect{0, 0, entry.rect.w, entry.rect.h}, r, face, sheet);
            }
            m_kaihatsuFaces[k] = face;
        }
        // Six states share four pictures: states 2 and 3 take face 2, and states 4 and 5 take face
        // 3. This is the same mapping as the plain buttons get from b + 2 and b + 3.
        constexpr int kFaceOfState[CQorvuButton::kStateCount] = {0, 1, 2, 2, 3, 3};
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            SetButtonStateSurface(button, state, m_kaihatsuFaces[kFaceOfState[state]], nullptr);
        }
    } else {
        SetButtonStateImages(button, b, b + 1, b + 2, b + 2, b + 3, b + 3);
    }
    button->Refresh();
    button->m_flags |= ViewFlags::kAlphaHitTest;
    if (!entry.shownAtStart) {
        button->SetVisible(0);
        button->SetInputEnabled(0);
    }
    m_buttons[index] = button;
    AddChild(button);
    return 1;
}

// Serves two cases. On a screen that already exists it takes over the city and the permission,
// redraws, and ignores the allocator argument; otherwise it builds everything. A return of 0 can
// leave a partly built screen behind, which ReleaseSprite must then clear.
int CTacMainBase::Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator)
{
    // Set ahead of the test below, so an existing screen also gets the new permission before its
    // panels and buttons are refreshed.
    m_commandsAllowed = allowCommands;
    if (m_parentAllocator != nullptr) {
        m_cityIndex = city;
        RefreshMainPanels(this);
        UpdateCommandButtons();
        return 1;
    }
    if (allocator == nullptr) {
        LogLine("main screen: no allocator\n");
        return 0;
    }
    LoadImageSet(kScreenImageSet);
    // Until this is set from outside, DispatchMainCommand and OnRButtonUp ignore what the user
    // does, so the half-built screen cannot start a command.
    m_inputActive = 0;
    m_cursorX = m_cursorY = 0;
    // Stored before the first step that can fail. It marks the screen as created, and
    // ReleaseSprite needs it both to free the blocks and to know that the image set was loaded.
    m_parentAllocator = allocator;
    m_heapBlock = allocator->AllocAligned(kHeapBytes, 16, &ovgl::kProgramRecord);
    if (m_heapBlock == nullptr) {
        LogLine("main screen: no block for the working heap\n");
        return 0;
    }
    // 16-byte blocks, as every other heap gives: the dialogs build any object in it.
    m_heap.Initialize(m_heapBlock, kHeapBytes, 4, 4, 16);
    m_cityIndex = city;
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    m_allocator = allocator;
    m_priority = kScreenPriority;
    m_id = 0;
    SetParent(nullptr);
    Place(Rect{0, 0, w, h});
    m_leaveRequested = 0;
    m_resultCity = -1;
    m_resultValue = -1;
    CreatePanels();
    CreateSubMenuPanel();
    for (int i = 0; i < kMainCommandCount; ++i) {
        // The use-strategy button cannot be missing its faces, because UpdateCommandButtons draws
        // into the surface of each of its states. For the other buttons a null entry is enough and
        // the loop goes on.
        if (CreateButton(i) == 0 && i == kCmdUseHisaku) {
            LogLine("main screen: no surfaces for the secret-strategy faces\n");
            return 0; // what was made is freed by the teardown
        }
    }
    CreateHint();
    // Both calls draw into the widgets made above, so they have to come last. UpdateCommandButtons
    // also closes the sub-menu, which leaves the new screen with its sub-command buttons hidden.
    RefreshMainPanels(this);
    UpdateCommandButtons();
    return 1;
}

// Makes a sprite and its surface for each panel, hidden until ShowControls asks for it. Both
// pointers are stored together at the end of the loop body, so a panel has both or neither, and
// one that fails does not stop the others.
void CTacMainBase::CreatePanels()
{
    for (int p = 0; p < kMainPanelCount; ++p) {
        const Rect rect = GetMainLayoutRect(kPanelLayout[p]);
        CQorvuSurface* surface = NewSurface(m_parentAllocator);
        if (surface == nullptr || !surface->Create(rect.w, rect.h, m_parentAllocator)) {
            DeleteSurface(surface);
            continue; // the panel is left out; its drawing tests the pointer
        }
        void* block =
            m_parentAllocator->AllocAligned(sizeof(CQorvuSprite), alignof(CQorvuSprite), &ovgl::kProgramRecord);
        // The surface is not yet recorded in m_panelSurfaces at this point, so it must be deleted
        // here or it would be lost.
        if (block == nullptr) {
            DeleteSurface(surface);
            continue;
        }
        CQorvuSprite* sprite = new (block) CQorvuSprite();
        sprite->SetSurface(surface, kPanelPriority, nullptr, int32_t(BlitOp::Blend));
        sprite->MoveXY(rect.x, rect.y);
        sprite->SetAlpha(255);
        sprite->SetVisible(0);
        m_panelSprites[p] = sprite;
        m_panelSurfaces[p] = surface;
    }
}

// Makes one panel that all the sub-menus share, sized for four items at 280 x 48; OpenSubMenu
// repaints it and narrows it to the menu at hand. It has no parent yet: AttachSprites links it to
// the window.
void CTacMainBase::CreateSubMenuPanel()
{
    const Size size = CalcSubMenuPanelSize(4);
    CQorvuSurface* surface = NewSurface(m_parentAllocator);
    void* block = m_parentAllocator->AllocAligned(sizeof(CQorvuButton), alignof(CQorvuButton), &ovgl::kProgramRecord);
    // The panel and its surface are wanted together. If one is lacking, the other is given back
    // and both members stay null; IsSubMenuOpen then relies on m_openSubMenu.
    if (surface == nullptr || block == nullptr || !surface->Create(size.w, size.h, m_parentAllocator)) {
        DeleteSurface(surface);
        if (block != nullptr) {
            m_parentAllocator->Free(block);
        }
        return;
    }
    CQorvuButton* panel = new (block) CQorvuButton();
    PlaceView(panel, m_parentAllocator, int32_t(MakeControlId(kMainCommandDialogId, kSubMenuPanelIndex)),
              kSubMenuPanelPriority, nullptr, Rect{0, 0, size.w, size.h});
    const Rect whole{0, 0, size.w, size.h};
    // The states all point to the same surface, so one repaint in OpenSubMenu changes the panel in
    // each state. The panel does not own it, and ReleaseSprite deletes it separately.
    for (int k = 0; k < CQorvuButton::kStateCount; ++k) {
        SetButtonStateSurface(panel, k, surface, &whole);
    }
    panel->m_flags |= ViewFlags::kAlphaHitTest;
    panel->SetAlpha(255);
    panel->SetVisible(0);
    panel->SetInputEnabled(0);
    m_subMenuPanel = panel;
    m_subMenuSurface = surface;
}

// The hint sprite is a member, so only its surface is allocated. The ruler's greeting becomes the
// default text when commands are allowed and there is a ruler; otherwise the default is empty.
void CTacMainBase::CreateHint()
{
    const Rect layout = GetMainLayoutRect(0);
    CQorvuSurface* surface = NewSurface(m_parentAllocator);
    if (surface == nullptr || !surface->Create(kHintRect.w, kHintRect.h, m_parentAllocator)) {
        DeleteSurface(surface);
        return;
    }
    m_hint.ResetState();
    m_hint.SetSurface(surface, kHintPriority, nullptr, int32_t(BlitOp::Blend));
    m_hint.MoveXY(layout.x + kHintRect.x, layout.y + kHintRect.y);
    m_hint.SetVisible(0);
    const char* greeting = "";
    if (m_commandsAllowed != 0) {
        if (CPerson* ruler = GetPlayerRuler()) {
            MessageRequest request;
            MakeMessageRequest(kMessageHintGreeting, &request);
            SetMessageObjectArg(ruler, 0, &request);
            // This points into the shared message buffer, so no other message may be fetched
            // before SetDefaultText has taken the text.
            greeting = GetMessageText(&request);
        }
    }
    m_hint.SetDefaultText(greeting);
    m_hint.SetText("");
}

// Frees in the reverse sense of use: buttons before the faces they point to, the working heap
// before its block, and the parent allocator's pointer last, since the frees above need it. It
// copes with a screen that Create left half built, because each pointer is tested or handed to
// DeleteSurface, and Create can build anew afterwards.
void CTacMainBase::ReleaseSprite()
{
    HideBalloonTooltip();
    for (CQorvuNarButton*& button : m_buttons) {
        if (button != nullptr) {
            RemoveChild(button);
            button->~CQorvuNarButton();
            m_parentAllocator->Free(button);
            button = nullptr;
        }
    }
    for (CQorvuSurface*& face : m_kaihatsuFaces) {
        DeleteSurface(face);
        face = nullptr;
    }
    for (int p = 0; p < kMainPanelCount; ++p) {
        if (CQorvuSprite* sprite = m_panelSprites[p]) {
            sprite->RemoveFromManager();
            sprite->ResetState();
            sprite->~CQorvuSprite();
            m_parentAllocator->Free(sprite);
            m_panelSprites[p] = nullptr;
        }
        DeleteSurface(m_panelSurfaces[p]);
        m_panelSurfaces[p] = nullptr;
    }
    if (m_subMenuPanel != nullptr) {
        // AttachSprites links the panel and DetachSprites unlinks it, so it is a child only while
        // m_subMenuLinked is set.
        if (m_subMenuLinked) {
            RemoveChild(m_subMenuPanel);
        }
        m_subMenuPanel->~CQorvuButton();
        m_parentAllocator->Free(m_subMenuPanel);
        m_subMenuPanel = nullptr;
    }
    m_subMenuLinked = false;
    DeleteSurface(m_subMenuSurface);
    m_subMenuSurface = nullptr;
    // The pointer is fetched before ResetState, after which the sprite can no longer be relied on
    // to name its surface.
    CQorvuSurface* hintSurface = m_hint.m_desc.source;
    m_hint.RemoveFromManager();
    m_hint.ResetState();
    DeleteSurface(hintSurface);
    // A screen that Create never started on has no allocator and has not loaded the image set, so
    // it must not release one either.
    if (m_parentAllocator != nullptr) {
        StopAllEffectAnimes();
        ReleaseImageSet(kScreenImageSet);
        if (m_heapBlock != nullptr) {
            // The heap works inside this block and has to let go of it before the block goes back
            // to the parent allocator.
            m_heap.DetachBlock();
            m_parentAllocator->Free(m_heapBlock);
            m_heapBlock = nullptr;
        }
    }
    m_parentAllocator = nullptr;
    CWindow::ReleaseSprite();
}

// Decides what can be seen and clicked from five groups, the spectator mode and the permission to
// command. Commands call it with 0, 0, 0, 1, 0 before a dialog and with five ones after it. It
// changes visibility and input only; whether a button is enabled is UpdateCommandButtons' work.
void CTacMainBase::ShowControls(int top, int left, int right, int extra, int commands)
{
    (void)extra; // the city screen's facility labels
    // The request is kept as it came, not the outcome for each button, so that SetVisible can
    // replay it and have the spectator mode and the city's state judged afresh.
    m_controlsShown[0] = top;
    m_controlsShown[1] = left;
    m_controlsShown[2] = right;
    m_controlsShown[3] = extra;
    m_controlsShown[4] = commands;
    m_controlsKnown = true;
    const bool spectator = IsSpectatorMode() != 0;
    const CForce* player = GetPlayerForce();
    // The council carries out the strategy in effect: without one it has nothing to propose.
    const bool hisakuInEffect = player != nullptr && player->GetActiveHisakuMonths() > 0;
    for (int i = 0; i < kMainCommandCount; ++i) {
        CQorvuNarButton* button = m_buttons[i];
        if (button == nullptr) {
            continue;
        }
        // Buttons not named below, the sub-commands 18 to 31 among them, follow the commands group
        // for the moment; CloseSubMenu further down hides the sub-commands again.
        int show = commands;
        if (i == kCmdOfficers || (i >= kCmdUseHisaku && i <= kCmdEndTurn)) {
            show = commands != 0 && m_commandsAllowed != 0 && (i != kCmdCouncil || hisakuInEffect);
        } else if (i >= kCmdInformation && i <= kCmdHisakuStatus) {
            show = commands != 0 && right != 0 && (spectator || m_commandsAllowed != 0);
        } else if (i == kCmdTakeOver) {
            show = commands != 0 && right != 0 && spectator;
        } else if (i == kCmdMainMap) {
            show = commands != 0 && right != 0;
        } else if (i == kCmdCityTooltip) {
            show = left != 0 && m_commandsAllowed != 0;
        } else if (i == kCmdTalk) {
            show = commands != 0 && GetCityTalkCounter(m_cityIndex) < kCityTalksPerMonth;
        }
        button->SetVisible(show != 0 ? 1 : 0);
        button->SetInputEnabled(show != 0 ? 1 : 0);
    }
    // Button 4 shares button 0's place; only one of them is ever shown.
    if (m_buttons[kCmdOfficers] != nullptr && m_buttons[kCmdTakeOver] != nullptr && spectator) {
        m_buttons[kCmdOfficers]->SetVisible(0);
        m_buttons[kCmdOfficers]->SetInputEnabled(0);
    }
    if (spectator) {
        // A watcher's pointer that rests on a button keeps its tooltip through the change.
        const FieldPoint cursor = GetCursorClientPos();
        for (int i = kCmdOfficers; i <= kCmdTakeOver; ++i) {
            if (m_buttons[i] != nullptr && m_buttons[i]->IsVisible() && IsPointInView(m_buttons[i], cursor) != 0) {
                ShowMainButtonTooltip(GetBalloonTooltip(), this, i);
            }
        }
    }
    // The order is that of the panel sprites: top bar, right, left, bottom. The right and bottom
    // panels also depend on who is playing: a spectator sees the right one, but the bottom one
    // needs the permission to command.
    const int panelShown[kMainPanelCount] = {top, right != 0 && (spectator || m_commandsAllowed != 0), left,
                                             commands != 0 && m_commandsAllowed != 0};
    for (int p = 0; p < kMainPanelCount; ++p) {
        if (m_panelSprites[p] != nullptr) {
            m_panelSprites[p]->SetVisible(panelShown[p] != 0 ? 1 : 0);
        }
    }
    // This has to follow the loop, which may just have shown the sub-command buttons without their
    // menu. It also means that any call of ShowControls closes an open sub-menu.
    CloseSubMenu();
    if (commands == 0) {
        HideBalloonTooltip();
    }
    if (m_hint.m_desc.source != nullptr) {
        m_hint.SetVisible(commands != 0 ? 1 : 0);
    }
}

void CTacMainBase::SetVisible(int flag)
{
    // The panel sprites are not reached by the base call and are hidden by hand. On showing,
    // ShowControls below brings back those that belong to the last request.
    if (flag == 0) {
        for (CQorvuSprite* sprite : m_panelSprites) {
            if (sprite != nullptr) {
                sprite->SetVisible(0);
            }
        }
    }
    CWindow::SetVisible(flag);
    // Until ShowControls has run once, m_controlsShown holds no request worth replaying, and the
    // base call's result stands.
    if (flag != 0 && m_controlsKnown) {
        // Showing the window shows every child, the hidden sub-menus' buttons too, and the panels are
        // no children: the controls come back as they were before the dialog hid the screen.
        const int* c = m_controlsShown;
        ShowControls(c[0], c[1], c[2], c[3], c[4]);
    }
}

// Can be called again without harm: a sprite that already has a manager is passed over, and the
// sub-menu panel is linked once. A failure does not stop the rest from being attached; it only
// turns the result into 0.
int CTacMainBase::AttachSprites()
{
    int ok = 1;
    for (CQorvuSprite* sprite : m_panelSprites) {
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    if (m_hint.m_desc.source != nullptr && m_hint.GetManager() == nullptr && AddSpriteToTopScreen(&m_hint) == 0) {
        ok = 0;
    }
    if (m_subMenuPanel != nullptr && !m_subMenuLinked) {
        AddChild(m_subMenuPanel);
        m_subMenuLinked = true;
    }
    return CWindow::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// Undoes AttachSprites but frees nothing. Clearing m_subMenuLinked lets the next attach link the
// panel again and keeps ReleaseSprite from removing it twice.
int CTacMainBase::DetachSprites()
{
    for (CQorvuSprite* sprite : m_panelSprites) {
        if (sprite != nullptr) {
            sprite->RemoveFromManager();
        }
    }
    m_hint.RemoveFromManager();
    if (m_subMenuPanel != nullptr && m_subMenuLinked) {
        m_subMenuPanel->DetachSprites();
        RemoveChild(m_subMenuPanel);
        m_subMenuLinked = false;
    }
    return CWindow::DetachSprites();
}

// The panel's visibility is what counts. m_openSubMenu answers only when the panel could not be
// made, so the buttons of such a menu can still be closed by a click.
int CTacMainBase::IsSubMenuOpen() const
{
    if (m_subMenuPanel != nullptr) {
        return m_subMenuPanel->IsVisible() ? 1 : 0;
    }
    return m_openSubMenu != -1 ? 1 : 0;
}

// Paints and places the shared panel, then shows the menu's buttons with a fresh check for each.
// For the facility menu it stops after the panel. A null position means the corner of layout
// rectangle 0; the menu's own offset is added in both cases.
void CTacMainBase::OpenSubMenu(int subMenu, const FieldPoint* position)
{
    if (m_cityIndex == -1) {
        return;
    }
    if (subMenu < 0 || subMenu >= kSubMenuCount) {
        LogLine(FormatScratchString(GetScratchRing(), "main screen: sub-menu %d out of range\n", subMenu));
        return;
    }
    const SubMenuEntry& menu = kSubMenus[subMenu];
    m_openSubMenu = subMenu;
    if (subMenu == kFacilitySubMenu) {
        const CCity* city = GetCity(m_cityIndex);
        const CDistrict* corps = city != nullptr ? city->GetDistrict() : nullptr;
        if (corps != nullptr && corps->IsPlayerRulerDistrict()) {
            RunQuietly(this, [&] { ShowFacilityMenuGuidance(city->GetForceIndex()); });
        }
    }
    if (m_subMenuPanel != nullptr && m_subMenuSurface != nullptr) {
        // The surface still holds the last menu. Without clearing, a 134 pixel frame drawn after
        // one of 265 would leave the old right end visible the next time a wider panel is shown.
        m_subMenuSurface->Clear();
        Rect frame;
        if (CQorvuSurface* sheet = FindImageRect(kImageSubMenuFrame, &frame)) {
            const int fw = menu.frameWidth;
            // The frame is cut into two end pieces of 8 pixels, which keep their width, and a
            // middle of 48, which is stretched to fit. For the corps menu with a frame of 198 the
            // middle becomes 182 wide; the height goes from 40 to 48.
            const Rect parts[3] = {
                {frame.x, frame.y, 8, 40}, {frame.x + 8, frame.y, 48, 40}, {frame.x + 56, frame.y, 8, 40}};
            const Rect to[3] = {{0, 0, 8, 48}, {8, 0, fw - 16, 48}, {fw - 8, 0, 8, 48}};
            for (int k = 0; k < 3; ++k) {
                BlitSurface(to[k], parts[k], m_subMenuSurface, sheet, kNoGlobalAlpha, kNeutralTint,
                            BlitFilter::Bilinear, BlitOp::Copy);
            }
        }
        const Size size = CalcSubMenuPanelSize(menu.itemCount);
        const Rect layout = GetMainLayoutRect(0);
        const FieldPoint at = position != nullptr ? *position : FieldPoint{layout.x, layout.y};
        // Keeps the panel on the screen. At a width of 1024 the corps menu starts at 8 + 503 =
        // 511, below the limit of 1024 - 214 = 810, and is not moved. The inner max stops the
        // upper bound from falling below 0, which std::clamp does not allow.
        const int32_t x = std::clamp(at.x + menu.offset.x, 0, std::max(0, ScreenWidth() - size.w));
        const int32_t y = std::clamp(at.y + menu.offset.y, 0, std::max(0, ScreenHeight() - size.h));
        m_subMenuPanel->Place(Rect{x, y, size.w, size.h});
        // The surface is 280 pixels wide whatever the menu, so the source is cut to the same size
        // as the view and the picture keeps its scale.
        m_subMenuPanel->SetSpriteSourceRect(Rect{0, 0, size.w, size.h});
        m_subMenuPanel->SetVisible(1);
        m_subMenuPanel->SetInputEnabled(1);
    }
    if (subMenu == kFacilitySubMenu) {
        return; // the city screen shows the facility buttons
    }
    CCity* city = GetCity(m_cityIndex);
    for (int index : menu.items) {
        CQorvuNarButton* button = index >= 0 ? m_buttons[index] : nullptr;
        if (button == nullptr) {
            continue;
        }
        const char* reason = "";
        // The check is made at the moment of opening, so the buttons show the state of the game
        // now and not that of the last UpdateCommandButtons.
        const int enabled = CheckSubCommand(index, city, &reason);
        button->SetVisible(1);
        button->SetInputEnabled(1);
        // A refused command stays visible and keeps its input; it is only marked as disabled, and
        // the reason goes in as the second narration.
        button->SetEnabled(enabled);
        button->SetNarrations(MessageText(SubCommandNarration(index)), reason);
    }
}

// Hides the whole range of sub-command buttons without asking which menu was open, so it may be
// called at any time, also with no menu open. The other methods use it to bring the controls back
// to a known state.
void CTacMainBase::CloseSubMenu()
{
    // Read before the panel is hidden, as the test further down needs to know whether there was
    // something to close.
    const bool wasShown = m_subMenuPanel != nullptr && m_subMenuPanel->IsVisible();
    if (m_subMenuPanel != nullptr) {
        m_subMenuPanel->SetVisible(0);
        m_subMenuPanel->SetInputEnabled(0);
    }
    for (int i = kCmdFirstSub; i <= kCmdLastSub; ++i) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetVisible(0);
            m_buttons[i]->SetInputEnabled(0);
        }
    }
    if (wasShown) {
        const FieldPoint cursor = GetCursorClientPos();
        // The narration is cleared only if the pointer rests on the closed panel, where the text
        // came from its buttons; elsewhere it may belong to another button and is left alone.
        if (m_subMenuPanel->HitTest(cursor) != 0) {
            ShowNarration(""); // the hint falls back to its default text
        }
    }
    m_openSubMenu = -1;
}

// Works out anew which commands are enabled and what their two narrations say. It has to run after
// whatever can change the answers: a command, a new city, a strategy begun or ended. Without a
// valid city the buttons keep their former state.
void CTacMainBase::UpdateCommandButtons()
{
    CCity* city = GetCity(m_cityIndex);
    if (city == nullptr) {
        return;
    }
    const bool inCorps = city->IsInPlayerRulerDistrict();
    CForce* player = GetPlayerForce();
    const CDistrict* rulerCorps = GetPlayerRulerDistrict();
    // The council and the use of a strategy are judged by the first city of the ruler's corps, not
    // by the city on the screen. RunCommand picks the same city, so the button and the command
    // agree.
    const CCity* firstRulerCity =
        rulerCorps != nullptr && rulerCorps->GetCityCount() > 0 ? rulerCorps->GetCities()[0] : nullptr;
    const bool hisakuInEffect = player != nullptr && player->GetActiveHisakuMonths() > 0;
    // Both texts are handed over together with the state, the one for an enabled button and the
    // one for a disabled button, so the button can be explained either way.
    auto set = [this](int index, bool enabled, const char* on, const char* off) {
        if (CQorvuNarButton* button = m_buttons[index]) {
            button->SetEnabled(enabled ? 1 : 0);
            button->SetNarrations(on, off);
        }
    };
    const char* notInCorps = MessageText(kMessageNotInRulerCorps);
    set(kCmdDevelopHisaku, inCorps,
        MessageText(player != nullptr && player->HasHostileHisakuFacilityNearby(-1) ? kMessageDevelopNearby
                                                                                    : kMessageDevelop),
        notInCorps);
    UpdateKaihatsuButtonFaces(this);
    set(kCmdEndTurn, m_turnEndLock == 0, MessageText(kMessageEndTurn), "");
    if (CQorvuNarButton* talk = m_buttons[kCmdTalk]) {
        // Three pictures a face (normal, hover, the rest): b + 3 is already the next face's.
        const int b = TalkButtonImageBase(m_cityIndex);
        SetButtonStateImages(talk, b, b + 1, b + 2, b + 2, b + 2, b + 2);
    }
    const int firstRulerCityIndex = firstRulerCity != nullptr ? firstRulerCity->GetIndex() : -1;
    const int playerIndex = player != nullptr ? player->GetIndex() : -1;
    set(kCmdCouncil, firstRulerCity != nullptr && CheckKensakuAvailable(firstRulerCityIndex, playerIndex) != 0,
        MessageText(kMessageCouncil), GetKensakuReason()->text);
    CQorvuNarButton* useHisaku = m_buttons[kCmdUseHisaku];
    // While a strategy is in effect, DrawActiveHisakuButton puts its picture on the button. Once
    // it has ended, the plain faces must be drawn again or the old picture would stay.
    if (useHisaku != nullptr && !hisakuInEffect) {
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            DrawHisakuButtonFace(state, GetButtonStateSurface(useHisaku, state));
        }
    }
    set(kCmdUseHisaku, firstRulerCity != nullptr && (CheckHisakuAvailable(firstRulerCityIndex) != 0 || hisakuInEffect),
        MessageText(hisakuInEffect ? kMessageHisakuInEffect : kMessageUseHisaku), GetHisakuReason()->text);
    // The plain button is refreshed first and the strategy in effect is drawn after it, so that
    // the refresh does not come on top.
    if (useHisaku != nullptr) {
        useHisaku->Refresh();
        if (hisakuInEffect) {
            DrawActiveHisakuButton(this, useHisaku, player);
        }
    }
    set(kCmdMilitary, inCorps, MessageText(kMessageMilitary), notInCorps);
    set(kCmdPersonnel, true, MessageText(kMessagePersonnel), notInCorps);
    set(kCmdMovement, inCorps, MessageText(kMessageMovement), notInCorps);
    set(kCmdDiplomacy, CheckGaikouAvailable(m_cityIndex, nullptr) != 0, MessageText(kMessageDiplomacy),
        GetGaikouReason()->text);
    set(kCmdCorps, true, MessageText(kMessageCorps), notInCorps);
    // Counts the same three lists that RunOfficerList shows, so the button is off exactly when
    // that list would be empty.
    if (CQorvuNarButton* officers = m_buttons[kCmdOfficers]) {
        const int persons = city->GetPersonCount(kCityListServing) + city->GetPersonCount(kCityListCaptive) +
                            city->GetPersonCount(kCityListFree);
        officers->SetEnabled(persons > 0 ? 1 : 0);
    }
    // One valid force with a strategy in effect is enough to make the overview worth opening, and
    // the loop stops there; -1 means that a force has none.
    bool anyHisaku = false;
    for (int f = 0; f < kForceCount && !anyHisaku; ++f) {
        const CForce* force = GetForce(f);
        anyHisaku = force != nullptr && force->IsValid() && force->GetActiveHisaku() != -1;
    }
    set(kCmdHisakuStatus, anyHisaku, "", MessageText(kMessageNoHisaku));
    // OpenSubMenu runs its checks only once, at opening. A menu left open here could go on
    // offering commands that the new state refuses.
    CloseSubMenu();
}

// Returns nonzero when the command can run, and then the reason is an empty string. On a refusal
// the reason points to the text of the check that failed; a null city refuses without a text.
// OpenSubMenu uses it for the buttons, and the travel and force commands ask it again before they
// run.
int CTacMainBase::CheckSubCommand(int index, CCity* city, const char** reason)
{
    *reason = "";
    if (city == nullptr) {
        return 0;
    }
    if (index == kCmdSortie) {
        if (CheckShutsujinAvailable(m_cityIndex) != 0) {
            return 1;
        }
        *reason = GetShutsujinReason()->text;
        return 0;
    }
    if (index == kCmdKazou) {
        const int ok = CheckKazouAvailable();
        *reason = ok != 0 ? "" : GetKazouReason()->text;
        return ok;
    }
    if (index == kCmdShobatsu) {
        const int ok = CheckShobatsuAvailable(GetPlayerRulerCityIndex());
        *reason = ok != 0 ? "" : GetShobatsuReason()->text;
        return ok;
    }
    if (const SubCommandCheck* check = FindSubCommandCheck(index); check != nullptr) {
        if (check->check(SubCommandSubject(check->subject, m_cityIndex)) != 0) {
            return 1;
        }
        *reason = check->reason()->text;
        return 0;
    }
    // The other sub-commands need the city in the player's ruler corps until their own checks land.
    if (!city->IsInPlayerRulerDistrict()) {
        *reason = MessageText(kMessageNotInRulerCorps);
        return 0;
    }
    return 1;
}

int CTacMainBase::Tick()
{
    const uint32_t now = host::TimeGetTime();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
    // A gap above 300 ms is dropped whole and not cut to 300, so the effects stand still for that
    // tick.
    const uint32_t elapsed = now - s_lastTick;
    s_lastTick = now;
    if (elapsed <= kMaxTickGapMs) {
        UpdateEffectAnimes(0, int32_t(elapsed), 0);
    }
    OnTick();
    OnTickLate();
    return 0;
}

void CTacMainBase::OnMouseMove(const InputMessage& message)
{
    // A move takes the old tooltip away; a move event that names a button brings the fitting one
    // back through DispatchMainCommand.
    HideBalloonTooltip();
    m_cursorX = message.x;
    m_cursorY = message.y;
}

void CTacMainBase::OnLButtonDown(const InputMessage& message)
{
    if (IsSubMenuOpen() != 0) {
        PlaySoundById(kCancelSound);
        CloseSubMenu();
    }
    // Closing the menu does not use up the press: the window still handles it, so the same press
    // can begin a click on another button.
    CWindow::OnLButtonDown(message);
}

void CTacMainBase::OnRButtonUp(const InputMessage&)
{
    // The right button has two steps: the first click closes an open sub-menu, and a click without
    // one asks to end the turn. DispatchMainCommand keeps the same rule for right clicks that land
    // on a button.
    if (m_inputActive == 0 || m_windowMode != 0) {
        return;
    }
    if (IsSubMenuOpen() != 0) {
        PlaySoundById(kCancelSound);
        CloseSubMenu();
        return;
    }
    PlaySoundById(kConfirmSound);
    RequestEndTurn();
}

void CTacMainBase::OnKeyDown(const InputMessage&)
{
    // The main screen takes no key input of its own.
}

void CTacMainBase::OnEvent(ViewEvent& event)
{
    DispatchMainCommand(event);
}

void CTacMainBase::ShowNarration(const char* text)
{
    // The one-line hint draws this; kept here so a test can read what was asked for.
    size_t n = 0;
    if (text != nullptr) {
        // The test on n + 1 keeps one byte free for the terminator, so the kept copy may be cut
        // short. The hint itself gets the full text, and null counts as an empty string for both.
        while (n + 1 < sizeof(m_narrationShown) && text[n] != '\0') {
            m_narrationShown[n] = text[n];
            ++n;
        }
    }
    m_narrationShown[n] = '\0';
    m_hint.SetText(text != nullptr ? text : "");
}

void CTacMainBase::DispatchMainCommand(const ViewEvent& event)
{
    // This stands before the tests below, so a click removes the tooltip even when the command
    // itself is then ignored. Moving, entering, leaving and keys do not count as such an action.
    if (event.code != kEventMouseMove && event.code != kEventKeyDown && event.code != kEventMouseEnter &&
        event.code != kEventMouseLeave) {
        HideBalloonTooltip();
    }
    const int command = GetMainCommandNumber(uint32_t(event.id));
    // Buttons 1 to 4 serve a spectator even with no city chosen, when m_cityIndex is -1. Input
    // switched off or an open message still stops them like the rest.
    const bool spectatorButton = IsSpectatorMode() != 0 && command >= 1 && command <= 4;
    if ((m_cityIndex == -1 && !spectatorButton) || m_inputActive == 0 || IsMessageWindowOpen()) {
        return;
    }
    if (event.code == kEventMouseEnter) {
        // Pointing at a main button or the talk button closes the facility menu, while its own
        // buttons 29 to 31 leave it open. The other menus stay until a click.
        if (m_openSubMenu == 4 && command >= 0 && (command <= kCmdEndTurn || command == kCmdTalk)) {
            CloseSubMenu();
        }
        return;
    }
    if (event.code == kEventMouseMove) {
        ShowMainButtonTooltip(GetBalloonTooltip(), this, command);
        return;
    }
    if (event.code == kEventClick) {
        if (command < 0 || command >= kMainCommandCount) {
            return;
        }
        // The old menu goes before the command runs, because the command may open another one, and
        // a dialog should not start with a menu behind it.
        if (IsSubMenuOpen() != 0) {
            CloseSubMenu();
        }
        RunCommand(command);
        return;
    }
    if (event.code == kEventRightClick && m_windowMode == 0) {
        if (IsSubMenuOpen() != 0) {
            PlaySoundById(kCancelSound);
            CloseSubMenu();
        } else {
            PlaySoundById(kConfirmSound);
            RequestEndTurn();
        }
    }
}

// Carries out one command to its end: the dialogs run inside this call, and the controls are put
// away before them and restored after. Many cases check again whether the command is possible,
// since a button shows only what was true at the last update.
void CTacMainBase::RunCommand(int command)
{
    switch (command) {
    case kCmdOfficers:
        RunOfficerList();
        break;
    case kCmdTakeOver:
        RunTakeOver();
        break;
    case kCmdMainMap:
        if (IsCityScreen()) {
            // The screen does not close itself here. It notes the city and raises the request, and
            // whoever runs the screen acts on it.
            m_resultCity = m_cityIndex;
            m_leaveRequested = 1;
        }
        break;
    case kCmdFunctionMenu:
        RunFunctionMenu();
        break;
    case kCmdMilitary:
        if (const CCity* city = GetCity(m_cityIndex)) {
            RunQuietly(this, [&] { ShowMilitaryMenuGuidance(city->GetForceIndex()); });
        }
        OpenSubMenu(3, nullptr);
        break;
    case kCmdMovement:
        OpenSubMenu(2, nullptr);
        break;
    case kCmdPersonnel:
        OpenSubMenu(1, nullptr);
        break;
    case kCmdCorps:
        if (const int rulerCity = GetPlayerRulerCityIndex(); GetCity(rulerCity) != nullptr) {
            RunQuietly(this, [&] { ShowCorpsMenuGuidance(GetPlayerForceIndex(), rulerCity); });
        }
        OpenSubMenu(0, nullptr);
        break;
    case kCmdEndTurn:
        if (m_windowMode == 0) {
            RequestEndTurn();
        }
        break;
    case kCmdInformation:
        // Controls away as for every command dialog (the city screen's facility labels stay).
        ShowControls(0, 0, 0, 1, 0);
        OpenInformationWindow(&m_heap, m_parentAllocator);
        ShowControls(1, 1, 1, 1, 1);
        break;
    case kCmdHisakuStatus:
        ShowControls(0, 0, 0, 1, 0);
        PushDialogId(kHisakuStatusDialogId);
        RunHisakuOverviewDialog(m_parentAllocator, nullptr);
        RemoveDialogId(kHisakuStatusDialogId);
        ShowControls(1, 1, 1, 1, 1);
        break;
    case 6:
    case 7:
    case kCmdCityTooltip:
        break;
    case kCmdUseFacility:
    case kCmdBuildFacility:
    case kCmdUpgradeFacility:
        RunFacilityCommand(command);
        break;
    case kCmdSortie:
        if (CheckShutsujinAvailable(m_cityIndex) != 0) {
            ShowControls(0, 0, 0, 1, 0);
            // Dialogs get the screen's own working heap when its block exists and the parent
            // allocator otherwise. The same choice is made at the other commands that pass an
            // allocator this way.
            RunShutsujin(m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator,
                         m_cityIndex, this);
            RestoreAfterCommand();
        }
        break;
    case kCmdTalk:
        if (IsCityScreen() && m_windowMode == 0 && GetCity(m_cityIndex) != nullptr) {
            // The advisor's counsel, when due, takes the talk's place: the officers' petitions.
            const CCity* city = GetCity(m_cityIndex);
            if (CanSubmitPetition(GetForce(city->GetForceIndex()), city) != 0) {
                RunPetitionCommand(city->GetForceIndex());
            } else {
                CityTalk(m_cityIndex, GetCityTalkCounter(m_cityIndex));
            }
            RefreshMainPanels(this);
            UpdateCommandButtons();
            ShowControls(1, 1, 1, 1, 1);
        }
        break;
    case kCmdDiplomacy:
        if (CheckGaikouAvailable(m_cityIndex, nullptr) != 0) {
            if (const CCity* city = GetCity(m_cityIndex)) {
                RunQuietly(this, [&] { ShowDiplomacyGuidance(-1, city->GetForceIndex()); });
            }
            ShowControls(0, 0, 0, 1, 0);
            RunGaikou(m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator,
                      m_cityIndex, this);
            ShowControls(1, 1, 1, 1, 1);
            UpdateCommandButtons();
        }
        break;
    case kCmdUseHisaku:
    case kCmdShobatsu: {
        const CDistrict* rulerCorps = GetPlayerRulerDistrict();
        // The two commands share this case but not their city: kCmdShobatsu takes the city where
        // the ruler is, kCmdUseHisaku the first city of the ruler's corps. These are the cities
        // that the button checks use as well.
        const int rulerCity = command == kCmdShobatsu ? GetPlayerRulerCityIndex()
                              : rulerCorps != nullptr && rulerCorps->GetCityCount() > 0
                                  ? rulerCorps->GetCities()[0]->GetIndex()
                                  : -1;
        ovgl::IMemoryAllocator* allocator =
            m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator;
        // A refusal may simply mean that a strategy is already in effect. The click then becomes
        // an offer to end it, which does nothing if none is running.
        if (command == kCmdUseHisaku && CheckHisakuAvailable(rulerCity) == 0) {
            OfferToEndActiveHisaku();
            break;
        }
        if (command == kCmdShobatsu && CheckShobatsuAvailable(rulerCity) == 0) {
            break;
        }
        // UseHisaku puts the controls away and back on its own, as it first shows the guidance
        // with part of them, so it must leave before the ShowControls below.
        if (command == kCmdUseHisaku) {
            UseHisaku(allocator, rulerCity);
            break;
        }
        ShowControls(0, 0, 0, 1, 0);
        RunShobatsuCommand(this, allocator, rulerCity);
        RestoreAfterCommand();
        break;
    }
    case kCmdCouncil: {
        const CDistrict* rulerCorps = GetPlayerRulerDistrict();
        const CForce* player = GetPlayerForce();
        const int rulerCity =
            rulerCorps != nullptr && rulerCorps->GetCityCount() > 0 ? rulerCorps->GetCities()[0]->GetIndex() : -1;
        // The check fills the shared proposal that the council then reads.
        if (player == nullptr || CheckKensakuAvailable(rulerCity, player->GetIndex()) == 0) {
            break;
        }
        // The council's proposals are announced: the screen takes no input meanwhile.
        RunQuietly(this, [&] {
            ShowControls(0, 0, 0, 1, 0);
            RunKensakuCommand(this, m_parentAllocator);
        });
        RefreshMainPanels(this);
        UpdateCommandButtons();
        ShowControls(1, 1, 1, 1, 1);
        break;
    }
    case kCmdDevelopHisaku:
        // The button stays enabled within the ruler's corps: a refusal is told, not hidden.
        if (CheckHisakuKaihatsuAvailable(m_cityIndex) == 0) {
            ShowMessage(GetHisakuKaihatsuReason()->text, nullptr, 1, 0);
            break;
        }
        RunQuietly(this, [&] {
            // The guidance is spoken with the top and left groups still in view; they go away only
            // for the dialog that follows.
            ShowControls(1, 1, 0, 0, 0);
            ShowHisakuGuidance(GetPlayerForceIndex());
        });
        ShowControls(0, 0, 0, 1, 0);
        RunHisakuKaihatsuCommand(
            this, m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator,
            m_cityIndex);
        RestoreAfterCommand();
        break;
    case kCmdMove:
    case kCmdSummon:
    case kCmdTransport:
        RunTravelCommand(command);
        break;
    case kCmdNewCorps:
    case kCmdHensei:
    case kCmdCorpsSettings:
    case kCmdReward:
    case kCmdRanks:
        RunForceCommand(command);
        break;
    case kCmdKazou:
        if (CheckKazouAvailable() != 0) {
            ShowControls(0, 0, 0, 1, 0);
            RunKazou(this, m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator,
                     GetPlayerRulerCityIndex());
            RestoreAfterCommand();
        }
        break;
    default:
        // The command dialogs are reached through the strategy commands' interface once it lands.
        LogLine(FormatScratchString(GetScratchRing(), "main screen: command %d has no dialog yet\n", command));
        break;
    }
}

void CTacMainBase::RunTravelCommand(int command)
{
    const char* reason = nullptr;
    CCity* city = GetCity(m_cityIndex);
    // The city may have changed since the sub-menu was drawn, so the check is repeated. The reason
    // is not shown here, because the button has already carried it.
    if (city == nullptr || CheckSubCommand(command, city, &reason) == 0) {
        return;
    }
    ovgl::IMemoryAllocator* allocator =
        m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator;
    ShowControls(0, 0, 0, 1, 0);
    if (command == kCmdMove) {
        RunIdou(allocator, this, m_cityIndex);
    } else if (command == kCmdSummon) {
        RunYobiyose(allocator, this, m_cityIndex);
    } else {
        RunYusou(allocator, this, m_cityIndex);
    }
    RestoreAfterCommand();
}

void CTacMainBase::RunForceCommand(int command)
{
    const char* reason = nullptr;
    CCity* city = GetCity(m_cityIndex);
    const SubCommandCheck* check = FindSubCommandCheck(command);
    if (city == nullptr || check == nullptr || CheckSubCommand(command, city, &reason) == 0) {
        if (command == kCmdReward) {
            // The items may have changed hands since the buttons were drawn.
            RefreshMainPanels(this);
            UpdateCommandButtons();
        }
        return;
    }
    // The subject comes from the same row as the check, so the command runs on the very index that
    // was approved: the ruler's city for kCmdReward, for instance, and the player's force for
    // kCmdNewCorps.
    const int subject = SubCommandSubject(check->subject, m_cityIndex);
    ovgl::IMemoryAllocator* allocator =
        m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator;
    ShowControls(0, 0, 0, 1, 0);
    switch (command) {
    case kCmdNewCorps:
        RunNewCorpsCommand(allocator, this, subject);
        break;
    case kCmdHensei:
        RunHenseiCommand(allocator, this, subject);
        break;
    case kCmdCorpsSettings:
        RunCorpsSettingsCommand(allocator, this, subject);
        break;
    case kCmdReward:
        RunHoubi(allocator, this, subject);
        break;
    default:
        RunKanshaku(allocator, this, subject);
        break;
    }
    RestoreAfterCommand();
}

// A command's dialog may have spent gold, food or troops: the panels are drawn again.
void CTacMainBase::RestoreAfterCommand()
{
    ShowControls(1, 1, 1, 1, 1);
    RefreshMainPanels(this);
    UpdateCommandButtons();
}

void CTacMainBase::RunFunctionMenu()
{
    // A player keeps the top and left groups while the menu is open, and a spectator keeps
    // neither. The same value brings them back at the end.
    const int s = IsSpectatorMode() == 0 ? 1 : 0;
    ShowControls(s, s, 0, 1, 0);
    int32_t result = kKinouBack;
    int32_t chosenMode[3] = {};
    {
        // The menu lives in a block of its own so that it is destroyed before its result is acted
        // on. The chosen mode is copied out because it is needed after that.
        CTacKinouWin menu;
        KinouWinSetup setup;
        setup.allocator = m_parentAllocator;
        setup.screen = this;
        menu.Setup(setup);
        result = menu.Run();
        std::copy(std::begin(menu.m_chosenMode), std::end(menu.m_chosenMode), chosenMode);
    }
    switch (result) {
    case kKinouLoaded:
        RequestLoadedGameStart(0);
        m_leaveRequested = 1;
        SetSpectatorMode(0);
        break;
    case kKinouStartMenu:
        RequestReturnToTitle();
        m_leaveRequested = 1;
        SetSpectatorMode(0);
        break;
    case kKinouDemoPlay:
        if (s != 0) {
            StartDemoPlay();
        }
        break;
    case kKinouPractice:
    case kKinouScreenMode:
        (result == kKinouPractice ? m_practiceRequested : m_screenChanged) = 1;
        // Practice and a new screen mode pass the same three values, mode, width and height; only
        // the flag raised above tells the two apart. The current city goes along as the result.
        m_newScreenMode = chosenMode[0];
        m_newWidth = chosenMode[1];
        m_newHeight = chosenMode[2];
        m_resultCity = m_cityIndex;
        m_leaveRequested = 1;
        break;
    case kKinouQuit:
        ExitGame();
        break;
    default:
        break; // saved, back
    }
    // When a way out of the game has been requested, the right-hand group, the labels and the
    // commands stay hidden, so they are not shown again just before the screen goes.
    const int q = GetGame()->GetLeaveRequest() == kLeaveNone ? 1 : 0;
    ShowControls(s, s, q, q, q);
}

void CTacMainBase::StartDemoPlay()
{
    // The player's force goes to the computer, its corps merged into the ruler's as a computer
    // force keeps them; the game plays on by itself.
    if (CForce* player = GetPlayerForce()) {
        const int rulerCorps = player->GetRulerDistrictIndex();
        int count = 0;
        CDistrict* const* corps = player->GetDistricts(&count);
        int others[kForceDistrictCap] = {};
        int n = 0;
        // The corps numbers are copied before the first merge, because merging changes the force's
        // corps while the list still points into them. The ruler's own corps is left out, as it
        // receives the others.
        for (int i = 0; i < count && n < kForceDistrictCap; ++i) {
            if (corps[i] != nullptr && corps[i]->GetIndex() != rulerCorps) {
                others[n++] = corps[i]->GetIndex();
            }
        }
        // Without a ruler's corps there is nothing to merge into, and the corps stay as they are;
        // the force is handed to the computer all the same.
        for (int i = 0; i < n && rulerCorps != -1; ++i) {
            MergeDistricts(others[i], rulerCorps);
        }
        player->SetPlayer(false);
    }
    SetSpectatorMode(1);
    UpdateCommandButtons();
    m_leaveRequested = 1;
    PlayStrategyBgm();
    ClearKaisouDataFlags();
}

void CTacMainBase::RunOfficerList()
{
    const CCity* city = GetCity(m_cityIndex);
    if (city == nullptr) {
        return;
    }
    // The serving, the free and the captive persons of the city, each list by its governor first.
    std::vector<CObject*> objects;
    for (int list : {kCityListServing, kCityListFree, kCityListCaptive}) {
        std::vector<int> ids;
        for (int i = 0; i < city->GetPersonCount(list); ++i) {
            ids.push_back(city->GetPersonList(list)[i]->GetId());
        }
        const int keys[1] = {kPersonKeyIsCityGovernor};
        const int orders[1] = {0};
        SortPersonIds(int(ids.size()), ids.data(), keys, orders, 1, -1, nullptr);
        for (int id : ids) {
            objects.push_back(GetPerson(id));
        }
    }
    if (objects.empty()) {
        return;
    }
    ShowControls(0, 0, 0, 1, 0);
    // The list is opened just to look at: it needs a selection array of the same length, but
    // neither that array nor the result is read afterwards.
    std::vector<int32_t> selected(objects.size(), 0);
    PushDialogId(kOfficerListDialogId);
    PickObjects(this, kCommandPickOnList, kCommandPickOfficers, objects.data(), nullptr, selected.data(),
                int(objects.size()), 0);
    RemoveDialogId(kOfficerListDialogId);
    ShowControls(1, 1, 1, 1, 1);
}

void CTacMainBase::RunTakeOver()
{
    if (IsSpectatorMode() == 0) {
        return;
    }
    // Spectator mode is off while the questions and the list are shown. For this reason each way
    // out without a new player has to switch it on again.
    SetSpectatorMode(0);
    if (AskYesNo(MessageText(kMessageAskTakeOver)) == 0) {
        SetSpectatorMode(1);
        return;
    }
    // Refusing the last question starts a new round with a fresh list. The loop ends when a force
    // is taken over, when the list is left without a choice, or when no valid force is left.
    for (;;) {
        int32_t forces[kForceCount] = {};
        int count = 0;
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            if (force != nullptr && force->IsValid()) {
                forces[count++] = f;
            }
        }
        if (count == 0) {
            SetSpectatorMode(1);
            return;
        }
        PickItem rows[kForceCount];
        for (int i = 0; i < count; ++i) {
            rows[i] = PickItem{GetForce(forces[i]), 1, 0};
        }
        SortListRows(rows, count, GetForceColumn(kForceColumnFame), 1);
        CObject* objects[kForceCount] = {};
        int32_t selected[kForceCount] = {};
        // Sorting moved the rows only, so forces is filled again from them. Without this,
        // selected[i] would point to a different force than the one shown in row i.
        for (int i = 0; i < count; ++i) {
            objects[i] = rows[i].object;
            forces[i] = static_cast<CForce*>(rows[i].object)->GetIndex();
        }
        PushDialogId(kTakeOverDialogId);
        const int confirmed =
            PickObjects(this, kCommandPickOnList, kCommandPickForces, objects, nullptr, selected, count, 1);
        RemoveDialogId(kTakeOverDialogId);
        CForce* picked = nullptr;
        for (int i = 0; i < count && confirmed >= 0; ++i) {
            if (selected[i] != 0) {
                picked = GetForce(forces[i]);
                picked->SetPlayer(false);
            }
        }
        if (picked == nullptr) {
            SetSpectatorMode(1);
            return;
        }
        MessageRequest request;
        MakeMessageRequest(kMessageConfirmTakeOver, &request);
        SetMessageObjectArg(picked, 0, &request);
        if (AskYesNo(GetMessageText(&request)) != 0) {
            picked->SetPlayer(true);
            SetSpectatorMode(0);
            PlayStrategyBgm();
            return;
        }
    }
}

// A started strategy leaves the screen: the game flow shows its activation on the map.
void CTacMainBase::UseHisaku(ovgl::IMemoryAllocator* allocator, int rulerCity)
{
    // The former map input setting is kept and put back when no strategy was started and the
    // screen goes on.
    const int mapInput = EnableMapInput(0);
    int started = 0;
    RunQuietly(this, [&] {
        ShowControls(1, 1, 0, 0, 0);
        ShowHisakuGuidance(GetPlayerForceIndex());
        ShowControls(0, 0, 0, 1, 0);
        started = RunHisakuCommand(allocator, rulerCity, this);
    });
    const CForce* player = GetPlayerForce();
    if (started != 0 && player != nullptr) {
        RefreshMainPanels(this);
        UpdateCommandButtons();
        // The result carries the strategy just started together with the city, so the flow after
        // this screen knows what to show.
        m_resultValue = player->GetActiveHisaku();
        m_resultCity = m_cityIndex;
        m_leaveRequested = 1;
        return;
    }
    ShowControls(1, 1, 1, 1, 1);
    EnableMapInput(mapInput);
    UpdateCommandButtons();
}

void CTacMainBase::OfferToEndActiveHisaku()
{
    CForce* player = GetPlayerForce();
    // Reached also when a new strategy was refused for some other reason. With none in effect
    // there is nothing to end, and the click passes without a question.
    if (player == nullptr || player->GetActiveHisakuMonths() <= 0) {
        return;
    }
    MessageRequest request;
    MakeMessageRequest(kMessageEndActiveHisaku, &request);
    SetMessageObjectArg(GetHisakuTable()->GetHisaku(player->GetActiveHisaku()), 0, &request);
    if (AskYesNo(GetMessageText(&request)) != 0) {
        // One month left, and the month's count-down ends it now.
        player->SetActiveHisaku(player->GetActiveHisaku(), 1, player->IsHisakuStrengthened());
        player->UpdateActiveHisaku();
    }
    ShowControls(1, 1, 1, 1, 1);
    RefreshMainPanels(this);
    UpdateCommandButtons();
}

void CTacMainBase::RequestEndTurn()
{
    CQorvuNarButton* endTurn = m_buttons[kCmdEndTurn];
    // The button's visibility stands for the permission. While the controls are hidden, or when
    // the player may not command, the right-click path is refused here too.
    if (m_turnEndLock != 0 || endTurn == nullptr || !endTurn->IsVisible()) {
        return;
    }
    if (ConfirmEndTurn() != 0) {
        ShowControls(1, 1, 0, 0, 0);
        m_leaveRequested = 1;
    }
}

namespace {

// A city of the ruler's corps where an officer stands idle while a finished facility has no work:
// manufacture, research and talent search are left out, they are commanded elsewhere.
bool HasIdleFacilityAndOfficer(const CCity* city)
{
    // The officers are looked at first, and without an idle one the facilities need not be
    // examined. One officer and one facility are enough for a yes.
    bool idleOfficer = false;
    for (int i = 0; i < city->GetPersonCount(kCityListServing) && !idleOfficer; ++i) {
        const CPerson* person = city->GetPersonList(kCityListServing)[i];
        idleOfficer = IsPersonAtHand(person->GetId(), 1, 0) != 0 && person->GetActionUnit() == nullptr;
    }
    if (!idleOfficer) {
        return false;
    }
    // The slots of the cities lie in one list, a fixed stretch for each city, so city n starts at
    // n * kHouseSlotsPerCity. Only the slots this city really has are walked.
    const int first = city->GetIndex() * kHouseSlotsPerCity;
    for (int slot = first; slot < first + city->GetHouseSlotCount(); ++slot) {
        const CHouse* house = GetHouse(slot);
        if (house == nullptr || house->IsEmpty()) {
            continue;
        }
        const int kind = house->GetKind();
        if (kind != 3 && kind != 5 && kind != 6 && house->GetState() != 0 && !house->HasRunningAction()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Picks the question and the city it names, and counts the cities with idle work. It returns 10223
// for one such city, 10222 for several and 10224 for none. A 0 means that the player has no ruler
// in a city with a corps; the turn then ends without a question.
int PickEndTurnQuestion(CCity** named, int* counted)
{
    *named = nullptr;
    *counted = 0;
    const CForce* force = GetPlayerForce();
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    CCity* rulerCity = ruler != nullptr ? GetCity(ruler->GetCityIndex()) : nullptr;
    const CDistrict* corps = rulerCity != nullptr ? rulerCity->GetDistrict() : nullptr;
    if (corps == nullptr) {
        return 0;
    }
    for (int i = 0; i < corps->GetCityCount(); ++i) {
        CCity* city = corps->GetCities()[i];
        if (city == nullptr || !HasIdleFacilityAndOfficer(city)) {
            continue;
        }
        ++*counted;
        // The ruler's city wins if it is among those counted, otherwise the lowest index does,
        // whatever order the corps lists them in. Cities 7 and 3 name 3; if the ruler's city 5 has
        // idle work as well, 5 is named and stays.
        if (*named == nullptr || city == rulerCity ||
            (*named != rulerCity && city->GetIndex() < (*named)->GetIndex())) {
            *named = city;
        }
    }
    // With no idle city the ruler's own is named. It cannot be null here, since the corps was
    // reached through it, so a question other than 0 has a city to name.
    if (*counted == 0) {
        *named = rulerCity;
    }
    return *counted == 1 ? 10223 : (*counted > 1 ? 10222 : 10224);
}

int CTacMainBase::ConfirmEndTurn()
{
    CCity* named = nullptr;
    int counted = 0;
    const int id = PickEndTurnQuestion(&named, &counted);
    if (id == 0) {
        return 1;
    }
    // The map must not react while the question is open. The previous value is put back
    // afterwards, which keeps the map off if it was off before.
    const int previous = EnableMapInput(0);
    MessageRequest request;
    if (id == 10222) {
        MakeMessageRequest(10222, &request);
        SetMessageNumberArg(&request, 0, counted);
    } else if (id == 10223) {
        MakeMessageRequest(10223, &request);
    } else {
        MakeMessageRequest(10224, &request);
    }
    // All three questions name a city as argument 0; only 10222 takes the number of cities
    // besides.
    SetMessageObjectArg(named, 0, &request);
    const int answer = AskYesNo(GetMessageText(&request));
    EnableMapInput(previous);
    return answer;
}

// Serves the commands 0 to 5 and 8; for another index, or a button that was not made, the balloon
// is left as it is. The balloon is anchored to the button's rectangle, and command 8 shows the
// garrison of the city instead of a fixed word.
void ShowMainButtonTooltip(CBalloonInfo* balloon, CTacMainBase* screen, int index)
{
    static const char* const kTexts[6] = {"武将", "情報", "機能", "秘策状況", "割込", "メイン画面"};
    if (balloon == nullptr || screen == nullptr ||
        !((index >= 0 && index <= kCmdMainMap) || index == kCmdCityTooltip)) {
        return;
    }
    const CQorvuNarButton* button = screen->m_buttons[index];
    if (button == nullptr) {
        return;
    }
    balloon->m_anchor = button->GetAbsoluteRect();
    if (index == kCmdCityTooltip) {
        balloon->ShowCityGarrison(screen->m_cityIndex);
    } else {
        balloon->ShowText(kTexts[index]);
    }
    balloon->SetVisible(1);
}

void ResetMainScreenTick()
{
    // The next Tick then measures its gap from 0. A clock that already stands above 300 ms makes
    // that gap too long, so the effects do not move on that first tick.
    s_lastTick = 0;
}
