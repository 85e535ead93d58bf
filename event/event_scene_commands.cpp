// Scene commands: portraits, pictures, backgrounds, effects and the event map's cities. The scene
// keeps what each slot shows; the hooks draw it.
#include "event/event_manager.h"
#include "event/event_port.h"
#include "event/event_script.h"
#include "host/bytes.h"
#include "world/record_bits.h"
#include "world/table_counts.h"

using enum EventCommand;

namespace {

// The one scene state, shared by all script players. A command updates it next to calling the
// presenter, so the two must change together.
EventSceneState s_scene;

constexpr int kEffectTypes = 18;
// As a label field this value names no city: EvMapLabel ignores it, and EvMapLabelRemove takes it
// as all labels.
constexpr int kNoMarkerField = 64;

int FindPortrait(int person)
{
    for (int i = 0; i < kEventPortraitSlots; ++i) {
        // Empty slots hold -1 as well, so without the second test a search for -1 would find the
        // first empty slot.
        if (s_scene.portraits[i] == person && person != -1) {
            return i;
        }
    }
    return -1;
}

} // namespace

EventSceneState& GetEventScene()
{
    return s_scene;
}

// Resets the record only. The presenter is not told, so whatever is on screen stays there.
void ResetEventScene()
{
    s_scene = EventSceneState();
}

