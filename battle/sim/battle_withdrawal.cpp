/*
 * Carries out withdrawal and surrender, and shortens names for messages. WithdrawArmy asks the
 * player first when the side is his; a main army that leaves decides the battle for the other
 * side, while the units of another army are sent home and the battle goes over to automatic.
 * SurrenderSide ends the battle through the same OtherSideWins, but only in the online modes,
 * which WithdrawArmy refuses. Questions and the advisor's speech go through s_ask and s_speak,
 * which are never null because the installers put the defaults back when given null.
 */
#include "battle/sim/battle_withdrawal.h"

#include <cstring>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_results.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/person.h"

namespace {

enum : int {
    kMessageSampleWithdraw = 6444,
    kMessageOtherModeWithdraw = 6204,
    kMessageWithdrawHeld = 5277,
    kMessageWithdrawLost = 5279,
    kMessageWithdrawArmy = 5280,
    kParamDangerTroops = 411,
    kParamDangerTime = 484,
    kAdviceWithdraw = 29,
};

enum : int {
    kEndReasonSide0Withdrew = 3,
    kEndReasonSide1Withdrew = 4,
    // Two endings share the value 5: a main army leaving outside army mode, and the viewing side's
    // own surrender online. Whoever reads the reason needs the battle mode to tell them apart.
    kEndReasonOtherWithdrew = 5,
    kEndReasonPlayerSurrendered = 5,
    kEndReasonOtherSurrendered = 6,
};

// Without a stage nobody is asked: the army stays.
int AskOnMessageWindow(int messageId)
{
    IBattleFace* face = GetBattleFace();
    return face != nullptr ? face->AskYesNo(messageId) : 0;
}

void SpeakOnMessageWindow(const CPerson* speaker, const char* text)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowPersonMessage(speaker, text);
    }
}

BattleQuestion s_ask = &AskOnMessageWindow;
BattleSpeech s_speak = &SpeakOnMessageWindow;

bool IsOnline(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

// The battle is decided for the other side; without the result directions it ends at once.
void OtherSideWins(BattleState* s, int side, int reason)
{
    s->sideWon[1 - side] = 1;
    s->sideWon[side] = 0;
    s->flags &= ~uint32_t(kBattleEndChecksArmed);
    if (s->automatic != 0) {
        s->endReason = reason;
    }
    s->resultQueued = 1;
    IBattleFace* face = GetBattleFace();
    if (face == nullptr || face->QueueResultScenes(1 - side, reason) == 0) {
        s->flags |= kBattleEnded;
    }
    // Copied last, so that the copy also holds the disarmed end checks and, when no result scenes
    // were queued, the ended bit.
    s->flagsCopy = s->flags;
}

// Returns null without a setup, or when the commander leads no active unit on the field;
// WithdrawArmy then passes that null on as the captor.
CUnitFormation* FindCommanderUnit(const BattleState* s, int side)
{
    if (s->setup == nullptr) {
        return nullptr;
    }
    const int commander = s->setup->GetCommander(side);
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (u.IsActive() && u.entry.IsBound() && u.GetLeaderPersonId() == commander) {
            return &u;
        }
    }
    return nullptr;
}

void SendHome(CUnitFormation& u)
{
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(u.side)->GetPosition(&home);
    RecallUnitTo(u, home);
}

int MainArmyQuestion(const BattleState* s, int side)
{
    if (s->sampleFlag != 0) {
        return kMessageSampleWithdraw;
    }
    if (s->mode != kBattleModeArmy) {
        return kMessageOtherModeWithdraw;
    }
    (void)side;
    if (GetViewingSide(s) != 1) {
        return kMessageWithdrawHeld;
    }
    // A defender who gives up a city with no other city of his force to fall back to loses it
    // for good: he is told so.
    const CCity* city = FindBattleMapCity(s->mapId);
    // The && binds tighter than the ?:, so a map for which no city is found also gets the message
    // that the city is lost.
    return city != nullptr && city->HasOwnForceRefuge() ? kMessageWithdrawHeld : kMessageWithdrawLost;
}

