/*
 * Decides which family, sworn and liking links an officer may have, and writes the links so that
 * related records stay in step. The CanBe functions filter candidates; those for parents, spouses
 * and sworn brothers leave the kinship question to the Fits functions, some of which PropagateAt
 * uses again to recheck links after a blood line changes. The setters don't repeat those tests, so
 * a caller asks CanBe first. ConfirmSexChange and ConfirmLifeYears find the links a change would
 * break, ask once through the installed question, and remove them. The shared state is the person
 * table and that question callback.
 */
#include "frontend/editor/family_rules.h"

#include <cstdlib>
#include <vector>

#include "ui/image/face_cache.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"
#include "world/reference_tables.h"

int BloodKinOf(const CPerson* p)
{
    // Persons of the scenario without a kin group are each their own line, not one family.
    const int kin = p->GetBloodKinId();
    // Person 12 without a kin group gets 12, so two persons without a group don't match each
    // other.
    return kin == -1 ? p->GetId() : kin;
}

namespace {

// Crafted data (a father cycle) must not make a kin walk run forever.
constexpr int kMaxKinDepth = 64;

int (*s_ask)(int messageId) = nullptr;

bool Ask(int messageId)
{
    // Without an installed question the answer counts as yes, so the changes go through unasked.
    return s_ask == nullptr || s_ask(messageId) != 0;
}

CPerson* P(int id)
{
    // Null for -1 lets chains such as F(M(c)) run through missing parents without a test at each
    // step.
    return id >= 0 ? GetPerson(id) : nullptr;
}

CPerson* F(const CPerson* p)
{
    return p != nullptr ? P(p->GetFatherId()) : nullptr;
}
CPerson* M(const CPerson* p)
{
    return p != nullptr ? P(p->GetMotherId()) : nullptr;
}
int K(const CPerson* p)
{
    // A missing person gives -2, but two missing ones would compare equal; hence the null tests
    // before K(M(s)) == K(c) and the like.
    return p != nullptr ? BloodKinOf(p) : -2;
}
int B(const CPerson* p)
{
    return p->GetBirthYear();
}
int D(const CPerson* p)
{
    return p->GetDeathYearField();
}
int G(const CPerson* p)
{
    return p->GetSwornBrotherId();
}

bool IsNewId(int id)
{
    return id >= kFirstNewOfficer && id < kOfficerCount;
}
bool IsUserId(int id)
{
    return id >= kFirstNewOfficer && id <= kLastNewOfficer;
}

bool Same(const CPerson* a, const CPerson* b)
{
    return a != nullptr && b != nullptr && a == b;
}

bool IsSpouseOf(const CPerson* s, const CPerson* of)
{
    // Only the slots of the second person are read. SetSpouse writes no link back into a scenario
    // officer, so swapping the arguments can change the answer.
    if (s == nullptr || of == nullptr) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (of->GetSpouseId(i) == s->GetId()) {
            return true;
        }
    }
    return false;
}

std::vector<CPerson*> Spouses(const CPerson* p)
{
    std::vector<CPerson*> out;
    for (int i = 0; i < 3; ++i) {
        if (CPerson* s = P(p->GetSpouseId(i)); s != nullptr) {
            out.push_back(s);
        }
    }
    return out;
}

bool Eligible(const CPerson* c, const CPerson* x)
{
    if (c == nullptr || c == x || !c->IsValid()) {
        return false;
    }
    const int id = c->GetId();
    return id < 900 || IsUserId(id);
}

// Persons g 0..1299, valid, other than x.
template <class Fn> bool AnyOther(const CPerson* x, Fn fn)
{
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* g = GetPerson(id);
        if (g != nullptr && g != x && g->IsValid() && fn(g)) {
            return true;
        }
    }
    return false;
}

bool IsParentOf(const CPerson* x, const CPerson* g)
{
    return Same(F(g), x) || Same(M(g), x);
}

bool ParentYearsFit(const CPerson* c, const CPerson* x)
{
    // For x born in 200, c must be born from 150 to 186 and die in 200 or later.
    return B(c) >= B(x) - 50 && B(c) <= B(x) - 14 && D(c) >= B(x);
}

bool PairYearsFit(const CPerson* x, const CPerson* c, int span)
{
    // Each must live at least 14 years past the other's birth: with x born in 200, c dying in 213
    // fails and in 214 passes. span limits the gap between the births.
    return std::abs(B(c) - B(x)) <= span && D(x) - B(c) > 13 && D(c) - B(x) > 13;
}