// Returns the number of bytes the command takes, 4 or 8, or 0 after a fault. A command that is
// ignored still returns its length, so that the script moves on to the next one.
int ExecuteSceneCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    const uint32_t w0 = host::ReadLE32(words);
    const bool twoWords =
        opcode == EvPortraitShake || opcode == EvPictureShow || opcode == EvItemPicture || opcode == EvEffectAt;
    const int len = twoWords ? 8 : 4;
    if (uint32_t(len) > avail) {
        RaiseScriptFault("a scene command runs past its block");
        return 0;
    }
    // A quiet player steps over the command: neither the state nor the screen changes.
    if (player.quiet != 0) {
        return len;
    }
    IEventPresenter& h = GetEventPresenter();
    const uint32_t w1 = twoWords ? host::ReadLE32(words + 4) : 0;
    // Bits 8 to 18 hold the person. They are read for every opcode, but the result means something
    // only to the portrait commands.
    const int person = ResolvePersonRef(int((w0 >> 8) & 0x7FF));
    switch (opcode) {
    case EvPortraitLayout:
        s_scene.portraitLayout = int8_t(w0 >> 8);
        h.SetPortraitLayout(s_scene.portraitLayout);
        return len;
    case EvPortraitShow:
    case EvPortraitMove: {
        // Bits 19 to 22 give 0 to 15, hence the check against the slot count. A w0 with 0x100A00
        // above its low byte names person reference 10 and slot 2.
        const int slot = int((w0 >> 19) & 0xF);
        if (person == -1 || slot >= kEventPortraitSlots) {
            return len;
        }
        const int old = FindPortrait(person);
        if (opcode == EvPortraitMove && old == -1) {
            return len; // a person in no slot is ignored
        }
        // A person stands in one slot at most, so the old one is emptied first. Whoever was
        // recorded in the new slot is overwritten.
        if (old != -1 && old != slot) {
            s_scene.portraits[old] = -1;
        }
        s_scene.portraits[slot] = person;
        if (opcode == EvPortraitShow) {
            h.ShowPortrait(person, slot);
        } else {
            h.MovePortrait(person, slot, int((w0 >> 23) & 0xF));
        }
        return len;
    }
    case EvPortraitHide: {
        const int slot = FindPortrait(person);
        if (slot != -1) {
            s_scene.portraits[slot] = -1;
            h.HidePortrait(person);
        }
        return len;
    }
    case EvPortraitHold:
        if (FindPortrait(person) != -1) {
            h.HoldPortrait(person, int((w0 >> 19) & 1));
        }
        return len;
    case EvPortraitShake:
        if (FindPortrait(person) != -1) {
            // The low half is the number of passes and the high half the time of each: 0x00640003
            // means 3 passes of 100 ms.
            h.ShakePortrait(person, int(w1 & 0xFFFF), int(w1 >> 16));
        }
        return len;
    case EvPortraitStop:
        if (FindPortrait(person) != -1) {
            h.StopPortrait(person);
        }
        return len;
    case EvPictureShow:
    case EvItemPicture: {
        const int slot = GetSignedBits(w0, 8, 16);
        if (slot < 0 || slot >= kEventPictureSlots || s_scene.pictures[slot] != -1) {
            return len; // an occupied slot waits until its picture is hidden
        }
        // An item picture has a 10-bit number counted from kEventItemPictureBase, and its place
        // sits in bits 10 to 13 instead of 16 to 19.
        const int picture = opcode == EvPictureShow ? int(w1 & 0xFFFF) : kEventItemPictureBase + int(w1 & 0x3FF);
        s_scene.pictures[slot] = picture;
        h.ShowPicture(slot, picture, int(opcode == EvPictureShow ? (w1 >> 16) & 0xF : (w1 >> 10) & 0xF));
        return len;
    }
    case EvPictureHide: {
        const int slot = GetSignedBits(w0, 8, 16);
        if (slot >= 0 && slot < kEventPictureSlots && s_scene.pictures[slot] != -1) {
            s_scene.pictures[slot] = -1;
            h.HidePicture(slot);
        }
        return len;
    }
    case EvBackground:
    case EvBackgroundOff:
        // When the queue is full the command is dropped, both here and on screen. Switching the
        // background off takes a queue entry too, with -1 as its id.
        if (s_scene.backgroundCount < kEventBackgroundQueue) {
            const int id = opcode == EvBackground ? int((w0 >> 8) & 0xFFFF) : -1;
            s_scene.backgrounds[s_scene.backgroundCount++] = id;
            h.ShowBackground(id);
        }
        return len;
    case EvEffect:
    case EvEffectEnd:
    case EvEffectAt: {
        // Scripts count effect types from 65: 65 becomes 0 and 82 becomes 17, the last row.
        const int type = int((w0 >> 8) & 0xFFFF) - 65;
        if (type < 0 || type >= kEffectTypes) {
            return len; // effect types are range-checked: the table has 18 rows
        }
        const bool on = opcode != EvEffectEnd;
        s_scene.effects[type] = on;
        // Type 10 also marks type 17 in the state, on and off alike. The presenter is told of type
        // 10 only.
        if (type == 10) {
            s_scene.effects[17] = on;
        }
        if (on) {
            h.StartEffect(type, opcode == EvEffectAt ? ResolvePersonRef(int(w1 & 0x7FF)) : -1);
        } else {
            h.EndEffect(type);
        }
        return len;
    }
    case EvMapCityForce:
    case EvMapCityClear: {
        const int city = ResolveCityRef(int((w0 >> 8) & 0xFF));
        const int force = opcode == EvMapCityForce ? ResolveForceRef(int((w0 >> 16) & 0xFF)) : -1;
        for (int c = 0; c < kCityCount; ++c) {
            // A reference that resolves to -1 covers every city. The presenter gets the same -1
            // and applies the same rule.
            if (city == -1 || c == city) {
                s_scene.mapCityOwner[c] = force;
            }
        }
        h.SetMapCityForce(city, force);
        return len;
    }
    case EvMapLabel: {
        const int field = int((w0 >> 8) & 0xFFFF);
        // Field 2 is city 0 and field 41 is city 39.
        const int city = field - 2;
        if (field == kNoMarkerField || city < 0 || city >= kCityCount) {
            return len; // the label table has 40 entries only
        }
        for (int& marker : s_scene.mapMarkers) {
            // Takes the first free marker. When none is free the label is not shown either.
            if (marker == -1) {
                marker = city;
                h.AddMapLabel(city, int((w0 >> 24) & 1));
                break;
            }
        }
        return len;
    }
    case EvMapLabelRemove: {
        const int field = int((w0 >> 8) & 0xFFFF);
        // Runs through all markers without stopping, because the same city may have been labelled
        // more than once.
        for (int& marker : s_scene.mapMarkers) {
            if (field == kNoMarkerField || marker == field - 2) {
                marker = -1;
            }
        }
        // Field 1 would give -1, which the presenter reads as all labels, so the range is checked
        // before the call.
        if (field == kNoMarkerField || (field - 2 >= 0 && field - 2 < kCityCount)) {
            h.RemoveMapLabel(field == kNoMarkerField ? -1 : field - 2);
        }
        return len;
    }
    default:
        return len;
    }
}
