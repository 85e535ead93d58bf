// Commands that change persons, items, cities, forces and treaties: each resolves its references
// and calls the world rule that carries the change.
#include <algorithm>
#include <string>

#include "event/event_port.h"
#include "event/event_script.h"
#include "game/game_ports.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "ui/message/message_request.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/city_contents.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/succession.h"
#include "world/table_counts.h"

using enum EventCommand;

namespace {

// All seven bits set: the value the target fields hold when no force is meant.
constexpr int kNoTargetForce = 127;
// Sizes the arrays that CollectFreeKingdomIds fills, so it must not be smaller than the number of
// ids that call can return.
constexpr int kKingdomCount = 37;
constexpr int kChooseKingdomMessage = 25720, kConfirmKingdomMessage = 25721;
constexpr int kKingdomAsks = 16;

// Reads the n-th 32-bit little-endian word of a command. The caller must know that the command is
// long enough.
uint32_t Word(const uint8_t* words, int n)
{
    return host::ReadLE32(words + 4 * n);
}

// Takes eleven bits, so word 0 has room for the opcode byte and two persons, at bits 8 to 18 and
// 19 to 29.
int Person(uint32_t w, int shift)
{
    return ResolvePersonRef(int((w >> shift) & 0x7FF));
}

// Takes eight bits. A result of -1 means no force, which some commands treat as a meaning of its
// own.
int Force(uint32_t w, int shift)
{
    return ResolveForceRef(int((w >> shift) & 0xFF));
}

// Folds a missing record and an invalid one into null, so that callers need a single test.
CPerson* LivePerson(int id)
{
    CPerson* p = GetPerson(id);
    return p != nullptr && p->IsValid() ? p : nullptr;
}

CForce* LiveForce(int id)
{
    CForce* f = GetForce(id);
    return f != nullptr && f->IsValid() ? f : nullptr;
}

// Length in bytes, used both to check the block and to step to the next command. It must cover
// each word a command reads: a command that starts reading Word(words, 1) needs at least 8 here,
// one that reads Word(words, 2) needs 12.
int CommandLength(EventCommand opcode)
{
    switch (opcode) {
    case EvMovePerson:
    case EvMoveItem:
    case EvNewForce:
        return 8;
    case EvAddRecollection:
        return 12;
    default:
        return 4;
    }
}

// Queries run in quiet runs too.
bool IsQuery(EventCommand opcode)
{
    // These change script variables and leave the world alone, so a quiet run can still branch on
    // their answers. A command that alters the world must not be added here.
    return opcode == EvTestCoalition || opcode == EvGetCeaseFire || opcode == EvGetAlliance ||
           opcode == EvGetImpression || opcode == EvTestKingdom || opcode == EvCountCities;
}

// The targets live in the force's second record. Word 1 holds a mode in bits 7 to 9 (0 none, 1 a
// whole force, 2 a list of cities) and the target force in bits 10 to 16. The words from 2 on are
// the city list, one per city, with -1 for an empty entry. This returns all three to their empty
// state.
void ResetTargets(CForce* force)
{
    CRecordView s(force->GetSecondRecord());
    s.SetBits(1, 7, 3, 0);
    s.SetBits(1, 10, 7, kNoTargetForce);
    for (int i = 0; i < kCityCount; ++i) {
        s.SetWord(2 + i, 0xFFFFFFFFu);
    }
}

// Counts live forces only, so the kingdom of a fallen force is free again.
bool KingdomInUse(int kingdom)
{
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = LiveForce(f);
        if (force != nullptr && force->GetKingdomIndex() == kingdom) {
            return true;
        }
    }
    return false;
}

void SetForceKingdom(CForce* force, int kingdom)
{
    force->SetKingdom(kingdom);
}