void SetMotherNone(CPerson* p)
{
    p->SetMotherId(-1);
}

} // namespace

void SetFamilyRulesQuestion(int (*ask)(int messageId))
{
    s_ask = ask;
}

bool IsSwornBrother(const CPerson* a, const CPerson* b)
{
    if (a == nullptr || b == nullptr || !IsNewId(a->GetId()) || G(a) == -1) {
        return false;
    }
    // A group headed by a new officer is stored as the head's id in its members, the head
    // included, so equal values mean one group. A scenario head gets no such link from
    // SetSwornBrother and is matched by his id.
    if (IsNewId(G(a))) {
        return G(b) == G(a);
    }
    return b->GetId() == G(a);
}

bool FatherFits(const CPerson* x, const CPerson* c)
{
    // Kinship only; CanBeFather adds sex and years. The first three tests compare c with x's
    // mother and drop out when she is missing. After them come x's spouses, then x's children and
    // sworn brothers.
    const CPerson* mx = M(x);
    if (mx != nullptr && (K(mx) == K(c) || Same(c, F(mx)))) {
        return false;
    }
    if (mx != nullptr && (Same(M(c), mx) || (M(mx) != nullptr && Same(M(c), M(mx))))) {
        return false;
    }
    if (mx != nullptr && (Same(mx, M(F(c))) || Same(mx, M(M(c))))) {
        return false;
    }
    if (IsSwornBrother(x, c)) {
        return false;
    }
    for (const CPerson* s : Spouses(x)) {
        if ((M(s) != nullptr && K(M(s)) == K(c)) || s == c || K(s) == K(c) || Same(F(s), c) || Same(s, M(c))) {
            return false;
        }
    }
    return !AnyOther(x, [&](const CPerson* g) {
        if (IsParentOf(x, g) && IsSpouseOf(c, g)) {
            return true;
        }
        return IsSwornBrother(x, g) && (K(g) == K(c) || Same(F(g), c) || Same(g, F(c)) || Same(g, M(c)));
    });
}

bool MotherFits(const CPerson* x, const CPerson* c)
{
    // UpdateBloodKin takes x's line from the father, so this refuses a mother from the father's
    // line. That is why PropagateAt runs the check again when the line changes.
    if (K(x) == K(c)) {
        return false;
    }
    const CPerson* fx = F(x);
    if (Same(c, M(fx)) || (fx != nullptr && Same(fx, F(c))) || (M(fx) != nullptr && Same(M(fx), M(c)))) {
        return false;
    }
    if (fx != nullptr && Same(fx, F(M(c)))) {
        return false;
    }
    if (IsSwornBrother(x, c)) {
        return false;
    }
    for (const CPerson* s : Spouses(x)) {
        if (s == c || K(s) == K(c) || Same(M(s), c) || Same(s, M(c))) {
            return false;
        }
    }
    return !AnyOther(x, [&](const CPerson* g) {
        if (IsParentOf(x, g) && IsSpouseOf(c, g)) {
            return true;
        }
        return IsSwornBrother(x, g) && (Same(c, M(g)) || Same(g, F(c)) || Same(g, M(c)));
    });
}

bool SpouseFits(const CPerson* x, const CPerson* c)
{
    if (K(x) == K(c) || (M(x) != nullptr && K(M(x)) == K(c))) {
        return false;
    }
    if (Same(x, F(c)) || Same(x, M(c))) {
        return false;
    }
    // The father's father isn't listed because he shares x's blood kin id as long as
    // UpdateBloodKin has kept it in step, and the first test refuses that id.
    if (Same(c, F(x)) || Same(c, M(x)) || Same(c, M(F(x))) || Same(c, F(M(x))) || Same(c, M(M(x)))) {
        return false;
    }
    if (Same(x, M(F(c))) || Same(x, F(M(c))) || Same(x, M(M(c)))) {
        return false;
    }
    return !((F(x) != nullptr && Same(F(x), F(c))) || (M(x) != nullptr && Same(M(x), M(c))));
}

bool SwornFits(const CPerson* x, const CPerson* c)
{
    if (K(x) == K(c) || Same(x, F(c)) || Same(x, M(c))) {
        return false;
    }
    if (Same(c, M(x)) || IsSpouseOf(c, F(x)) || IsSpouseOf(c, M(x))) {
        return false;
    }
    if (AnyOther(x, [&](const CPerson* g) { return IsParentOf(x, g) && IsSpouseOf(c, g); })) {
        return false;
    }
    if (Same(c, M(F(x))) || Same(c, F(M(x))) || Same(c, M(M(x)))) {
        return false;
    }
    if (Same(x, M(F(c))) || Same(x, F(M(c))) || Same(x, M(M(c)))) {
        return false;
    }
    return !((F(x) != nullptr && Same(F(x), F(c))) || (M(x) != nullptr && Same(M(x), M(c))));
}