// The pause picture stands aside while the question is open; a refusal brings it back as the
// battle's pause says.
bool AskWithdrawal(BattleState* s, int messageId)
{
    IBattleFace* face = GetBattleFace();
    if (face != nullptr) {
        face->HoldPausePicture(1);
    }
    const bool yes = AskBattleQuestion(messageId) != 0;
    if (yes) {
        s->pausePictureFlag = 0; // the battle is given up: the picture stays away
    }
    // The flag must be cleared before this release, so that after a yes the stage no longer finds
    // a pause picture to bring back.
    if (face != nullptr) {
        face->HoldPausePicture(0);
    }
    return yes;
}

// Advice step 29 in the message window with the advisor's face: on maps 45 to 47 it addresses the
// player's army, elsewhere it names the advisor and the player's ruler.
void ShowWithdrawAdvice(BattleState* s)
{
    s->shownAdviceMask |= uint64_t(1) << kAdviceWithdraw;
    const bool special = s->mapId >= 45 && s->mapId <= 47;
    const int id = GetAdviceMessageId(kAdviceWithdraw, s->touchOperation, special ? 1 : 0);
    if (s->advisor < 0) {
        PickBattleAdvisor(s, 0);
    }
    CPerson* advisor = GetPerson(s->advisor);
    // The text may lie in this local buffer, so a speech function can use the pointer only during
    // the call.
    char buffer[512] = {};
    const char* text = nullptr;
    if (special) {
        text = FormatAdviceText(s, id, 1, buffer, int(sizeof(buffer)));
    } else if (IBattleFace* face = GetBattleFace()) {
        text = face->FormatMessageText(id, advisor, s->playerRuler >= 0 ? GetPerson(s->playerRuler) : nullptr);
    }
    // A missing text becomes an empty string, so an installed speech function need not expect
    // null.
    s_speak(advisor, text != nullptr ? text : "");
}

} // namespace

void InstallBattleQuestion(BattleQuestion ask)
{
    s_ask = ask != nullptr ? ask : &AskOnMessageWindow;
}

void InstallBattleSpeech(BattleSpeech speak)
{
    s_speak = speak != nullptr ? speak : &SpeakOnMessageWindow;
}

int AskBattleQuestion(int messageId)
{
    return s_ask(messageId);
}

void WithdrawArmy(int slot)
{
    BattleState* s = GetBattleState();
    if (IsOnline(s) || unsigned(slot) >= unsigned(kBattleArmySlots)) {
        return;
    }
    // Army slots run in tens per side: slot 13 is army 3 of side 1, and slots 0 and 10 are the
    // main armies.
    const int side = slot / 10;
    // A side without its bit in the mask withdraws without a question.
    const bool commanded = (s->playerSideMask >> side) & 1u;
    if (slot % 10 == 0) {
        if (commanded && !AskWithdrawal(s, MainArmyQuestion(s, side))) {
            return;
        }
        const int reason = s->mode != kBattleModeArmy ? kEndReasonOtherWithdrew
                                                      : (side == 0 ? kEndReasonSide0Withdrew : kEndReasonSide1Withdrew);
        ResetBattleClocks(s);
        GetBattleTallies().mainArmyWithdrew = 1;
        s->pausePictureFlag = 0;
        if (IsGuidanceOn(s) != 0) {
            // The sample battle's advisor closes it himself; it ends at once.
            s->sideWon[1 - side] = 1;
            s->sideWon[side] = 0;
            s->flags &= ~uint32_t(kBattleEndChecksArmed);
            ShowWithdrawAdvice(s);
            s->flags |= kBattleEnded;
            s->flagsCopy = s->flags;
            return;
        }
        OtherSideWins(s, side, reason);
        return;
    }
    if (commanded && !AskWithdrawal(s, kMessageWithdrawArmy)) {
        return;
    }
    CUnitFormation* captor = FindCommanderUnit(s, 1 - side);
    PooledList* army = GetUnitArmyList(slot);
    for (PooledNode* n = army->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (!u.IsInUse() || (u.flags & kUnitGoneMask) != 0) {
            continue;
        }
        if (u.GetFoughtObject() != nullptr) {
            // A unit in the thick of it stays while a comrade of its army fights beside it.
            bool comradeFights = false;
            for (PooledNode* o = army->First(); o != nullptr; o = o->next) {
                // With two units of the army fighting, each finds the other here and both stay; a
                // lone fighter finds nobody and leaves with the rest.
                if (o != n && NodeUnit(o)->IsActive() && NodeUnit(o)->GetFoughtObject() != nullptr) {
                    comradeFights = true;
                }
            }
            if (comradeFights) {
                continue;
            }
        }
        // The leader's fate is settled before the recall order, while the unit is still in its
        // place on the field. The last argument is 1 unless the battle is running unattended.
        MeetLeaderFate(u, captor, s->unattendedNow == 0 ? 1 : 0);
        SendHome(u);
    }
    s->pausePictureFlag = 0;
    s->playerSideMask = 0;
    SwitchBattleToAutomatic(s);
}

