// The script interpreter: blocks, control flow, condition groups and the opcode map.
#include <cstdio>

#include "event/event_port.h"
#include "event/event_script.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"

using enum EventCommand;

namespace {

// Verdict shared by all players: conditions and groups write it, RunEventBlock reads it to leave
// an all-of or any-of block early, and RunEventBlockWithMode returns it.
int s_conditionFlag = 0;
int s_depth = 0;
int s_deepest = 0;
bool s_fault = false;

// Fits the 11-bit value field of If, ElseIf, BreakIf and CaseRef, where it matches whatever the
// result is; an ElseIf carrying it is a plain else.
constexpr int kAlways = 1023;

uint32_t Word(const uint8_t* words, int n)
{
    return host::ReadLE32(words + 4 * n);
}

bool ValueMatches(int v, int result)
{
    return v == kAlways || v == result;
}

// A fresh player for a nested block: mode, quiet and result collecting come from the parent.
CEventScriptPlayer Child(const CEventScriptPlayer& parent)
{
    // Switch state and measuring are not handed down: a case body must run ordinary commands, and
    // the measuring parent already adds the whole length of the nested command to its own count.
    CEventScriptPlayer child;
    child.mode = parent.mode;
    child.quiet = parent.quiet;
    child.collectResults = parent.collectResults;
    return child;
}

bool StopRequested(const CEventScriptPlayer& player)
{
    return (GetEventSceneFlags() & kSceneStop) != 0 || GetEventPresenter().IsLeaveRequested() || player.stop != 0;
}

// Length of a block command, checked: at least its head words, never past the block.
int BlockLength(uint32_t words, uint32_t headWords, uint32_t avail)
{
    // The product is taken in 64 bits, so a huge word count cannot wrap into a small length. With
    // 16 bytes available, 3 words give 12, while 5 words need 20 and raise the fault. Callers hand
    // the 0 on, which no valid block can have because headWords is at least 1.
    const uint64_t bytes = 4ull * words;
    if (words < headWords || bytes > avail) {
        RaiseScriptFault("a block's length runs past its block");
        return 0;
    }
    return int(bytes);
}

int RunBody(CEventScriptPlayer& player, const uint8_t* body, const uint8_t* end)
{
    return RunEventBlock(player, body, end);
}

int ExecuteControl(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    const uint32_t w0 = Word(words, 0);
    switch (opcode) {
    case EvLoop: {
        const int len = BlockLength(w0 >> 8, 1, avail);
        if (len == 0) {
            return 0;
        }
        // Each pass gets a fresh player, so results and else state do not leak from one pass to
        // the next. The pass limit turns an endless loop into a script fault, and the block around
        // it then ends as well.
        for (uint32_t pass = 0;; ++pass) {
            if (pass == kScriptLoopPassLimit) {
                RaiseScriptFault("a loop ran without end");
                break;
            }
            CEventScriptPlayer body = Child(player);
            RunBody(body, words + 4, words + len);
            if (body.stop != 0 || HasScriptFault() || (GetEventSceneFlags() & kSceneStop) != 0 ||
                GetEventPresenter().IsLeaveRequested()) {
                break;
            }
        }
        return len;
    }
    case EvBreakIf:
        // The stop is set on this player alone: it ends the block the command stands in, and
        // EvLoop reads it from its body's player. It is not copied up to further parents.
        if (ValueMatches(int((w0 >> 8) & 0x7FF), player.result)) {
            player.stop = 1;
        }
        return 4;
    case EvIf:
    case EvElseIf: {
        const int len = BlockLength(w0 >> 19, 1, avail);
        if (len == 0) {
            return 0;
        }
        // RunEventBlock starts with elsePending 1 and a branch that runs clears it, so later
        // ElseIf branches are stepped over until a new If is evaluated.
        if (opcode == EvElseIf && player.elsePending == 0) {
            return len;
        }
        // Bits 8-18 hold the wanted result and bits 19-31 the length in words: value 1 with length
        // 3 runs the body when the last condition held and spans 12 bytes. Conditions inside the
        // body write the child's result, so a following ElseIf still tests this block's own.
        if (ValueMatches(int((w0 >> 8) & 0x7FF), player.result)) {
            player.elsePending = 0;
            CEventScriptPlayer body = Child(player);
            RunBody(body, words + 4, words + len);
        } else {
            player.elsePending = 1;
        }
        return len;
    }
    case EvSwitch: {
        const int len = BlockLength(w0 >> 9, 2, avail);
        if (len == 0) {
            return 0;
        }
        // Without bit 8 the whole switch is skipped. With it, the second word is read once as the
        // value, and the body starts after two head words.
        if ((w0 & 0x100) != 0) {
            CEventScriptPlayer body = Child(player);
            body.isSwitch = 1;
            body.armed = 1;
            body.switchValue = ReadOperand(Word(words, 1));
            RunBody(body, words + 8, words + len);
        }
        return len;
    }
    case EvCase:
    case EvCaseRef: {
        // EvCase carries an optional operand word announced by bit 8; EvCaseRef packs a person
        // reference into its head word instead, which moves its length up to bit 19.
        const bool hasValue = opcode == EvCase && (w0 & 0x100) != 0;
        const uint32_t lengthWords = opcode == EvCase ? w0 >> 9 : w0 >> 19;
        const int len = BlockLength(lengthWords, hasValue ? 2 : 1, avail);
        if (len == 0) {
            return 0;
        }
        if (player.isSwitch == 0) {
            return 4; // outside a switch a case is no command: its body runs as the words that follow
        }
        if (player.armed == 0) {
            return len;
        }
        bool matches;
        if (opcode == EvCase) {
            // A case without a value matches anything, so it serves as the default and must come
            // last: placed earlier, it would take the switch from the cases after it.
            matches = !hasValue || ReadOperand(Word(words, 1)) == player.switchValue;
        } else {
            const int v = int((w0 >> 8) & 0x7FF);
            matches = v == kAlways || ResolvePersonRef(v) == player.switchValue;
        }
        if (matches) {
            // Disarming the switch makes every later case return its length unread, so at most one
            // body runs and there is no fall-through.
            player.armed = 0;
            CEventScriptPlayer body = Child(player);
            body.collectResults = 0;
            RunBody(body, words + (hasValue ? 8 : 4), words + len);
        }
        return len;
    }
    case EvCondition: {
        const int len = BlockLength(w0 >> 20, 3, avail);
        if (len == 0) {
            return 0;
        }
        // Outside any-of mode, neighbouring conditions form an "and": with true, false, true the
        // third is not evaluated and the result stays 0. Another command in between clears
        // lastWasCondition, and the next condition starts afresh.
        if (player.mode == kModeAnyOf || player.lastWasCondition == 0 || player.result == 1) {
            const int value = EvaluateExpression(Word(words, 1), Word(words, 2), int((w0 >> 16) & 0xF));
            s_conditionFlag = player.result = value != 0 ? 1 : 0;
        }
        return len;
    }
    case EvSetVariable: {
        const int len = BlockLength(w0 >> 20, 3, avail);
        if (len == 0) {
            return 0;
        }
        SetScriptVariable(int((w0 >> 8) & 0xFF),
                          EvaluateExpression(Word(words, 1), Word(words, 2), int((w0 >> 16) & 0xF)));
        return len;
    }
    case EvAllOf:
    case EvAnyOf: {
        const int len = BlockLength(w0 >> 8, 1, avail);
        if (len == 0) {
            return 0;
        }
        if (player.mode == kModeAnyOf || player.lastWasCondition == 0 || player.result == 1) {
            // The flag is seeded before the body runs, because RunEventBlock tests it after each
            // command. A leftover 1 would end an any-of at its first command, and a leftover 0
            // would do so to an all-of.
            s_conditionFlag = player.result = opcode == EvAllOf ? 1 : 0;
            CEventScriptPlayer body = Child(player);
            body.mode = opcode == EvAllOf ? kModeAllOf : kModeAnyOf;
            const int r = RunBody(body, words + 4, words + len);
            s_conditionFlag = player.result = r != 0 ? 1 : 0;
        }
        return len;
    }
    case EvAssign: {
        // Form 3 reads its source from a second word and writes through the third; the other forms
        // write through the second word. With number 25, form 1 copies variable 25, while forms 0
        // and 2 store 25 itself.
        const int form = int((w0 >> 8) & 3);
        const int len = form == 3 ? 12 : 8;
        if (uint32_t(len) > avail) {
            RaiseScriptFault("an assignment runs past its block");
            return 0;
        }
        const uint32_t number = (w0 >> 10) & 0xFFFFF;
        int value = int(number);
        if (form == 1) {
            value = GetScriptVariable(int(number));
        } else if (form == 3) {
            value = ReadOperand(Word(words, 1));
        }
        WriteOperand(Word(words, form == 3 ? 2 : 1), value);
        return len;
    }
    default:
        return 4;
    }
}

} // namespace

