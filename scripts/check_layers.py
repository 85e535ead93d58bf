#!/usr/bin/env python3
"""The layer wall as a check: every #include that crosses the layers fails, named by file:line.

Libraries, lowest first: host < ovgl < blit < qv_game. Inside qv_game the folders are layered
too: platform < world < game < ui < sound < event < info < battle < strategy < frontend < online.
Inside battle/, sim/ is below stage/; inside strategy/, commands/ is below ai/ (the AI issues
the commands' orders) and both are below screen/. A folder's other files (its tests/) stand with its top sub-folder. A
folder includes only itself and the folders below it. Lower code that must reach higher code
calls through a port its own folder declares, which app/ (or the higher folder) implements.

Rules beside the ranks:
- battle/sim/ includes nothing from battle/stage/ or ui/. This rule is what ranks sim/ below
  stage/.
- Only host/ includes system headers (SDL, POSIX, sockets, audio, crypto, HTTP, XML). The
  decoders of the game's own media are the exception: libvorbisfile in sound/, FFmpeg in the
  movie code (a file or folder named movie* in a qv_game folder).
- app/ and fuzz/ may include everything; tools/ and bench/ may also use any system header.
- A folder's tests/ follow the folder's rule. They may also include tools/ (the data writers
  that build fixtures, linked into the test programs) and the tests/ support headers of any
  folder they may include anyway; nothing outside a tests/ folder includes a tests/ header.
- A C/C++ file in a folder the table does not know fails, so a new folder is placed on purpose.
- The upward includes still listed in ORDER_LEFT pass until their port or move is made.

Usage: check_layers.py [ROOT]   (ROOT defaults to the project root above this script)
Exit status 0 when the wall holds, 1 with one line per crossing otherwise.
"""

import os
import re
import sys

# Rank of each folder; a folder may include folders of equal or lower rank.
RANKS = {
    "host": 0,
    "ovgl": 1,
    "blit": 2,
    "platform": 3,
    "world": 4,
    "game": 5,
    "ui": 6,
    "sound": 7,
    "event": 8,
    "info": 9,
    "battle": 10,
    "strategy": 11,
    "frontend": 12,
    "online": 13,
}
# Ranks of the sub-folders inside a folder; the folder's files outside them (tests/) stand with
# the highest. battle/sim/ below battle/stage/ is enforced by the presentation rule below.
SUB_RANKS = {
    "battle": {"sim": 0, "stage": 1},
    "strategy": {"commands": 0, "ai": 1, "screen": 2},
}
# Beside the libraries: they may include any folder (fuzz/ holds the readers' fuzz targets,
# which reach every layer as the game does).
UNRANKED = {"app", "tools", "bench", "fuzz"}
# May include any system header.
SYSTEM_FREE = {"host", "tools", "bench"}

# The battle model reaches its presentation only through the face it declares
# (battle/sim/battle_face.h): battle/sim includes nothing from battle/stage/ or ui/. The files
# below still do and are being moved behind the face; the list only shrinks.
SIM_PRESENTATION = ("battle/stage/", "ui/")

# Upward includes the order still finds, each to be replaced by a port or a move; the list only
# shrinks. A file listed here may include the headers listed with it and no other upward one.
ORDER_LEFT = {}

SOURCE_EXTENSIONS = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
SKIP_DIRS = {".git", "build", "data", "scripts", "cmake"}

# Headers only host/ may include: SDL, POSIX, sockets, audio, crypto, HTTP, XML, media decoders.
POSIX_HEADERS = {
    "unistd.h", "fcntl.h", "pthread.h", "dlfcn.h", "dirent.h", "poll.h", "termios.h",
    "semaphore.h", "sched.h", "spawn.h", "pwd.h", "grp.h", "glob.h", "fnmatch.h", "netdb.h",
    "ifaddrs.h", "syslog.h", "iconv.h", "strings.h", "libgen.h", "aio.h", "mqueue.h",
    "wordexp.h", "utime.h", "sysexits.h", "err.h", "execinfo.h", "langinfo.h", "nl_types.h",
    "expat.h", "ftw.h", "link.h", "elf.h",
}
SYSTEM_PREFIXES = (
    "SDL", "sys/", "netinet/", "arpa/", "net/", "linux/", "asm/", "bits/",
    "AL/", "alsa/", "pulse/", "vorbis/", "ogg/",
    "openssl/", "curl/", "libxml/", "libxml2/", "expat",
    "libavcodec/", "libavformat/", "libavutil/", "libswscale/", "libswresample/",
)
VORBIS_PREFIXES = ("vorbis/", "ogg/")
FFMPEG_PREFIXES = ("libavcodec/", "libavformat/", "libavutil/", "libswscale/", "libswresample/")

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_system_only(header):
    return header in POSIX_HEADERS or header.startswith(SYSTEM_PREFIXES)


