#!/usr/bin/env python3
"""One owner for every domain number: a local copy of a listed value fails, named by file:line.

Three tables:
- VALUE_OWNERS: (owner name, value, file, names that would be a copy). A `constexpr`, `#define`
  or enumerator with that value whose name matches the pattern is a copy unless it is one of the
  owners of the value (a value may have several owners: the action unit and army tables both
  hold 1300 records).
- FAMILY_OWNERS: (name pattern, file). Every constant whose name matches is defined in that file
  only, whatever its value (the command types and the sort keys).
- BARE_USES: (pattern, owner name). The listed value written as a literal where the owner's
  meaning is plain (a person id compared with the officer bound). Program code only: tests state
  literal values on purpose.

A definition written in terms of the owner (`kCandidateCap = kOfficerCount`) is no copy.
ALLOWED names a few same-valued constants that mean something else, with the reason.

Usage: check_numbers.py [ROOT]   (ROOT defaults to the project root above this script)
Exit status 0 when no copy is found, 1 with one line per copy otherwise.
"""

import os
import re
import sys

SKIP_DIRS = {".git", "build", "data", "scripts", "cmake"}
SOURCE_EXTENSIONS = (".h", ".cpp")

PERSON_NAMES = r"Person|Officer|Candidate|Cap$|Capacity|Scan|Listed|FixUp|Special|Envoy|Entries|Speaker|Mark|AtHand"
VALUE_OWNERS = [
    ("kPersonCount", 1500, "world/person.h", PERSON_NAMES + r"|Row|Request"),
    ("kOfficerCount", 1300, "world/person.h", PERSON_NAMES + r"|Item"),
    ("kFirstAlwaysKnownPerson", 1300, "world/person.h", PERSON_NAMES),
    ("kLastAlwaysKnownPerson", 1349, "world/person.h", PERSON_NAMES),
    ("kNoAdvisorId", 1350, "world/person.h", PERSON_NAMES + r"|Advisor|Narrator|Reporter|Aide"),
    ("kFirstNewOfficer", 1000, "world/person.h", r"Person|Officer|New|Added|User"),
    ("kLastNewOfficer", 1149, "world/person.h", r"Person|Officer|New|Added|User"),
    ("kFirstSpecialOfficer", 1150, "world/person.h", r"Person|Officer|Special"),
    ("kFirstFemaleOfficer", 800, "world/person.h", r"Person|Officer|Female"),
    ("kActionUnitCount", 1300, "world/action_unit.h", r"ActionUnit|CommandRecord"),
    ("kButaiCount", 1300, "world/gunzei.h", r"Butai"),
    ("kGunzeiCount", 42, "world/gunzei.h", r"Gunzei|Arm(y|ies)"),
    ("kCityCount", 40, "world/table_counts.h", r"Cit(y|ies)|Corps"),
    ("kForceCount", 40, "world/table_counts.h", r"Force"),
    ("kDistrictCount", 40, "world/table_counts.h", r"District"),
    ("kConfirmSound", 1, "ui/ui_port.h", r"^Sound(Confirm|Decide|Enter|Accept|Selected|Ok)$|^(Confirm|Decide|Ok)Sound$"),
    ("kCancelSound", 3, "ui/ui_port.h", r"^Sound(Cancel|Close|Back|Deselected)$|^(Cancel|Close|Back|RightClick)Sound$"),
    ("kGeneralArena", 7, "ovgl/memory_allocator.h", r"Arena$"),
    ("kHisakuCount", 20, "world/hisaku_ids.h", r"^Hisaku(Count|Kinds|Slots?Count|RecordCount|PlanCount|Plans)$"),
]

COMMAND_WORDS = (r"GetMoney|GetFood|Bohei|Seizou|Manufacture|Keiryaku|Scheme|HisakuDevelopment|Development|"
                 r"Research|Kenkyuu|Tansaku|Search|Recruit|Touyou|Jyunsatsu|Patrol|Gaikou|Diplomacy|Transport|"
                 r"Yusou|Idou|Move|Return|Kikan")
FAMILY_OWNERS = [
    (r"k(Type|Action|Command)(" + COMMAND_WORDS + r")", "world/action_unit.h"),
    (r"k(Person|City|Force|House|Hisaku|ActionUnit)Key[A-Z]\w*", "world/sort.h"),
    (r"kSkill(Commerce|Farming|Notable|SoldiersHearts|Drill|Collecting|Connections|Watch|Repair|Eloquence|Valour|"
     r"SingleCombat|Swiftness|Watercraft|LongShot|Siegecraft|Engines|Composure|Strategist|Cunning)", "world/skill_ids.h"),
    (r"kHisaku(SummonWorthies|Poach|Breach|Mobilise|SwiftRoads|GrainShift|Stronghold|Trade|Obstruct|Unity|SealPlans|"
     r"FarSight|Ambush|Siege|Reinforce|Retreat|Starve|Rally|PinDown|CutRetreat)", "world/hisaku_ids.h"),
    (r"kMotion(PlaceListening|PlaceSpeaking|FadeInListening|FadeInSpeaking|To(Speaking|Listening)(Fast|Slow)?|"
     r"EnterFrom(Left|Right)|Leave(Left|Right)|Tint(First|Second))", "event/event_portrait_layer.h"),
    (r"kCounter(NamedForces|ElapsedMonths|TopRankRulers|BalanceValue)", "event/event_script.h"),
    (r"kCheck(TargetFightsUnit|TargetFightsWorks(Too)?|WarThreat(OrLevel2)?|IntelligenceThreat|TargetHasTarget|"
     r"OwnAreaTactic|MovingTargets|ShootingOutsideHeadquarters|IntelligenceSighted|WeakTargets|Always(Too)?|"
     r"HalvedTarget|AimedStrike|Ambush|TargetShooting|Level2(Too|Also)?|TargetAttacked|AttackedOrApproached|"
     r"Mismatch|LastStand[AB])", "battle/sim/ai/btl_builtins.h"),
    (r"k(Pick)?Type(Units|Cities|Corps|Forces|TroopTypes|Hisaku|SecretPlan|Items|Kingdoms|MatchHistory|CardOfficers|"
     r"UserCard|Officers|Ranks|Results|WithOwnTitle|Skills|Tactics|Techniques|Petitions)", "info/pick_state.h"),
]