int GetConditionFlag()
{
    return s_conditionFlag;
}

void SetConditionFlag(int v)
{
    s_conditionFlag = v;
}

bool HasScriptFault()
{
    return s_fault;
}

void ClearScriptFault()
{
    s_fault = false;
    // The nesting mark falls back to the current depth, not to 0, since blocks may still be open
    // when the fault is cleared.
    s_deepest = s_depth;
}

void RaiseScriptFault(const char* what)
{
    // Only the first fault is logged. A handler that faults returns 0, which makes RunEventBlock
    // raise a second one about the length, and that would hide the real cause.
    if (!s_fault) {
        char line[128];
        std::snprintf(line, sizeof line, "event script: %s, the event ends", what);
        LogLine(line);
    }
    s_fault = true;
}

int GetDeepestNesting()
{
    return s_deepest;
}

uint32_t TextCommandLength(const uint8_t* words, uint32_t avail, uint32_t headBytes, int textCount)
{
    uint32_t at = headBytes;
    for (int t = 0; t < textCount; ++t) {
        uint32_t n = 0;
        while (at + n < avail && words[at + n] != 0) {
            ++n;
        }
        if (at + n >= avail) {
            RaiseScriptFault("a text has no end inside its block");
            return 0;
        }
        // Each text takes its bytes and its terminator, rounded up to whole words: 3 characters
        // fill 4 bytes, 4 characters need 8, and an empty text still takes 4.
        at += 4 * ((n + 4) / 4);
        if (at > avail) {
            RaiseScriptFault("a text runs past its block");
            return 0;
        }
    }
    return at;
}

