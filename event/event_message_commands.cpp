// Messages, questions and waits.
#include <memory>

#include "event/event_manager.h"
#include "event/event_message_args.h"
#include "event/event_port.h"
#include "event/event_scene_manager.h"
#include "event/event_script.h"
#include "host/bytes.h"
#include "ui/message/message_request.h"
#include "world/person.h"
#include "world/record_bits.h"

using enum EventCommand;

namespace {

// Both ends belong to the range. With the offset below, message 25001 plays sound 168 and message
// 25520 plays sound 687.
constexpr int kFirstVoiceMessage = 25001, kLastVoiceMessage = 25520;
constexpr int kVoiceSoundOffset = 24833;
// Options past this count are still walked over but are never expanded or offered.
constexpr int kMaxChoices = 16;
// A wait for input ends after this many frames even without a click: scripts cannot hang the game.
constexpr int kInputWaitFrameLimit = 60 * 60 * 10;

uint32_t Word(const uint8_t* words, int n)
{
    return host::ReadLE32(words + 4 * n);
}

// Offsets count bytes from the command's first word. The pointer leads into the script block
// itself, so nothing here may free it.
const char* TextAt(const uint8_t* words, uint32_t offset)
{
    return reinterpret_cast<const char*>(words + offset);
}

// Texts are zero-terminated and padded to whole words, with the terminator counted: 3 characters
// take 4 bytes, 4 characters take 8. The scan has no bound of its own, so callers let
// TextCommandLength check the block first.
uint32_t NextText(const uint8_t* words, uint32_t offset)
{
    uint32_t n = 0;
    while (words[offset + n] != 0) {
        ++n;
    }
    return offset + 4 * ((n + 4) / 4);
}

// The expanders hand over buffers that must be released with delete[]. Owning them here covers the
// early returns too.
struct TextDeleter {
    void operator()(char* p) const { delete[] p; }
};
using ExpandedText = std::unique_ptr<char, TextDeleter>;

void PlayVoiceOfLastMessage()
{
    const int id = GetLastEventMessageId();
    if (id >= kFirstVoiceMessage && id <= kLastVoiceMessage) {
        GetEventPresenter().PlaySound(id - kVoiceSoundOffset);
    }
}

// Stores the answer twice: in the condition flag and in the player's result. Both must agree, so
// answers go through here.
void SetAnswer(CEventScriptPlayer& player, int answer)
{
    SetConditionFlag(answer);
    player.result = answer;
}

// Returns the command's length in bytes, or 0 when its texts do not fit the block. The first word
// holds the mode in bits 8-9 and two 11-bit person references above it.
int Speech(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    const uint32_t w0 = Word(words, 0);
    const int texts = opcode == EvSayTitled ? 3 : 1;
    const uint32_t len = TextCommandLength(words, avail, 4, texts);
    if (len == 0) {
        return 0;
    }
    const int mode = int((w0 >> 8) & 3);
    int a = -1, b = -1;
    if (opcode == EvSay || opcode == EvSayTitled) {
        a = ResolvePersonRef(int((w0 >> 10) & 0x7FF));
        b = ResolvePersonRef(int((w0 >> 21) & 0x7FF));
    } else if (opcode == EvNarrate) {
        a = b = kNoAdvisorId;
    }
    uint32_t textOffset = 4;
    // The two leading texts are joined into one name and cut at 127 bytes. The zero fill supplies
    // the terminator.
    char name[128] = {};
    if (opcode == EvSayTitled) {
        const uint32_t second = NextText(words, 4);
        textOffset = NextText(words, second);
        ExpandedText first(ExpandEventText(TextAt(words, 4)));
        ExpandedText last(ExpandEventText(TextAt(words, second)));
        size_t at = 0;
        for (const char* part : {first.get(), last.get()}) {
            for (size_t i = 0; part[i] != '\0' && at + 1 < sizeof name; ++i) {
                name[at++] = part[i];
            }
        }
    }
    // Clearing the id before the expansion keeps PlayVoiceOfLastMessage from repeating the voice
    // of an earlier message.
    SetLastEventMessageId(-1);
    ExpandedText text(ExpandSpeakerText(a, b, TextAt(words, textOffset)));
    // A quiet run still expands the text, but shows nothing, plays nothing and leaves the last
    // answer as it was. The length is returned so the script moves on.
    if (player.quiet != 0) {
        return int(len);
    }
    PlayVoiceOfLastMessage();
    // Only plain text is collected for the result window. Speech is still presented, and the voice
    // has already started by now.
    if (opcode == EvText && player.collectResults != 0) {
        AddEventResultLine(text.get());
        return int(len);
    }
    IEventPresenter& h = GetEventPresenter();
    if (opcode != EvNarrate) {
        h.HighlightSpeaker(a);
    }
    if (GetEventSceneManager().skipAutoShow != 0 && GetEventSceneManager().skipShown == 0) {
        ShowEventSkipButton(1);
    }
    // Mode 2 turns the message into a yes/no question and is the only mode that sets an answer.
    if (mode == 2) {
        const int answer = opcode == EvText ? h.AskYesNo(text.get()) : h.AskSpeakerYesNo(a, text.get());
        SetAnswer(player, answer != 0 ? 1 : 0);
    } else if (opcode == EvText) {
        h.ShowText(text.get(), mode == 1 ? 0 : 1);
    } else {
        h.ShowSpeech(a, opcode == EvSayTitled ? name : nullptr, text.get(), mode == 1 ? 0 : 1);
    }
    h.StopVoiceChannels(500);
    return int(len);
}

int Choose(CEventScriptPlayer& player, const uint8_t* words, uint32_t avail)
{
    const int n = int((Word(words, 0) >> 8) & 0xFF);
    const uint32_t len = TextCommandLength(words, avail, 4, n);
    if (len == 0 && n != 0) {
        return 0;
    }
    // An empty choice is just its command word, 4 bytes long. Neither it nor a quiet run changes
    // the previous answer.
    if (n == 0 || player.quiet != 0) {
        return n == 0 ? 4 : int(len);
    }
    ExpandedText texts[kMaxChoices];
    const char* shown[kMaxChoices] = {};
    uint32_t at = 4;
    const int kept = n < kMaxChoices ? n : kMaxChoices;
    for (int i = 0; i < n; ++i) {
        if (i < kept) {
            texts[i].reset(ExpandSpeakerText(-1, -1, TextAt(words, at)));
            shown[i] = texts[i].get();
        }
        at = NextText(words, at);
    }
    IEventPresenter& h = GetEventPresenter();
    // A single option leaves nothing to choose, so it is shown as plain text and answered with 1.
    if (n == 1) {
        h.ShowText(shown[0], 1);
        SetAnswer(player, 1);
        return int(len);
    }
    // In spectator mode nobody is asked and the answer stays 1.
    int answer = 1;
    if (!h.IsSpectatorMode()) {
        // The skip button stays out of the way of the answers.
        const int skipWasShown = GetEventSceneManager().skipShown;
        if (skipWasShown != 0) {
            ShowEventSkipButton(0);
        }
        const int chosen = h.Choose(shown, kept);
        answer = chosen >= 0 && chosen < kept - 1 ? chosen + 1 : 1;
        if (skipWasShown != 0) {
            ShowEventSkipButton(1);
        }
    }
    SetAnswer(player, answer);
    return int(len);
}

} // namespace