bool CanBeFather(const CPerson* c, const CPerson* x)
{
    // The candidate is the first parameter here, while CanBeSpouse and CanBeSwornBrother take x
    // first; both are CPerson pointers, so a swap compiles.
    return Eligible(c, x) && c->GetSex() == 0 && ParentYearsFit(c, x) && FatherFits(x, c);
}

bool CanBeMother(const CPerson* c, const CPerson* x)
{
    return Eligible(c, x) && c->GetSex() == 1 && ParentYearsFit(c, x) && MotherFits(x, c);
}

bool CanBeSpouse(const CPerson* x, const CPerson* c)
{
    if (!Eligible(c, x)) {
        return false;
    }
    // A scenario officer's record doesn't show a marriage to a new officer, so the new officers
    // are searched for one who lists c. x is left out so that the present spouse isn't refused
    // here.
    for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
        const CPerson* q = GetPerson(id);
        if (q != x && IsSpouseOf(c, q)) {
            return false;
        }
    }
    if (c->GetSpouseId(0) != -1 && c->GetSpouseId(1) != -1 && c->GetSpouseId(2) != -1) {
        return false;
    }
    return x->GetSex() != c->GetSex() && PairYearsFit(x, c, 40) && SpouseFits(x, c);
}

bool CanBeSwornBrother(const CPerson* x, const CPerson* c)
{
    if (!Eligible(c, x)) {
        return false;
    }
    if (G(c) != -1) {
        if (G(c) != G(x)) {
            return false;
        }
    } else {
        // c may be another officer's sworn brother without saying so in his own record:
        // SetSwornBrother doesn't write into a scenario officer.
        for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
            const CPerson* q = GetPerson(id);
            if (q != x && q->IsValid() && G(q) == c->GetId()) {
                return false;
            }
        }
    }
    return x->GetSex() == c->GetSex() && PairYearsFit(x, c, 75) && SwornFits(x, c);
}

bool CanBeCompatibilityReference(const CPerson* c, const CPerson* x)
{
    return Eligible(c, x);
}

bool CanBeLiked(const CPerson* c, const CPerson* x)
{
    if (!Eligible(c, x)) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (x->GetDislikedId(i) == c->GetId()) {
            return false;
        }
    }
    return true;
}

bool CanBeDisliked(const CPerson* c, const CPerson* x)
{
    if (!Eligible(c, x)) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (x->GetLikedId(i) == c->GetId()) {
            return false;
        }
    }
    return true;
}

void ClearFather(CPerson* p)
{
    if (p == nullptr) {
        return;
    }
    p->SetFatherId(-1);
    UpdateBloodKin(p);
}

void UpdateBloodKin(CPerson* p)
{
    if (p == nullptr) {
        return;
    }
    const CPerson* f = F(p);
    const int k = f == nullptr ? p->GetId() : K(f);
    if (k != K(p)) {
        if (p->GetSex() != 1) {
            PropagateBloodKin(p, k);
        }
        p->SetBloodKinId(k);
    }
}

namespace {

void PropagateAt(CPerson* p, int k, int depth)
{
    if (depth >= kMaxKinDepth) {
        return; // a father cycle from imported data
    }
    // Works one generation at a time: the children get the new line and shed a mother, spouse or
    // sworn brother that no longer fits it, and then each child's own children follow. Only new
    // officers are collected, so scenario officers keep their line.
    std::vector<CPerson*> children;
    for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
        CPerson* c = GetPerson(id);
        if (c != p && c->IsValid() && c->GetFatherId() == p->GetId()) {
            children.push_back(c);
        }
    }
    for (CPerson* c : children) {
        c->SetBloodKinId(k);
        if (CPerson* m = M(c); m != nullptr && !MotherFits(c, m)) {
            SetMotherNone(c);
        }
        for (CPerson* s : Spouses(c)) {
            if (!SpouseFits(c, s)) {
                SetSpouse(nullptr, c);
            }
        }
        if (G(c) != -1) {
            const int group = G(c);
            for (int id = 0; id < kOfficerCount; ++id) {
                CPerson* f = GetPerson(id);
                if (f != nullptr && f != c && f->IsValid() && G(f) == group && !SwornFits(c, f)) {
                    SetSwornBrother(c, nullptr);
                    // c has left the group with the first misfit, so the remaining members needn't
                    // be compared.
                    break;
                }
            }
        }
    }
    for (CPerson* c : children) {
        PropagateAt(c, k, depth + 1);
    }
}

} // namespace