int ExecuteEventCommand(CEventScriptPlayer& player, const uint8_t* words, uint32_t avail)
{
    const EventCommand opcode = EventCommand(words[0]);
    // In a switch body everything but a case is stepped over one word at a time, and the cases use
    // their own length.
    if (player.isSwitch != 0 && opcode != EvCase && opcode != EvCaseRef) {
        return 4;
    }
    switch (opcode) {
    case EvLoop:
    case EvBreakIf:
    case EvIf:
    case EvElseIf:
    case EvSwitch:
    case EvCase:
    case EvCaseRef:
    case EvCondition:
    case EvSetVariable:
    case EvAllOf:
    case EvAnyOf:
    case EvAssign:
        return ExecuteControl(player, opcode, words, avail);
    case EvListAll:
    case EvListKeep:
    case EvListDrop:
    case EvListFind:
    case EvListCut:
    case EvListSave:
    case EvListOrder:
    case EvListGet:
    case EvListClear:
    case EvListPushFront:
    case EvListPushBack:
        return ExecuteListCommand(player, opcode, words, avail);
    case EvSay:
    case EvNarrate:
    case EvText:
    case EvChoose:
    case EvWait:
    case EvCloseMessage:
    case EvFormatMessage:
    case EvEndEvent:
    case EvShowSkipBar:
    case EvWaitScene:
    case EvExpandText:
    case EvSayTitled:
        return ExecuteMessageCommand(player, opcode, words, avail);
    case EvBgm:
    case EvSoundAt:
    case EvSound:
    case EvSoundStop:
    case EvBgmBranch:
    case EvSoundWait:
        return ExecuteSoundCommand(player, opcode, words, avail);
    case EvBackground:
    case EvBackgroundOff:
    case EvPortraitLayout:
    case EvPortraitShow:
    case EvPortraitMove:
    case EvPortraitHold:
    case EvPortraitHide:
    case EvPictureShow:
    case EvPictureHide:
    case EvMapCityForce:
    case EvMapCityClear:
    case EvMapLabel:
    case EvMapLabelRemove:
    case EvEffect:
    case EvEffectEnd:
    case EvPortraitShake:
    case EvPortraitStop:
    case EvItemPicture:
    case EvEffectAt:
        return ExecuteSceneCommand(player, opcode, words, avail);
    default:
        if (int(opcode) > kLastEventCommand) {
            return 4;
        }
        return ExecuteWorldCommand(player, opcode, words, avail);
    }
}