PERSON_ID = r"\b(id|personId|ref|v|a|b|p)\s*"
BARE_USES = [
    (PERSON_ID + r"<\s*1300\b", "kOfficerCount"),
    (PERSON_ID + r"<=\s*1299\b", "kOfficerCount"),
    (PERSON_ID + r">=\s*1300\b", "kFirstAlwaysKnownPerson"),
    (PERSON_ID + r"(<=\s*1349|<\s*1350)\b", "kLastAlwaysKnownPerson"),
    (PERSON_ID + r"<\s*1500\b", "kPersonCount"),
    (r"GetPerson\(1350\)", "kNoAdvisorId"),
    (r"\[\s*1500\s*\]", "kPersonCount"),  # a table of every person
    (r"\[\s*1300\s*\]", "kOfficerCount"),
]

# (name, file): what the same value means there instead.
ALLOWED = {
    ("kOptReserved40", "game/game_options.h"): "a settings slot number",
    ("kCityMapCycle", "battle/sim/map/map_indices.h"): "the battle map indexes of the city maps repeat every 40",
    ("kCorpsColumnCount", "info/corps_columns.h"): "the corps table's column count",
    ("kNetCardCapacity", "info/list_window.cpp"): "the online card list's capacity",
    ("kBiographyPersons", "tools/qvdata/messages.cpp"): "the default data set writes biographies for persons 0-799",
}

NUMBER = r"(-?(?:0[xX][0-9A-Fa-f]+|\d[\d']*))[uUlL]*"
CONSTEXPR = re.compile(r"\bconstexpr\b[^;=(){}]*?\b(k\w+)\s*=\s*" + NUMBER + r"\s*[,;]")
# Further names of one declaration: `constexpr int kA = 1, kB = 2;`.
CONTINUED = re.compile(r",\s*(k\w+)\s*=\s*" + NUMBER + r"\s*(?=[,;])")
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)\s+\(?" + NUMBER + r"\)?\s*$", re.M)
ENUMERATOR = re.compile(r"^\s*(k\w+)\s*=\s*" + NUMBER + r"\s*,?\s*(?://.*)?$", re.M)
NAME_DEF = re.compile(r"\b(k\w+)\s*=")


def is_test(rel):
    return "/tests/" in rel or rel.startswith("tests/")


def strip_comments(text):
    """Blanks comments and string literals, keeping line breaks so line numbers hold."""
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'', blank, text, flags=re.S)


def read_sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir.split(os.sep)[0] in SKIP_DIRS:
            dirnames[:] = []
            continue
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXTENSIONS):
                rel = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    yield rel, strip_comments(f.read())


def to_int(literal):
    return int(literal.replace("'", ""), 0)


def definitions(text):
    """(line, name, value) of every constant defined by a literal."""
    for m in CONSTEXPR.finditer(text):
        line = text.count("\n", 0, m.start(1)) + 1
        yield line, m.group(1), to_int(m.group(2))
        end = text.find(";", m.end() - 1)
        for c in CONTINUED.finditer(text, m.end() - 1, end + 1 if end >= 0 else len(text)):
            yield text.count("\n", 0, c.start(1)) + 1, c.group(1), to_int(c.group(2))
    for pattern in (DEFINE, ENUMERATOR):
        for m in pattern.finditer(text):
            yield text.count("\n", 0, m.start(1)) + 1, m.group(1), to_int(m.group(2))


def check(root):
    errors = []
    owners_by_value = {}
    for name, value, path, names in VALUE_OWNERS:
        owners_by_value.setdefault(value, []).append((name, path, re.compile(names)))
    owner_defs = {(name, path) for name, _, path, _ in VALUE_OWNERS}
    families = [(re.compile(r"^" + pattern + r"$"), path) for pattern, path in FAMILY_OWNERS]
    bare = [(re.compile(pattern), owner) for pattern, owner in BARE_USES]
    found_owners = set()

    for rel, text in read_sources(root):
        seen = set()
        for line, name, value in definitions(text):
            if (line, name) in seen:
                continue
            seen.add((line, name))
            if (name, rel) in owner_defs:
                found_owners.add((name, rel))
                continue
            if (name, rel) in ALLOWED:
                continue
            family = next((path for pattern, path in families if pattern.match(name)), None)
            if family is not None and rel != family:
                errors.append(f"{rel}:{line}: {name} = {value}: a copy of a name {family} owns")
                continue
            words = name[1:] if name.startswith("k") else "".join(w.capitalize() for w in name.split("_"))
            for owner, path, names in owners_by_value.get(value, []):
                if names.search(words):
                    errors.append(f"{rel}:{line}: {name} = {value}: a copy of {owner} ({path})")
                    break
        if is_test(rel):
            continue
        for pattern, owner in bare:
            for m in pattern.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                errors.append(f"{rel}:{line}: bare {m.group(0).strip()}: use {owner}")

    for name, _, path, _ in VALUE_OWNERS:
        if (name, path) not in found_owners:
            errors.append(f"{path}: owner {name} not found (the table in check_numbers.py is out of date)")
    return errors


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    errors = check(root)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