void PropagateBloodKin(CPerson* p, int kin)
{
    if (p != nullptr) {
        PropagateAt(p, kin, 0);
    }
}

void ClearParentLinks(CPerson* p)
{
    if (p == nullptr) {
        return;
    }
    for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
        CPerson* q = GetPerson(id);
        if (q == p) {
            continue;
        }
        if (q->GetFatherId() == p->GetId()) {
            // Goes through ClearFather and not a plain write, because losing the father also
            // changes the child's blood line; a mother carries none.
            ClearFather(q);
        }
        if (q->GetMotherId() == p->GetId()) {
            SetMotherNone(q);
        }
    }
}

void SetSpouse(CPerson* c, CPerson* x)
{
    if (x == nullptr) {
        return;
    }
    // The old partner is read and released before the slot is overwritten, and only if that
    // partner still points back at x. A null c just dissolves the marriage.
    const int old = x->GetSpouseId(0);
    if (IsNewId(old)) {
        if (CPerson* o = P(old); o != nullptr && o->GetSpouseId(0) == x->GetId()) {
            o->SetSpouseId(0, -1);
        }
    }
    x->SetSpouseId(0, c != nullptr ? c->GetId() : -1);
    if (c != nullptr && IsNewId(c->GetId())) {
        c->SetSpouseId(0, x->GetId());
    }
}

void SetSwornBrother(CPerson* x, CPerson* c)
{
    if (x == nullptr) {
        return;
    }
    // The head is the scenario officer if c is one; between two new officers it is the elder, with
    // the lower id on a tie. x born in 180 and c in 175 makes c the head.
    int head = -1;
    if (c != nullptr) {
        const int cid = c->GetId();
        if (cid < 900) {
            head = cid;
        } else if (IsNewId(cid)) {
            const bool xElder = B(x) < B(c) || (B(x) == B(c) && x->GetId() < cid);
            head = xElder ? x->GetId() : cid;
        } else {
            // Leaves before x's old group is touched, so an unsuitable c changes nothing.
            return;
        }
    }
    const int oldGroup = G(x);
    if (IsNewId(oldGroup)) {
        std::vector<CPerson*> members;
        for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
            CPerson* q = GetPerson(id);
            if (q != x && G(q) == oldGroup) {
                members.push_back(q);
            }
        }
        // Those x leaves behind: one alone is no group and is cleared; two or more get their
        // eldest as head, which matters when x was the head. Members born in 172 and 178 both take
        // the id of the first.
        if (members.size() == 1) {
            members[0]->SetSwornBrotherId(-1);
        } else if (members.size() >= 2) {
            CPerson* eldest = members[0];
            for (CPerson* q : members) {
                if (B(q) < B(eldest)) {
                    eldest = q;
                }
            }
            for (CPerson* q : members) {
                q->SetSwornBrotherId(eldest->GetId());
            }
        }
    }
    x->SetSwornBrotherId(head);
    if (c != nullptr && IsUserId(c->GetId())) {
        c->SetSwornBrotherId(head);
    }
}

void SetCompatibilityReference(CPerson* c, CPerson* x)
{
    if (x == nullptr || !IsUserId(x->GetId())) {
        return;
    }
    CMakePersonElement* table = GetMakePersonTable();
    table->GetMakePerson(x->GetId() - kFirstNewOfficer)->SetCompatibilityRef(c != nullptr ? c->GetId() : -1);
    if (c != nullptr) {
        x->SetCompatibility(c->GetCompatibility());
    } else {
        const uint32_t ms = GetWorldClockMs();
        x->SetCompatibility(ClampRange(SeededRandom(149, 0, int(ms), 0, 0), 0, 149));
    }
    // Officers who name x as their reference take over the value just set, so this has to come
    // after x's own change.
    for (int i = 0; i <= kLastNewOfficer - kFirstNewOfficer; ++i) {
        if (table->GetMakePerson(i)->GetCompatibilityRef() == x->GetId()) {
            GetPerson(kFirstNewOfficer + i)->SetCompatibility(x->GetCompatibility());
        }
    }
}

