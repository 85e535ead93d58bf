#!/usr/bin/env python3
"""Builds the help browser's topic tables and its glossary messages from data/help/.

index.txt gives the index tree ("* " row headings, "** " letter headings, topics), topics.txt the
explanations. Writes info/help_topic_table.cpp (the 694 topics and the 573 link ids) and
data/messages/help.msg. Run it again after changing either source:  python3 tools/helpgen/make_help.py
With --check it writes nothing and fails when the files in the tree differ from what it would write
(CTest runs it so, so the tables never drift from their sources).

Layout of the tables:
- entries 267..693: the index tree, root 267, members right after their heading (pre-order);
  topics take messages 20184 on in index order.
- entries 0..266: the battle tree of the same shape rooted at 0, the first topics of each letter
  heading (see SecondTreeCounts), messages 20579 on; reached only through links.
- link ids: 0..9 fixed, 10..436 the index entries 267..693 in order, 437..572 the battle tree's
  topics, those with an explanation first.
"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INDEX_ROOT, TOPIC_COUNT, SECOND_SIZE = 267, 694, 267
INDEX_MESSAGES, SECOND_MESSAGES = 20184, 20579
LAST_INDEX_MESSAGE, LAST_SECOND_MESSAGE = 20578, 20813
FIXED_LINKS = [693, 462, 298, 442, 446, 441, 456, 443, 444, 393]
LINK_COUNT = 573
MAX_LINE_BYTES = 52  # 524-pixel text, 10 pixels a byte


def fail(message):
    sys.exit("make_help: " + message)


def read_index(path):
    tree = []
    for n, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if line.startswith("** "):
            if not tree:
                fail(f"{path}:{n}: letter heading before a row heading")
            tree[-1][1].append([line[3:], []])
        elif line.startswith("* "):
            tree.append([line[2:], []])
        else:
            if not tree or not tree[-1][1]:
                fail(f"{path}:{n}: topic before a letter heading")
            tree[-1][1][-1][1].append(line)
    return tree


def second_tree_counts(tree):
    groups = [len(ts) for _, ls in tree for _, ts in ls]
    topics = SECOND_SIZE - 1 - len(tree) - len(groups)
    counts = [math.ceil(g * topics / sum(groups)) for g in groups]
    while sum(counts) > topics:
        counts[counts.index(max(counts))] -= 1
    return counts


def layout(tree, base, counts=None):
    """[(title, message id or -1, parent)] in table order; topics numbered from base."""
    entries = [("", -1, -1)]
    message, g = base, 0
    for row, letters in tree:
        r = len(entries)
        entries.append((row, -1, 0))
        for letter, topics in letters:
            l = len(entries)
            entries.append((letter, -1, r))
            for t in topics[: counts[g] if counts else len(topics)]:
                entries.append((t, message, l))
                message += 1
            g += 1
    return entries


def main():
    tree = read_index(os.path.join(ROOT, "data/help/index.txt"))
    second = layout(tree, SECOND_MESSAGES, second_tree_counts(tree))
    index = layout(tree, INDEX_MESSAGES)
    if len(second) != SECOND_SIZE or len(index) != TOPIC_COUNT - INDEX_ROOT:
        fail(f"tree sizes {len(second)} and {len(index)}, expected {SECOND_SIZE} and {TOPIC_COUNT - INDEX_ROOT}")
    table = [(t, m, p) for t, m, p in second] + [(t, m, p + INDEX_ROOT if p >= 0 else -1) for t, m, p in index]
    if max(m for _, m, _ in index) > LAST_INDEX_MESSAGE or max(m for _, m, _ in second) > LAST_SECOND_MESSAGE:
        fail("more topics than help messages")

    links = list(FIXED_LINKS) + list(range(INDEX_ROOT, TOPIC_COUNT))
    # The battle tree's explained topics first, so that every one of them can be linked to.
    explained = {line[4:].rstrip("\n") for line in open(os.path.join(ROOT, "data/help/topics.txt"), encoding="utf-8")
                 if line.startswith("== *")}
    battle = [j for j, (t, m, _) in enumerate(second) if m >= 0]
    battle = [j for j in battle if second[j][0] in explained] + [j for j in battle if second[j][0] not in explained]
    links += battle[: LINK_COUNT - len(links)]
    if len(links) != LINK_COUNT:
        fail("link table size")
    link_of = {}
    for i, topic in enumerate(links):
        link_of.setdefault(topic, i)

    by_title = {t: INDEX_ROOT + j for j, (t, m, _) in enumerate(index) if m >= 0}
    second_title = {t: j for j, (t, m, _) in enumerate(second) if m >= 0}

    def topic_of(name):
        table_ = second_title if name.startswith("*") else by_title
        key = name.lstrip("*")
        if key not in table_ or (name.startswith("*") and table_[key] not in link_of):
            fail(f"topics.txt: no topic {name}")
        return table_[key]

    def expand(line, where):
        out, rest = "", line
        while "[[" in rest:
            head, _, rest = rest.partition("[[")
            body, sep, rest = rest.partition("]]")
            if not sep:
                fail(f"{where}: unclosed link")
            target, _, shown = body.partition("|")
            out += head + "{link %08d}%s{/link}" % (link_of[topic_of(target)], shown or target.lstrip("*"))
        out += rest
        for c in "{}@":
            if c in line.replace("[[", "").replace("]]", ""):
                fail(f"{where}: the character {c} is message syntax")
        return out

    texts, current = {}, None
    for n, line in enumerate(open(os.path.join(ROOT, "data/help/topics.txt"), encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if line.startswith("#") or not line:
            continue
        if line.startswith("== "):
            current = topic_of(line[3:])
            texts[current] = []
            continue
        if current is None:
            fail(f"topics.txt:{n}: text before a topic")
        shown = line
        while "[[" in shown:
            head, _, rest = shown.partition("[[")
            body, _, tail = rest.partition("]]")
            shown = head + (body.partition("|")[2] or body.lstrip("*")) + tail
        if len(shown.encode("cp932")) > MAX_LINE_BYTES:
            fail(f"topics.txt:{n}: line longer than {MAX_LINE_BYTES // 2} full-width characters")
        texts[current].append(expand(line, f"topics.txt:{n}"))

    msg = ["# Generated by tools/helpgen/make_help.py from data/help/: the glossary's explanations.",
           "# Ids 20000-20183 are the item texts; the help texts start at 20184."]
    for topic in sorted(texts, key=lambda j: table[j][1]):
        msg.append("@%d" % table[topic][1])
        msg.append("{n}".join(texts[topic]))
    outputs = [("data/messages/help.msg", "\n".join(msg) + "\n")]

    rows = []
    for j, (title, message, _) in enumerate(table):
        nxt = table[j + 1][2] if j + 1 < len(table) else -1
        rows.append('    {"%s", %d, %d, %d},' % (title, message, j, nxt))
    cpp = ["// Generated by tools/helpgen/make_help.py from data/help/index.txt; do not edit by hand.",
           '#include "info/help_topics.h"', "",
           "// clang-format off",
           "const HelpTopic kHelpTopics[kHelpTopicCount] = {"] + rows + ["};", "",
           "const int32_t kHelpLinkTopicTable[kHelpLinkCount] = {"]
    for i in range(0, LINK_COUNT, 16):
        cpp.append("    " + ", ".join(str(v) for v in links[i:i + 16]) + ",")
    cpp += ["};", "// clang-format on", ""]
    outputs.append(("info/help_topic_table.cpp", "\n".join(cpp)))
    if "--check" in sys.argv[1:]:
        stale = [name for name, text in outputs
                 if open(os.path.join(ROOT, name), encoding="utf-8").read() != text]
        if stale:
            fail(", ".join(stale) + " differ from data/help/: run tools/helpgen/make_help.py")
    else:
        for name, text in outputs:
            open(os.path.join(ROOT, name), "w", encoding="utf-8").write(text)
    print(f"make_help: {len(texts)} explanations, {len(table)} topics, {len(links)} links")


if __name__ == "__main__":
    main()