def media_exception(rel, header):
    parts = rel.split("/")
    if header.startswith(VORBIS_PREFIXES):
        return parts[0] == "sound"
    if header.startswith(FFMPEG_PREFIXES):
        return parts[0] in RANKS and any(p.startswith("movie") for p in parts[1:])
    return False


def is_tests_path(rel):
    return "tests" in rel.split("/")[:-1]


def resolve_quoted(root, rel, header):
    """The project file a quoted include names, as the compiler finds it, or None."""
    local = os.path.normpath(os.path.join(os.path.dirname(rel), header))
    if not local.startswith("..") and os.path.isfile(os.path.join(root, local)):
        return local.replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, header)):
        return os.path.normpath(header).replace(os.sep, "/")
    return None


def may_include(src_rel, dst_rel):
    src_top = src_rel.split("/")[0]
    dst_top = dst_rel.split("/")[0]
    src_tests = is_tests_path(src_rel)
    if is_tests_path(dst_rel) and not src_tests and src_top not in UNRANKED:
        return "a tests/ header outside tests"
    if src_top in UNRANKED:
        return None
    if src_rel.startswith("battle/sim/") and not src_tests and dst_rel.startswith(SIM_PRESENTATION):
        return "the battle model reaches its presentation through battle/sim/battle_face.h"
    if dst_top == "tools" and src_tests:
        return None
    if dst_top not in RANKS:
        return "%s/ is not a library folder" % dst_top
    if dst_rel in ORDER_LEFT.get(src_rel, ()):
        return None
    if RANKS[dst_top] > RANKS[src_top]:
        return "%s/ is above %s/" % (dst_top, src_top)
    if src_top == dst_top and src_top in SUB_RANKS and not src_rel.startswith("battle/sim/"):
        src_sub, dst_sub = sub_folder(src_rel), sub_folder(dst_rel)
        if sub_rank(src_top, src_sub) < sub_rank(dst_top, dst_sub):
            return "%s/%s/ is above %s/%s/" % (dst_top, dst_sub, src_top, src_sub)
    return None


def sub_folder(rel):
    parts = rel.split("/")
    return parts[1] if len(parts) > 2 else ""


def sub_rank(top, sub):
    ranks = SUB_RANKS[top]
    return ranks.get(sub, max(ranks.values()))


def check_file(root, rel):
    errors = []
    top = rel.split("/")[0]
    if top not in RANKS and top not in UNRANKED:
        return ["%s:1: folder %s/ is not in the layer table of check_layers.py" % (rel, top)]
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        in_block_comment = False
        for number, line in enumerate(f, 1):
            if in_block_comment:
                if "*/" not in line:
                    continue
                line = line.split("*/", 1)[1]
                in_block_comment = False
            if line.lstrip().startswith("/*") and "*/" not in line:
                in_block_comment = True
                continue
            match = INCLUDE_RE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = "%s:%d: #include %s%s%s" % (rel, number, kind, header, ">" if kind == "<" else '"')
            if kind == "<":
                if top not in SYSTEM_FREE and is_system_only(header) and not media_exception(rel, header):
                    errors.append("%s: system header outside host/" % where)
                continue
            target = resolve_quoted(root, rel, header)
            if target is None:
                first = header.split("/")[0]
                if "/" in header and (first in RANKS or first in UNRANKED):
                    target = header
                else:
                    continue
            reason = may_include(rel, target)
            if reason:
                errors.append("%s: %s" % (where, reason))
    return errors


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build"))
            continue
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.join(rel_dir, name).replace(os.sep, "/")


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    errors = []
    count = 0
    for rel in source_files(root):
        count += 1
        errors.extend(check_file(root, rel))
    for line in errors:
        print(line)
    if errors:
        print("layer check: %d include(s) cross the layers in %d files" % (len(errors), count))
        return 1
    print("layer check: %d files, the wall holds" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