int GetShownSwornBrother(const CPerson* p)
{
    if (p == nullptr || G(p) == -1) {
        return -1;
    }
    // The head of a group stores his own id, which is no brother to show, so the first other valid
    // member stands in.
    if (G(p) != p->GetId()) {
        return G(p);
    }
    for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
        const CPerson* q = GetPerson(id);
        if (q != p && q->IsValid() && G(q) == G(p)) {
            return id;
        }
    }
    return -1;
}

int ConfirmSexChange(CPerson* x)
{
    if (x == nullptr) {
        return 0;
    }
    // Parents of x aren't counted, as their links don't depend on x's sex. 1 lets the change go
    // ahead, 0 stops it; the sex itself is left to the caller.
    bool linked = G(x) != -1 || x->GetSpouseId(0) != -1 || x->GetSpouseId(1) != -1 || x->GetSpouseId(2) != -1;
    for (int id = kFirstNewOfficer; id <= kLastNewOfficer && !linked; ++id) {
        const CPerson* q = GetPerson(id);
        linked = q != x && (q->GetFatherId() == x->GetId() || q->GetMotherId() == x->GetId());
    }
    if (!linked) {
        return 1;
    }
    if (!Ask(5217)) {
        return 0;
    }
    ClearParentLinks(x);
    SetSpouse(nullptr, x);
    SetSwornBrother(x, nullptr);
    return 1;
}

int ConfirmLifeYears(CPerson* x, int b, int d, int silent)
{
    if (x == nullptr) {
        return 0;
    }
    // The reverse of ParentYearsFit with the proposed b in place of x's stored birth year; the
    // pair tests below mirror PairYearsFit in the same way. The limits must change together, or a
    // link accepted there would be broken here.
    auto parentBroken = [&](const CPerson* r) { return B(r) < b - 50 || B(r) > b - 14 || D(r) < b; };
    bool father = false, mother = false, spouse = false, sworn = false;
    std::vector<CPerson*> children;
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* r = GetPerson(id);
        if (r == x || !r->IsValid()) {
            continue;
        }
        if (Same(r, F(x)) && parentBroken(r)) {
            father = true;
        }
        if (Same(r, M(x)) && parentBroken(r)) {
            mother = true;
        }
        for (int i = 0; i < 3; ++i) {
            if (x->GetSpouseId(i) == id && (std::abs(B(r) - b) > 40 || d - B(r) < 14 || D(r) - b < 14)) {
                spouse = true;
            }
        }
        if (IsParentOf(x, r) && (b < B(r) - 50 || b > B(r) - 14 || d < B(r))) {
            children.push_back(r);
        }
        if (IsSwornBrother(x, r) && (std::abs(B(r) - b) > 75 || d - B(r) < 14 || D(r) - b < 14)) {
            sworn = true;
        }
    }
    if (!father && !mother && !spouse && !sworn && children.empty()) {
        return 1;
    }
    // Nothing has been changed yet, so a refusal leaves the links whole. A nonzero silent skips
    // the question and counts as yes.
    if (silent == 0 && !Ask(5218)) {
        return 0;
    }
    for (CPerson* child : children) {
        if (x->GetSex() == 0) {
            ClearFather(child);
        } else {
            SetMotherNone(child);
        }
    }
    if (father) {
        ClearFather(x);
    }
    if (mother) {
        SetMotherNone(x);
    }
    if (spouse) {
        SetSpouse(nullptr, x);
    }
    if (sworn) {
        SetSwornBrother(x, nullptr);
    }
    return 1;
}

bool CanUseFace(int face, const CPerson* person)
{
    if (face < 0 || face >= 2000 || IsFacePresent(face, GetFaceCache()) == 0) {
        return false;
    }
    struct Reserved {
        int first, last, person;
    };
    // clang-format off
    static constexpr Reserved kReserved[] = {
        {1105, 1106, 417}, {1107, 1108, 194}, {1109, 1109, 67}, {1110, 1110, 273}, {1111, 1111, 332},
        {1112, 1112, 134}, {1113, 1113, 251}, {1114, 1115, 224}, {1116, 1117, 152}, {1118, 1118, 60},
        {1119, 1120, 235}, {1121, 1122, 396}, {1123, 1123, 165}, {1124, 1124, 437}, {1125, 1125, 824},
    };
    // clang-format on
    for (const Reserved& r : kReserved) {
        // Both ends belong to the range: faces 1105 and 1106 are open to person 417 alone, and a
        // null person gets no reserved face. A present face outside the table is free for anyone.
        if (face >= r.first && face <= r.last) {
            return person != nullptr && person->GetId() == r.person;
        }
    }
    return true;
}