// Returns how many bytes the command takes, so the caller can find the next one; 0 means it does
// not fit in its block.
int ExecuteMessageCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    const uint32_t w0 = Word(words, 0);
    IEventPresenter& h = GetEventPresenter();
    switch (opcode) {
    case EvSay:
    case EvNarrate:
    case EvText:
    case EvSayTitled:
        return Speech(player, opcode, words, avail);
    case EvChoose:
        return Choose(player, words, avail);
    case EvFormatMessage: {
        if (avail < 12) {
            RaiseScriptFault("a message format runs past its block");
            return 0;
        }
        const int s = int((w0 >> 8) & 0xFF);
        // A slot above 9 skips the work but still reports all three words, which keeps the script
        // in step.
        if (s > 9) {
            return 12;
        }
        MessageRequest request;
        InitEmptyMessageRequest(&request);
        request.messageId = int16_t(w0 >> 16);
        // Each of the two words packs two 11-bit person references, in bits 0-10 and 11-21. One
        // that resolves to nobody leaves its argument as InitEmptyMessageRequest set it.
        const int persons[4] = {int(Word(words, 1) & 0x7FF), int((Word(words, 1) >> 11) & 0x7FF),
                                int(Word(words, 2) & 0x7FF), int((Word(words, 2) >> 11) & 0x7FF)};
        for (int i = 0; i < 4; ++i) {
            CPerson* p = GetPerson(ResolvePersonRef(persons[i]));
            if (p != nullptr) {
                SetMessagePersonArg(&request, i, p);
            }
        }
        SetStringVariable(s, GetMessageText(&request));
        return 12;
    }
    case EvExpandText: {
        const uint32_t len = TextCommandLength(words, avail, 4, 1);
        if (len == 0) {
            return 0;
        }
        const int s = int((w0 >> 8) & 0xFF);
        if (s <= 9) {
            ExpandedText text(ExpandSpeakerText(-1, -1, TextAt(words, 4)));
            SetStringVariable(s, text.get());
        }
        return int(len);
    }
    case EvWait: {
        // The signed count picks the wait: zero waits for input up to the frame limit, a positive
        // count is a pause in tenths of a second, a negative one waits for input with a shorter
        // limit.
        const int n = GetSignedBits(w0, 8, 24);
        if (n == 0) {
            h.WaitForInput(kInputWaitFrameLimit);
        } else if (n > 0) {
            // A count of 15 gives 1500 ms and at most 210 frames. The unsigned difference stays
            // right when the clock wraps.
            const uint32_t start = h.GetClockMs();
            const uint32_t length = uint32_t(n) * 100u;
            // Bounded by frames too, so a clock that stands still cannot hold the script.
            for (uint32_t frames = 0;
                 h.GetClockMs() - start < length && frames < length / 10 + 60 && !h.IsLeaveRequested(); ++frames) {
                h.FrameStep();
            }
        } else {
            // Six frames per unit: -10 waits at most 60 frames. Testing against the limit divided
            // by 6 caps the wait before the multiplication.
            h.WaitForInput(-n > kInputWaitFrameLimit / 6 ? kInputWaitFrameLimit : -n * 6);
        }
        return 4;
    }
    case EvWaitScene:
        if (player.quiet == 0) {
            WaitForEventSceneRest();
        }
        return 4;
    case EvCloseMessage:
        if (player.quiet == 0) {
            h.CloseMessage();
        }
        return 4;
    case EvEndEvent:
        if (player.quiet == 0) {
            // The new flags are added to those already set, because SetEventSceneFlags replaces
            // the whole word.
            SetEventSceneFlags(GetEventSceneFlags() | kSceneStop | kSceneEndRequested);
        }
        return 4;
    case EvShowSkipBar:
        if (player.quiet == 0) {
            // Once a script controls the button itself, Speech must stop bringing it up on its
            // own.
            GetEventSceneManager().skipAutoShow = 0;
            ShowEventSkipButton(int((host::ReadLE32(words) >> 8) & 1));
        }
        return 4;
    default:
        return 4;
    }
}