// The preferred kingdom when no force bears it, else one of the free ones. The preferred kingdom
// lives in the force record's word 199; a force whose preference is taken and which finds no free
// kingdom keeps its name (the contradiction between "variable 10 = k" and "leaves the force
// unchanged" is read as: nothing changes, variable 10 included).
void RandomKingdom(CForce* force)
{
    const int preferred = force->GetPreferredKingdom();
    int k = -1;
    // The range test comes before the lookup so that a preference outside the kingdom numbers
    // falls through to the random choice.
    if (preferred != -1 && preferred >= 0 && preferred < kKingdomCount && !KingdomInUse(preferred)) {
        k = preferred;
    } else {
        int free[kKingdomCount];
        const int count = CollectFreeKingdomIds(nullptr, free, 0);
        // Leaves before variable 10 is written, and also keeps the remainder below from dividing
        // by zero.
        if (count == 0) {
            return;
        }
        // A single candidate is taken without calling the generator. With five candidates the call
        // gets 4 as its first argument, and the remainder by 5 keeps the index below 5.
        k = count == 1 ? free[0] : free[SeededRandom(uint32_t(count - 1), 0, 0, 0, 0) % count];
    }
    SetScriptVariable(10, k);
    SetForceKingdom(force, k);
}

// Fetches a message without any arguments, which suits the two fixed questions of ChooseKingdom.
const char* MessageText(int id)
{
    MessageRequest request;
    InitEmptyMessageRequest(&request);
    request.messageId = id;
    return GetMessageText(&request);
}

// The player picks a name among the kingdoms no force bears, for the force of variable 9; a "no"
// to the confirmation asks again (a bounded number of times).
void ChooseKingdom()
{
    // The list passed to the presenter has the question at index 0 and the names after it, while
    // the answer counts from the first name. With three free kingdoms four strings are passed, and
    // answer 2 means free[2], shown as names[3].
    int free[kKingdomCount];
    const char* names[kKingdomCount + 1];
    const int count = CollectFreeKingdomIds(nullptr, free, 0);
    for (int i = 0; i < count; ++i) {
        names[1 + i] = GetKingdomTable()->GetKingdom(free[i])->GetName();
    }
    if (count == 0) {
        return;
    }
    // Held in a string of its own so that names[0] does not depend on the text buffer when
    // MessageText fetches the confirmation.
    std::string question = MessageText(kChooseKingdomMessage);
    names[0] = question.c_str();
    IEventPresenter& h = GetEventPresenter();
    // Ends after kKingdomAsks refusals or on a request to leave, in both cases without changing
    // the force or variable 10.
    for (int attempt = 0; attempt < kKingdomAsks && !h.IsLeaveRequested(); ++attempt) {
        const int chosen = h.Choose(names, count + 1);
        if (chosen < 0 || chosen >= count) {
            return; // an answer outside the list ends the command
        }
        if (h.AskYesNo(MessageText(kConfirmKingdomMessage)) == 0) {
            continue;
        }
        // Variable 10 records the choice even when variable 9 names no live force to receive it.
        SetScriptVariable(10, free[chosen]);
        if (CForce* force = LiveForce(GetScriptVariable(9))) {
            SetForceKingdom(force, free[chosen]);
        }
        return;
    }
}

// A person raises a force of his own in a city, the three variables giving its gold, food and
// troops. The force slot must be free, the founder must rule no force, and the city must not be
// the last of its owner (that force would be left without land while still standing).
void NewForce(const uint8_t* words)
{
    // Word 0 carries the founder in bits 8 to 18 and the city in bits 19 to 26. Word 1 carries the
    // force slot in its lowest byte and three variable numbers in the bytes above.
    const uint32_t w0 = Word(words, 0), w1 = Word(words, 1);
    CPerson* person = LivePerson(Person(w0, 8));
    CCity* city = GetCity(ResolveCityRef(int((w0 >> 19) & 0xFF)));
    const int f = ResolveForceRef(int(w1 & 0xFF));
    CForce* slot = GetForce(f);
    if (person == nullptr || city == nullptr || slot == nullptr) {
        return;
    }
    // Unlike the other commands, this one needs a force record that is not valid: the slot must
    // exist but stand empty.
    if (slot->IsValid() || person->IsRuler()) {
        LogLine("event: a new force needs a free force slot and a founder who rules none");
        return;
    }
    // A city without a live owner passes, since no force loses land by it. An owner with two
    // cities passes too and keeps one.
    if (const CForce* owner = LiveForce(city->GetForceIndex()); owner != nullptr && owner->CountCities() <= 1) {
        LogLine("event: a new force cannot take its owner's last city");
        return;
    }
    // The bytes are variable numbers, not amounts. A negative variable counts as 0.
    const auto start = [&](int shift) { return std::max(GetScriptVariable(int((w1 >> shift) & 0xFF)), 0); };
    RaiseIndependentForce(city->GetIndex(), person->GetId(), f, start(8), start(16), start(24));
}

} // namespace