int RunEventBlock(CEventScriptPlayer& player, const uint8_t* words, const uint8_t* end)
{
    ++s_depth;
    if (s_depth > s_deepest) {
        s_deepest = s_depth;
    }
    // These fields are reset for every run, while mode, quiet and the switch fields are the
    // caller's and stay. A block without conditions therefore returns 1.
    player.result = 1;
    player.lastWasCondition = 0;
    player.elsePending = 1;
    player.stop = 0;
    // The fault keeps the loop below from starting, yet the depth is still counted down at the
    // end, so the two stay paired.
    if (s_depth > kScriptNestingLimit) {
        RaiseScriptFault("blocks nest too deep");
    }
    const uint8_t* p = words;
    while (!HasScriptFault()) {
        if (end - p < 4) {
            RaiseScriptFault("a block has no end word");
            break;
        }
        const EventCommand opcode = EventCommand(p[0]);
        // The end word belongs to its block, so a block command's length must include the one of
        // its body. It is counted too: a 12-byte command and its end word measure 16, exactly
        // where the next block starts.
        if (p[0] == 0) {
            if (player.measure != 0) {
                player.byteCount += 4;
            }
            break;
        }
        const int len = ExecuteEventCommand(player, p, uint32_t(end - p));
        // A length that is zero, negative, uneven or too long would stall the loop or move p off
        // the words, so it ends the event.
        if (len <= 0 || len % 4 != 0 || len > end - p) {
            RaiseScriptFault("a command's length does not fit its block");
            break;
        }
        player.lastWasCondition = opcode == EvCondition || opcode == EvAllOf || opcode == EvAnyOf ? 1 : 0;
        p += len;
        if (player.measure != 0) {
            player.byteCount += len;
        }
        // Groups stop early: any-of at the first condition that holds, all-of at the first that
        // fails. The measured byte count then covers only the commands passed so far.
        if (StopRequested(player) || (player.mode == kModeAnyOf && s_conditionFlag != 0) ||
            (player.mode == kModeAllOf && s_conditionFlag == 0)) {
            break;
        }
    }
    --s_depth;
    return player.result;
}

int RunEventBlockWithMode(CEventScriptPlayer& player, const uint8_t* words, const uint8_t* end)
{
    if (player.mode == kModeAnyOf) {
        // The neutral start value decides what a block without conditions yields: 0 for any-of, 1
        // for all-of. In other modes the flag keeps whatever an earlier run left.
        s_conditionFlag = 0;
    } else if (player.mode == kModeAllOf) {
        s_conditionFlag = 1;
    }
    RunEventBlock(player, words, end);
    return s_conditionFlag;
}
