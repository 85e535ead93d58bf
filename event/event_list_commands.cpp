// Working lists: list, filter, find, cut, sort, shuffle and read object ids.
#include <algorithm>
#include <vector>

#include "event/event_script.h"
#include "host/bytes.h"
#include "world/person.h"

using enum EventCommand;

namespace {

uint32_t Word(const uint8_t* words, int n)
{
    return host::ReadLE32(words + 4 * n);
}

void SettleIndex(EventIdList& list)
{
    // The current index is -1 exactly when the list is empty; EvListGet and Cut rely on that.
    list.current = list.count > 0 ? 0 : -1;
}

bool Compare(int field, int reference, int code)
{
    switch (code) {
    case 0:
        return field == reference;
    case 1:
        return field != reference;
    case 2:
        return field < reference;
    case 3:
        return field <= reference;
    case 4:
        return field >= reference;
    case 5:
        return field > reference;
    default:
        return true;
    }
}

// The low byte of an operand word is its kind. Immediates, flags and counters are refused here, as
// they cannot serve as a field to read from each listed object.
bool IsTemplate(uint32_t word)
{
    const int kind = int(word & 0xFF);
    return kind != kOperandImmediate && kind != kOperandFlag && kind != kOperandCounter;
}

void ListAll(EventIdList& list, int kind)
{
    int count = 0;
    switch (kind) {
    case 0:
    case 2:
        count = kEventIdListCapacity;
        break;
    case 1:
        count = 256;
        break;
    case kOperandCity:
    case kOperandDistrict:
    case kOperandForce:
        count = 40;
        break;
    case kOperandPerson:
        count = kPersonCount;
        break;
    default:
        count = 0;
    }
    // The ids are simply 0 to count-1. The loop has no bound of its own, so a count added above
    // must stay within the capacity of the list.
    for (int i = 0; i < count; ++i) {
        list.entries[i] = uint16_t(i);
    }
    list.count = count;
}

void Filter(EventIdList& list, uint32_t referenceWord, uint32_t templateWord, int code, bool keep)
{
    // The reference is read once and the list is squeezed in place, which works because out never
    // passes i. Ids 4, 7, 9 with fields 10, 20, 30, reference 20 and code 4 leave 7, 9 when
    // keeping and 4 when dropping. The order is kept.
    const int reference = ReadOperand(referenceWord);
    int out = 0;
    for (int i = 0; i < list.count; ++i) {
        const bool holds = Compare(ReadObjectField(templateWord, list.entries[i]), reference, code);
        if (holds == keep) {
            list.entries[out++] = list.entries[i];
        }
    }
    list.count = out;
}

void KeepRange(EventIdList& list, int first, int last)
{
    // A range that is empty or starts past the list empties it; only an end that is too large is
    // trimmed. With 5 entries, the range 3 to 9 keeps entries 3 and 4.
    if (first < 0 || last < first || first >= list.count) {
        list.count = 0;
        return;
    }
    last = std::min(last, list.count - 1);
    int out = 0;
    for (int i = first; i <= last; ++i) {
        list.entries[out++] = list.entries[i];
    }
    list.count = out;
}

void Cut(EventIdList& list, int form, int n)
{
    const int a = list.current;
    switch (form) {
    case 0:
        // Form 0 cuts around the current entry. With 5 entries and current 2, n 0 keeps 0-1, n 1
        // keeps 0-2, n 2 keeps 2-4 and n 3 keeps 3-4. After a find without a match there is no
        // current entry, and the list becomes empty.
        if (a == -1) {
            list.count = 0;
        } else if (n == 0) {
            KeepRange(list, 0, a - 1);
        } else if (n == 1) {
            KeepRange(list, 0, a);
        } else if (n == 2) {
            KeepRange(list, a, list.count - 1);
        } else if (n == 3) {
            KeepRange(list, a + 1, list.count - 1);
        }
        break;
    case 1:
        // Form 1 keeps the first n entries and form 2 drops them; n 0 empties the list in form 1
        // and leaves it whole in form 2.
        KeepRange(list, 0, std::min(n, list.count) - 1);
        break;
    case 2:
        KeepRange(list, n, list.count - 1);
        break;
    default: {
        // Keeps every second entry, from position 0 or 1: five entries leave 0, 2, 4 or 1, 3. Any
        // other n changes nothing.
        if (n == 0 || n == 1) {
            int out = 0;
            for (int i = n; i < list.count; i += 2) {
                list.entries[out++] = list.entries[i];
            }
            list.count = out;
        }
        break;
    }
    }
}

} // namespace

int ExecuteListCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    EventIdList& list = GetEventListA();
    const uint32_t w0 = Word(words, 0);
    switch (opcode) {
    case EvListAll:
    case EvListKeep:
    case EvListDrop:
    case EvListFind: {
        // The four words are read below, so their presence is checked before the length the
        // command states for itself.
        if (avail < 16) {
            RaiseScriptFault("a list command runs past its block");
            return 0;
        }
        const uint32_t lengthWords = Word(words, 1) & 0x7FFF;
        if (lengthWords < 4 || 4ull * lengthWords > avail) {
            RaiseScriptFault("a list command's length does not fit its block");
            return 0;
        }
        const int code = int((w0 >> 16) & 0xF);
        const uint32_t reference = Word(words, 2), templ = Word(words, 3);
        // Code 7 means no comparison, and then the field word is not needed. With any other code a
        // word that is no field makes the whole command a no-op, which still reports its length.
        if (!IsTemplate(templ) && code != 7) {
            return int(4 * lengthWords);
        }
        if (opcode == EvListAll) {
            ListAll(list, int((w0 >> 8) & 0xFF));
            if (code != 7) {
                Filter(list, reference, templ, code, true);
            }
            SettleIndex(list);
        } else if (opcode == EvListKeep || opcode == EvListDrop) {
            if (code != 7) {
                Filter(list, reference, templ, code, opcode == EvListKeep);
            }
            SettleIndex(list);
        } else if (code != 7) {
            // A find leaves the entries alone and moves only the current index, to the first entry
            // whose field equals the reference or to -1. The code is not used as an operator here:
            // the test is always equality.
            const int value = ReadOperand(reference);
            list.current = -1;
            for (int i = 0; i < list.count; ++i) {
                if (ReadObjectField(templ, list.entries[i]) == value) {
                    list.current = i;
                    break;
                }
            }
        }
        return int(4 * lengthWords);
    }
    case EvListCut:
        Cut(list, int((w0 >> 8) & 3), int(w0 >> 10));
        SettleIndex(list);
        return 4;
    case EvListSave:
        if (((w0 >> 8) & 3) == 0) {
            // The copy is made before the index is settled, so list B also keeps the current
            // entry, and a later restore brings it back.
            GetEventListB() = list;
            SettleIndex(list);
        } else {
            list = GetEventListB();
        }
        return 4;
    case EvListOrder: {
        const uint32_t lengthWords = w0 >> 11;
        if (lengthWords < 1 || 4ull * lengthWords > avail) {
            RaiseScriptFault("a list order's length does not fit its block");
            return 0;
        }
        const int form = int((w0 >> 8) & 3);
        if (list.count >= 2) {
            if (form == 0 && lengthWords >= 2 && IsTemplate(Word(words, 1))) {
                std::vector<std::pair<int, uint16_t>> keyed;
                for (int i = 0; i < list.count; ++i) {
                    // The keys are read once before sorting, and the stable sort leaves entries
                    // with equal keys in their previous order. Bit 10 selects ascending order.
                    keyed.push_back({ReadObjectField(Word(words, 1), list.entries[i]), list.entries[i]});
                }
                const bool smallestFirst = (w0 & 0x400) != 0;
                std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
                    return smallestFirst ? a.first < b.first : a.first > b.first;
                });
                for (int i = 0; i < list.count; ++i) {
                    list.entries[i] = keyed[size_t(i)].second;
                }
            } else if (form == 1) {
                // Shuffles with the script's own random numbers, one draw for each entry.
                for (int i = 0; i < list.count; ++i) {
                    const int j = int(NextScriptRandom() % uint32_t(list.count));
                    std::swap(list.entries[i], list.entries[j]);
                }
            } else if (form == 2) {
                std::reverse(list.entries, list.entries + list.count);
            }
        }
        SettleIndex(list);
        return int(4 * lengthWords);
    }
    case EvListGet: {
        const int position = int((w0 >> 16) & 0xF);
        // Position 1 is the last entry, 2 the current one, anything else the first. In an empty
        // list each of them fails the bounds test below.
        int index = position == 1 ? list.count - 1 : (position == 2 ? list.current : 0);
        // The count bounds every read: an index past it is no entry.
        if (index >= 0 && index < list.count && list.entries[index] != 0xFFFF) {
            // Whether an entry was found becomes the block's result, so an If right after it can
            // test for the end of the list. On failure the variable keeps its old value.
            SetScriptVariable(int((w0 >> 8) & 0xFF), int16_t(list.entries[index]));
            SetConditionFlag(1);
            player.result = 1;
        } else {
            SetConditionFlag(0);
            player.result = 0;
        }
        return 4;
    }
    case EvListClear:
        list.count = 0;
        list.current = -1;
        return 4;
    case EvListPushFront:
    case EvListPushBack: {
        // A quiet run must not change the list, and a full list ignores the push; the free place
        // this ensures is what the shift below moves into.
        if (player.quiet != 0 || list.count >= kEventIdListCapacity) {
            return 4;
        }
        const uint16_t value = uint16_t(GetScriptVariable(int((w0 >> 16) & 0xFF)));
        if (opcode == EvListPushFront) {
            // The ranges overlap, so the entries are moved up from the back; copying forward would
            // overwrite entries before they were moved.
            std::copy_backward(list.entries, list.entries + list.count, list.entries + list.count + 1);
            list.entries[0] = value;
        } else {
            list.entries[list.count] = value;
        }
        ++list.count;
        list.current = 0;
        return 4;
    }
    default:
        return 4;
    }
}