// Runs one command and returns its length in bytes, by which the caller can step on. A command
// whose references do not resolve does nothing and still returns its length, so the script goes
// on. Only a command cut off by its block returns 0, together with a script fault.
int ExecuteWorldCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail)
{
    const int len = CommandLength(opcode);
    // Must stay ahead of the first Word call, which reads without a bound of its own.
    if (uint32_t(len) > avail) {
        RaiseScriptFault("a world command runs past its block");
        return 0;
    }
    // In a quiet run a command that changes the world is skipped, yet its length is returned so
    // that the reading position stays right.
    if (player.quiet != 0 && !IsQuery(opcode)) {
        return len;
    }
    const uint32_t w0 = Word(words, 0);
    const int byte1 = int((w0 >> 8) & 0xFF), byte2 = int((w0 >> 16) & 0xFF), byte3 = int(w0 >> 24);
    switch (opcode) {
    case EvKillPerson: {
        const int a = Person(w0, 8);
        if (LivePerson(a) != nullptr) {
            KillPerson(a, Person(w0, 19), 0, 0);
        }
        return len;
    }
    case EvMovePerson: {
        const int p = Person(w0, 8);
        const int district = ResolveDistrictRef(int((w0 >> 19) & 0xFF));
        const int city = ResolveCityRef(int(Word(words, 1) & 0xFF));
        // City and district are both required, because the transfer puts the person into a
        // district and a place at once.
        if (LivePerson(p) != nullptr && district != -1 && city != -1) {
            TransferPersonToDistrict(kStatusServing, p, district, city, 0, 0, 0);
        }
        return len;
    }
    case EvReleasePerson: {
        CPerson* p = LivePerson(Person(w0, 8));
        if (p == nullptr) {
            return len;
        }
        // A captive goes back to a force, and the force reference in the command is then ignored;
        // anyone else becomes free, with that reference passed along.
        if (p->IsCaptive()) {
            ReturnPersonToForce(p->GetId(), 0);
        } else {
            MakePersonFree(p, ResolveForceRef(int((w0 >> 19) & 0xFF)), false);
        }
        return len;
    }
    case EvMarry: {
        const int a = Person(w0, 8), b = Person(w0, 19);
        // Both must be live and different, so a script that resolves both references to one person
        // marries nobody.
        if (LivePerson(a) != nullptr && LivePerson(b) != nullptr && a != b) {
            MarryPersons(b, a);
        }
        return len;
    }
    case EvPersonToCity: {
        const int p = Person(w0, 8), city = ResolveCityRef(int((w0 >> 19) & 0xFF));
        if (LivePerson(p) != nullptr && city != -1) {
            MovePersonToCity(p, city);
        }
        return len;
    }
    case EvMoveItem: {
        // Items take ten bits (8 to 17), which puts the force at bits 18 to 25. The person and the
        // mode follow in word 1, at bits 0 to 10 and 19 to 26.
        const int item = ResolveItemRef(int((w0 >> 8) & 0x3FF));
        const uint32_t w1 = Word(words, 1);
        const int mode = int((w1 >> 19) & 0xFF);
        if (item == -1) {
            return len;
        }
        // Modes 0 and 2 both name no receiver and differ in the last argument; mode 1 names a
        // force and a person. Other modes do nothing.
        if (mode == 0) {
            TransferItem(item, -1, -1, 0);
        } else if (mode == 1) {
            TransferItem(item, ResolveForceRef(int((w0 >> 18) & 0xFF)), ResolvePersonRef(int(w1 & 0x7FF)), 0);
        } else if (mode == 2) {
            TransferItem(item, -1, -1, 1);
        }
        return len;
    }
    case EvCapturePerson: {
        CPerson* p = LivePerson(Person(w0, 8));
        const int city = ResolveCityRef(int((w0 >> 19) & 0xFF));
        if (p != nullptr && city != -1) {
            // The unit is cancelled before the status changes, so that a person does not become a
            // captive while still tied to a unit in the field.
            if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
                CancelActionUnit(unit->GetIndex(), 0);
            }
            ChangePersonStatus(p->GetId(), kStatusCaptive, city, 0);
        }
        return len;
    }
    case EvSetEmperor: {
        const int p = Person(w0, 8);
        if (LivePerson(p) != nullptr) {
            ReplaceEmperor(p);
        }
        return len;
    }
    case EvClearFacilities: {
        CCity* city = GetCity(ResolveCityRef(byte1));
        if (city == nullptr) {
            return len;
        }
        // Houses of all cities share one table, kHouseSlotsPerCity to a city. The second bound
        // keeps the loop from running into the houses of the next city.
        for (int slot = 0; slot < city->GetHouseSlotCount() && slot < kHouseSlotsPerCity; ++slot) {
            CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + slot);
            if (house == nullptr) {
                continue;
            }
            house->Demolish(true);
            house->SetPostedPersonId(-1);
            house->SetDesign(-1);
            house->MarkBuilt();
        }
        return len;
    }
    case EvSetUndiscovered: {
        CPerson* p = LivePerson(Person(w0, 8));
        // Applies to free persons alone and keeps them in their present city; a serving or captive
        // person is left as he is.
        if (p != nullptr && p->IsFree()) {
            ChangePersonStatus(p->GetId(), kStatusUndiscovered, p->GetCityIndex(), 0);
        }
        return len;
    }
    case EvAddRecollection: {
        const uint32_t w1 = Word(words, 1), w2 = Word(words, 2);
        // The numeric value and the three texts are given as variable numbers and read now, so the
        // record gets the contents the variables have at this moment.
        AddKaisouRecord(GetSignedBits(w0, 8, 16), ResolveForceRef(byte3), ResolveCityRef(int(w1 & 0xFF)),
                        ResolvePersonRef(int((w1 >> 8) & 0x7FF)), int((w1 >> 19) & 1),
                        GetScriptVariable(int((w1 >> 20) & 0xFF)), GetStringVariable(int(w2 & 0xFF)),
                        GetStringVariable(int((w2 >> 8) & 0xFF)), GetStringVariable(int((w2 >> 16) & 0xFF)));
        return len;
    }
    case EvTargetForce: {
        CForce* a = LiveForce(Force(w0, 8));
        const int b = Force(w0, 16);
        if (a == nullptr || LiveForce(b) == nullptr) {
            return len;
        }
        CRecordView s(a->GetSecondRecord());
        // The old mode has to be read before it is overwritten below. Coming from another mode,
        // the city list is emptied so that no cities of an earlier list remain beside the force
        // target.
        if (s.Bits(1, 7, 3) != 1) {
            for (int i = 0; i < kCityCount; ++i) {
                s.SetWord(2 + i, 0xFFFFFFFFu);
            }
        }
        s.SetBits(1, 7, 3, 1);
        s.SetBits(1, 10, 7, uint32_t(b));
        return len;
    }
    case EvAssignCity: {
        const int city = ResolveCityRef(byte1), district = ResolveDistrictRef(byte2);
        if (city != -1 && district != -1) {
            AssignCityToDistrict(city, district, 0, 0, 0, nullptr);
        }
        return len;
    }
    case EvAbsorbForce: {
        const int a = Force(w0, 8), b = Force(w0, 16);
        CForce* from = LiveForce(a);
        // Tests for -1, not for a force that is not live: a reference that resolves to a dead
        // force dissolves nothing.
        if (from != nullptr && b == -1) {
            // No force to submit to: the force's corps merge into its ruler's and it is dissolved.
            DestroyForceByEvent(a, from->GetRulerDistrictIndex());
        } else if (from != nullptr && LiveForce(b) != nullptr && a != b) {
            AbsorbForce(a, b, 0, 0);
        }
        return len;
    }
    case EvCeaseFire:
    case EvAlliance: {
        const int a = Force(w0, 8), b = Force(w0, 16);
        if (LiveForce(a) == nullptr || LiveForce(b) == nullptr || a == b) {
            return len;
        }
        // The variable decides the direction: 12 concludes a treaty of twelve months, while 0 or a
        // negative number ends the existing one.
        const int months = GetScriptVariable(byte3);
        if (opcode == EvCeaseFire) {
            months > 0 ? ConcludeCeaseFire(months, a, b, 0) : CancelCeaseFire(b, a, 0);
        } else {
            months > 0 ? ConcludeAlliance(months, b, a, 0) : CancelAlliance(b, a, 0);
        }
        return len;
    }
    case EvSetImpression: {
        CForce* a = LiveForce(Force(w0, 8));
        const int b = Force(w0, 16);
        if (a != nullptr && LiveForce(b) != nullptr) {
            a->SetImpression(b, GetScriptVariable(byte3));
        }
        return len;
    }
    case EvSetPlayerForce: {
        CForce* to = LiveForce(Force(w0, 8));
        if (to == nullptr) {
            return len;
        }
        // The new force was checked first, so a bad reference keeps the present player. The loop
        // uses GetForce rather than LiveForce in order to clear the flag on invalid records too,
        // leaving one player force.
        for (int f = 0; f < kForceCount; ++f) {
            if (CForce* force = GetForce(f); force != nullptr && force->IsPlayer()) {
                force->SetPlayer(false);
            }
        }
        to->SetPlayer(true);
        return len;
    }
    case EvGetCeaseFire:
    case EvGetAlliance:
    case EvGetImpression: {
        const CForce* a = LiveForce(Force(w0, 8));
        const int b = Force(w0, 16);
        if (a != nullptr && LiveForce(b) != nullptr) {
            const int value = opcode == EvGetCeaseFire  ? a->GetCeasefireMonths(b)
                              : opcode == EvGetAlliance ? a->GetAllianceMonths(b)
                                                        : a->GetImpression(b);
            // The result goes to variable 12, 13 or 14, which relies on the three opcodes being
            // numbered consecutively in this order. If either force is not live, the variable
            // keeps its former value.
            SetScriptVariable(12 + (int(opcode) - int(EvGetCeaseFire)), value);
        }
        return len;
    }
    case EvCountCities: {
        const CForce* f = LiveForce(Force(w0, 8));
        // A force that is not live counts as holding 0 cities, so variable 11 is written in each
        // case.
        SetScriptVariable(11, f != nullptr ? f->CountCities() : 0);
        return len;
    }
    case EvTestCoalition: {
        const int a = Force(w0, 8), b = Force(w0, 16);
        // Word 66 of the game record, bits 12 to 18: the field that EvFormCoalition fills with the
        // plan's leader.
        const int target = GetGameData()->Game().Signed(66, 12, 7);
        const auto member = [](int f) {
            const CForce* force = GetForce(f);
            return force != nullptr && CRecordView(force->GetSecondRecord()).Bits(0, 21, 1) != 0;
        };
        int v;
        // The question depends on which references resolve. With both, a must be the force in the
        // field and b a member; with one, just that half is tested; with neither, the question is
        // whether a coalition stands at all.
        if (a != -1 && b != -1) {
            v = target == a && member(b);
        } else if (a != -1) {
            v = target == a;
        } else if (b != -1) {
            v = member(b);
        } else {
            v = target != -1 && target != kNoTargetForce;
        }
        SetScriptVariable(15, v ? 1 : 0);
        return len;
    }
    case EvCoalitionMember: {
        const int a = Force(w0, 8), b = Force(w0, 16);
        // Leader and member can be given together or in separate commands, -1 leaving that part of
        // the plan alone. The world's coalition fields are written later, by EvFormCoalition.
        if (a != -1) {
            SetCoalitionPlanLeader(a);
        }
        if (b != -1) {
            SetCoalitionPlanMember(b);
        }
        return len;
    }
    case EvFormCoalition: {
        int leader = -1;
        int32_t members[kForceCount];
        GetCoalitionPlan(&leader, members);
        if (LiveForce(leader) == nullptr) {
            return len;
        }
        CRecordView game = GetGameData()->Game();
        game.SetBits(66, 12, 7, uint32_t(ClampRange(leader, 0, kForceCount - 1)));
        // Limited to 100 so that it fits the eight bits below. The same number serves as the
        // months of the cease-fires between members.
        const int c = ClampRange(GetAdjustParamValue(30), 0, 100);
        game.SetBits(66, 19, 8, uint32_t(c));
        for (int i = 0; i < kForceCount; ++i) {
            CForce* fi = members[i] != 0 ? LiveForce(i) : nullptr;
            if (fi == nullptr) {
                continue;
            }
            // This is the bit that EvTestCoalition reads to recognise a member.
            CRecordView(fi->GetSecondRecord()).SetBits(0, 21, 1, 1);
            // Starting at i + 1 concludes each pair once: members 2, 5 and 9 give 2-5, 2-9 and
            // 5-9.
            for (int j = i + 1; j < kForceCount; ++j) {
                if (members[j] != 0 && LiveForce(j) != nullptr) {
                    ConcludeCeaseFire(c, i, j, 0);
                }
            }
        }
        return len;
    }
    case EvClearCoalition:
        ClearCoalitionPlan();
        return len;
    case EvReduceCeaseFires:
        ApplyCeasefireReduction(false);
        return len;
    case EvAddTargetCity:
    case EvClearTargets:
    case EvResetTargets: {
        CForce* force = LiveForce(Force(w0, 8));
        if (force == nullptr) {
            return len;
        }
        CRecordView s(force->GetSecondRecord());
        // EvResetTargets clears in any mode, EvClearTargets just when a mode is set. In mode 0 the
        // latter falls through and leaves at the next test.
        if (opcode == EvResetTargets || (opcode == EvClearTargets && s.Bits(1, 7, 3) != 0)) {
            ResetTargets(force);
            return len;
        }
        const int city = ResolveCityRef(byte2);
        if (opcode != EvAddTargetCity || city == -1) {
            return len;
        }
        // Entering list mode drops the force target. The list itself needs no clearing here, since
        // ResetTargets and EvTargetForce fill it with -1 when they leave this mode.
        if (s.Bits(1, 7, 3) != 2) {
            s.SetBits(1, 7, 3, 2);
            s.SetBits(1, 10, 7, kNoTargetForce);
        }
        // The whole list is scanned before anything is written, because the city may stand behind
        // a gap. With entries 4, -1, 7 and city 7, the gap at index 1 is noted, but the match at
        // index 2 ends the command.
        int free = -1;
        for (int i = 0; i < kCityCount; ++i) {
            const int entry = s.SignedWord(2 + i);
            if (entry == city) {
                return len;
            }
            if (entry == -1 && free == -1) {
                free = i;
            }
        }
        if (free != -1) {
            s.SetWord(2 + free, uint32_t(city));
        }
        return len;
    }
    case EvChooseKingdom:
        ChooseKingdom();
        return len;
    case EvRandomKingdom: {
        CForce* force = LiveForce(Force(w0, 8));
        if (force != nullptr) {
            RandomKingdom(force);
        }
        return len;
    }
    case EvTestKingdom:
        // Writes 1 or 0 to variable 24; the kingdom counts as used when a live force bears it.
        SetScriptVariable(24, KingdomInUse(ResolveKingdomRef(byte1)) ? 1 : 0);
        return len;
    case EvEmptyCity: {
        const int city = ResolveCityRef(byte1);
        if (city != -1) {
            EmptyCity(city);
        }
        return len;
    }
    case EvMoveCity: {
        const int a = ResolveCityRef(byte1), b = ResolveCityRef(byte2);
        if (a != -1 && b != -1) {
            MoveCityGarrison(a, b);
        }
        return len;
    }
    case EvRunMoveAi:
        if (LiveForce(Force(w0, 8)) != nullptr) {
            // The distance tables are brought up to date first, since earlier commands of the
            // script may have changed who owns which city.
            RefreshCityHopTables();
            GetStrategyFlow().RunForceRedistribution(Force(w0, 8)); // nothing without the strategy AI
        }
        return len;
    case EvNewForce:
        NewForce(words);
        return len;
    // An opcode not handled here is passed over as a command of four bytes.
    default:
        return len;
    }
}