int IsSideInDanger(int side)
{
    const BattleState* s = GetBattleState();
    if (unsigned(side) > 1u || s->sideWon[side] != 0) {
        return 0;
    }
    // Both limits are strict, and the time is shared: once timeLeft is under its limit, either
    // side that has not won counts as in danger, whatever its troops.
    return s->totalTroops[side] < GetAdjustParamValue(kParamDangerTroops) ||
                   s->timeLeft < GetAdjustParamValue(kParamDangerTime)
               ? 1
               : 0;
}

void SurrenderSide(int side)
{
    BattleState* s = GetBattleState();
    if (unsigned(side) > 1u || (s->modeCopy != kBattleModeOnline1 && s->modeCopy != kBattleModeOnline2) ||
        IsSideInDanger(side) == 0) {
        return;
    }
    // The reason depends on who is watching: 5 when the viewing side gives up, 6 when the opponent
    // does.
    const bool player = side == (GetViewingSide(s) & 1);
    OtherSideWins(s, side, player ? kEndReasonPlayerSurrendered : kEndReasonOtherSurrendered);
}

void FormatShortenedName(char* out, size_t capacity, const char* format, const char* name)
{
    if (out == nullptr || capacity == 0) {
        return;
    }
    // Emptied before the next check, so a null format or name still leaves a valid empty string.
    out[0] = '\0';
    if (format == nullptr || name == nullptr) {
        return;
    }
    // Holds at most 10 bytes of the name, the ellipsis and the terminator.
    char cut[16];
    const size_t length = std::strlen(name);
    const char* shown = name;
    if (length > 12) {
        size_t n = 0;
        while (n < length) {
            // A lead byte in the last position counts as one byte, so the cut does not run past
            // the name. A 13-byte name of one single-byte and six double-byte characters is cut
            // after 9 bytes, because the next character would end at byte 11.
            const size_t w = host::IsSjisLeadByte(uint8_t(name[n])) && n + 1 < length ? 2 : 1;
            if (n + w > 10) {
                break;
            }
            n += w;
        }
        std::memcpy(cut, name, n);
        std::strcpy(cut + n, "…");
        shown = cut;
    }
    // The format holds one %s; anything else in it is copied as it stands.
    size_t o = 0;
    // The test o + 1 < capacity keeps the last byte for the terminator; text that does not fit is
    // dropped.
    for (const char* f = format; *f != '\0' && o + 1 < capacity; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            for (const char* c = shown; *c != '\0' && o + 1 < capacity; ++c) {
                out[o++] = *c;
            }
            // This step passes the percent sign and the loop's own step passes the s.
            ++f;
        } else {
            out[o++] = *f;
        }
    }
    out[o] = '\0';
}
