#!/usr/bin/env python3
"""Reference online service: every game method and the presence protocol over HTTPS XML-RPC.

Users, decks, cards, matches and notices live in an SQLite file. Standard library only.

  refservice.py --cert cert.pem --key key.pem --db service.db [--port 0] [--port-file F]
                [--add-user CITIZEN_ID PASSWORD] [--stall METHOD] [--drop METHOD] [--files DIR]
                [--socket-timeout S] [--session-ttl S] [--init-tables FILE]

--port 0 picks a free loopback port and writes it to --port-file. --stall makes METHOD answer
after 60 s or --stall-ms (time-out tests); --drop closes the connection without an answer for METHOD. --init-tables is the file
`qvdata --online-init-tables` makes from the game's data (the balance parameters, secret plans,
tactics and troop types of getInitData); without it those parts go empty and the game keeps its own.
"""

import argparse
import hashlib
import hmac
import http.server
import os
import secrets
import socket
import sqlite3
import ssl
import struct
import sys
import threading
import time
import xmlrpc.client
import xmlrpc.server

MAX_BODY = 1 << 20
# A connection that sends nothing for this long (the handshake, a request line, a body) is closed.
SOCKET_TIMEOUT = 20
# A session unused for this long is gone: its token no longer works.
SESSION_TTL = 30 * 60
# Wrong passwords for one citizen ID from one address: after this many, each further one locks the
# pair out for twice as long as the last, up to the ceiling.
FREE_TRIES = 5
LOCK_FIRST, LOCK_CEILING = 2, 15 * 60
# The fame a user match moves: won, lost.
FAME_WIN, FAME_LOSS = 150, 60
MATCH_MENU_TEXT = ("本日の対戦所は開いています。\n"
                   "ユーザー対戦では行動力を使い、勝てば名声と新しい武将カードが得られます。\n"
                   "練習対戦は行動力を使いません。部隊の組み合わせを試してみましょう。")
NOTICE_SEPARATOR = "\n^p\n"
# The two product codes: the client keeps the server entries of the one its mode selects.
PRODUCT_CODES = (1028000, 1028001)

# Exact sizes of the answer blocks and entries, by method.
BLOCKS = {
    "getUserDataStatus": 8, "getUserData": 264, "getUserPlayPoint": 264, "getUserWendmoorCoin": 264,
    "getUserData2": 216, "getUserDetailData": 240, "getUserCustomize": 8, "getUserDeck": 288,
    "getUserHistoryDetail": 608, "getMatchMenu": 528, "makeUserMatch": 488, "makeUserMatchConfirm": 488,
    "startUserMatch": 8, "startUserMatchConfirm": 8, "endUserMatch": 376, "endUserMatchConfirm": 376,
    "endCpuMatch": 376, "getIsExistUserMatch": 4, "useItem": 8, "spendItem": 8,
}
# Requests whose "dt" has a fixed size.
REQUEST_BLOCKS = {
    "createUserData": 272, "changeUserCustomize": 8, "removeUserCard": 808, "editUserDeck": 48,
    "makeUserMatch": 72, "makeUserMatchConfirm": 72, "startUserMatch": 8, "endUserMatch": 296,
    "getUserRanking": 152, "UploadConnectInfo": 384, "ReportDisconnect": 8,
}
MATCH_BLOCK = 488
# The secret plans every user holds (battle plans of the plan table).
USER_PLANS = (11, 13, 15)
# Handed over with a made match: the 16-byte cipher key, then the 8-byte MAC key.
MATCH_KEY_BYTES = 24
NO_ANSWER = {"createUserData", "changeUserCustomize", "deleteActMatchFlag", "removeUserCard", "editUserDeck",
             "cancelUserMatch", "startCpuMatch", "buyItem", "UploadConnectInfo", "ReportHarassment",
             "ReportDisconnect"}

SCHEMA = """
CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, citizen_id TEXT UNIQUE, salt BLOB, pw_hash BLOB,
    name TEXT, fame INTEGER, wins INTEGER, losses INTEGER, draws INTEGER, play_point INTEGER, coin INTEGER,
    customize BLOB, profile BLOB);
CREATE TABLE IF NOT EXISTS cards (id INTEGER PRIMARY KEY, user_id INTEGER, card_no INTEGER, level INTEGER,
    experience INTEGER, flags INTEGER);
CREATE TABLE IF NOT EXISTS decks (user_id INTEGER, deck_no INTEGER, body BLOB, PRIMARY KEY (user_id, deck_no));
CREATE TABLE IF NOT EXISTS matches (id INTEGER PRIMARY KEY, user_id INTEGER, rival_id INTEGER, result INTEGER,
    started INTEGER, ended INTEGER, report BLOB);
CREATE TABLE IF NOT EXISTS notices (id INTEGER PRIMARY KEY, body TEXT);
CREATE TABLE IF NOT EXISTS items (user_id INTEGER, item_no INTEGER, count INTEGER, PRIMARY KEY (user_id, item_no));
"""

# Fictional names of the users, by the order they were added.
USER_NAMES = ["ヴァルニク太郎", "霜月ミサキ", "鷹野右京", "早瀬美琴", "白峰蓮次", "朝比奈栞"]

DEFAULT_NOTICES = ["ようこそ、ヴァルニクの戦場へ。本日より新しい季節の対戦が始まります。",
                   "メンテナンスのお知らせ：毎週水曜日の早朝に短い休止があります。"]


# Fictional starting cards of the online card master: (person, surname, given name, reading, troops, cost,
# leadership, war, intelligence, troop type, tactic, rarity).
INIT_CARDS = [
    (301, "荒木", "凛太郎", "あらきりんたろう", 3200, 3, 72, 81, 44, 0, 5, 1),
    (302, "霧島", "千早", "きりしまちはや", 2800, 2, 65, 48, 86, 2, 12, 0),
    (303, "黒川", "隼人", "くろかわはやと", 4100, 5, 88, 90, 57, 1, 21, 2),
]

# The rest of the card master, up to the highest card the computer's opponents in a match against the
# computer field (card 184): fictional officers, their figures spread by their number.
MASTER_CARD_COUNT = 185
SURNAMES = [("朝霧", "あさぎり"), ("石動", "いするぎ"), ("卯月", "うづき"), ("榎本", "えのもと"), ("大庭", "おおば"),
            ("柏木", "かしわぎ"), ("桐生", "きりゅう"), ("久遠", "くおん"), ("佐伯", "さえき"), ("篠原", "しのはら"),
            ("高遠", "たかとお"), ("月岡", "つきおか"), ("遠野", "とおの"), ("鳴海", "なるみ"), ("萩原", "はぎわら")]
GIVEN_NAMES = [("蒼真", "そうま"), ("一葉", "かずは"), ("紗月", "さつき"), ("玄", "げん"), ("壮馬", "そうま"),
               ("千景", "ちかげ"), ("透", "とおる"), ("晴", "はる"), ("穂高", "ほだか"), ("睦", "むつみ"),
               ("弥生", "やよい"), ("凪", "なぎ"), ("蓮", "れん")]


def computer_card(k):
    surname, s_reading = SURNAMES[k % len(SURNAMES)]
    given, g_reading = GIVEN_NAMES[(k * 7) % len(GIVEN_NAMES)]
    return (301 + k % 3, surname, given, s_reading + g_reading, 2000 + (k * 137) % 2500, 1 + k % 5,
            40 + (k * 7) % 50, 40 + (k * 11) % 50, 40 + (k * 13) % 50, k % 3, (5, 12, 21)[k % 3], k % 4)


MASTER_CARDS = INIT_CARDS + [computer_card(k) for k in range(len(INIT_CARDS), MASTER_CARD_COUNT)]


def init_cards():
    out = bytearray()
    for person, surname, given, reading, troops, cost, lead, war, intel, kind, tactic, rarity in MASTER_CARDS:
        r = bytearray(79)
        struct.pack_into("<H", r, 4, person)
        for at, text, room in ((8, surname, 4), (13, given, 9), (23, reading, 37)):
            b = text.encode("cp932")[:room]
            r[at:at + len(b)] = b
        struct.pack_into("<H", r, 61, troops)
        r[63:69] = bytes([cost, lead, war, intel, kind, tactic])
        r[69:74] = bytes([0xFF] * 5)
        r[75] = rarity
        out += r
    return bytes(out)


# Fictional plate parts of the parts master: (name, kind 1 plate / 2 background / 3 avatar, category:
# the colour of a background, the kind of an avatar).
INIT_PARTS = [
    ("若草の野", 2, 0), ("夕映えの城", 2, 5), ("若武者", 3, 0), ("白狐", 3, 1), ("銅の札", 1, 0), ("銀の札", 1, 0),
]


def init_parts():
    out = bytearray()
    for number, (name, kind, category) in enumerate(INIT_PARTS):
        r = bytearray(41)
        struct.pack_into("<I", r, 0, number)
        b = name.encode("cp932")[:32]
        r[4:4 + len(b)] = b
        r[37] = kind
        r[38] = category
        out += r
    return bytes(out)


def init_entries(count, size, seed):
    return b"".join(fill(size, seed + i) for i in range(count))


def init_config():
    """The 184-byte online configuration: cost limit, match cost, experience table, percentages, levels."""
    words = [30, 1] + [0] + [10 * (b + 1) + 5 * m for b in range(4) for m in range(4)] + [150, 120]
    words += [100, 250, 450, 700, 1000, 1400, 1900, 2500]
    words += [0] * (46 - len(words))
    return struct.pack("<%di" % len(words), *words)


def pw_hash(salt, password):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, 100000)


def fill(size, seed):
    """A deterministic block of the given size (fictional record contents)."""
    out = bytearray()
    n = seed & 0xFFFFFFFF
    while len(out) < size:
        n = (n * 1103515245 + 12345) & 0xFFFFFFFF
        out += struct.pack("<I", n)
    return bytes(out[:size])


def profile_block(uid, name, fame=100, points=30):
    """The 264-byte user record: the 160-byte plate (name, parts, fame, rank, record), then the user id,
    the cards held and the box, the flags, the action points, the win count and the deck."""
    b = bytearray(264)
    n = name.encode("cp932")[:32]
    b[0:len(n)] = n
    struct.pack_into("<i", b, 140, fame)
    struct.pack_into("<I", b, 160, uid)
    struct.pack_into("<HH", b, 164, len(INIT_CARDS), 50)
    b[173] = 1  # the ranking has been counted
    struct.pack_into("<HH", b, 176, points, points)
    # The deck: the master cards of the starting hand, the other slots empty.
    deck = list(range(len(INIT_CARDS))) + [-1] * (6 - len(INIT_CARDS))
    struct.pack_into("<6i", b, 184, *deck)
    return bytes(b)


class Fault(xmlrpc.client.Fault):
    pass


SYSTEM_METHODS = {"system.listMethods": "The names of every method of this service.",
                  "system.methodHelp": "A line on what the named method does."}


# Fault codes: 1 unknown method, 2 bad argument, 3 no such object, 4 no match, 99 the service's own error.
FAULT_BAD_ARGUMENT = 2
FAULT_INTERNAL = 99
INT32_MIN, INT32_MAX = -(1 << 31), (1 << 31) - 1


def int_arg(arg, name, default):
    """A member that must be an XML-RPC <int>: a struct, a text or a number past 32 bits is the caller's
    mistake and gets a fault, never an exception in the store."""
    value = arg.get(name, default)
    if isinstance(value, bool) or not isinstance(value, int) or not INT32_MIN <= value <= INT32_MAX:
        raise Fault(FAULT_BAD_ARGUMENT, "%s must be a 32-bit integer" % name)
    return value


class Store:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(path, check_same_thread=False)
        self.db.executescript(SCHEMA)
        if self.db.execute("SELECT COUNT(*) FROM notices").fetchone()[0] == 0:
            self.db.executemany("INSERT INTO notices (body) VALUES (?)", [(n,) for n in DEFAULT_NOTICES])
        self.db.commit()

    def add_user(self, citizen_id, password):
        salt = os.urandom(16)
        with self.lock:
            cur = self.db.execute(
                "INSERT OR REPLACE INTO users (citizen_id, salt, pw_hash, name, fame, wins, losses, draws,"
                " play_point, coin, customize, profile) VALUES (?, ?, ?, ?, 100, 0, 0, 0, 30, 500, ?, ?)",
                (citizen_id, salt, pw_hash(salt, password), "", struct.pack("<HHHH", 4, 0, 2, 0),
                 fill(264, len(citizen_id))))
            uid = cur.lastrowid
            name = USER_NAMES[(uid - 1) % len(USER_NAMES)]
            self.db.execute("UPDATE users SET name = ?, profile = ? WHERE id = ?", (name, profile_block(uid, name), uid))
            # One card of each starting master card; level column holds the level cap.
            self.db.executemany("INSERT INTO cards (user_id, card_no, level, experience, flags) VALUES (?,?,?,?,?)",
                                [(uid, i, 4, 0, 0) for i in range(len(INIT_CARDS))])
            self.db.commit()
        return uid

    def check(self, citizen_id, password):
        with self.lock:
            row = self.db.execute("SELECT id, salt, pw_hash FROM users WHERE citizen_id = ?",
                                  (citizen_id,)).fetchone()
        if row is None or not hmac.compare_digest(pw_hash(row[1], password), row[2]):
            return None
        return row[0]

    def query(self, sql, args=()):
        with self.lock:
            return self.db.execute(sql, args).fetchall()

    def execute(self, sql, args=()):
        with self.lock:
            cur = self.db.execute(sql, args)
            self.db.commit()
            return cur


class Service:
    def __init__(self, store, stall, drop):
        self.store = store
        self.sessions = {}  # token -> {"user": id or None, "logged_in": bool, "address", "used"}
        self.session_ttl = SESSION_TTL
        self.sessions_lock = threading.Lock()
        self.failures = {}  # (citizen ID, address) -> (wrong passwords in a row, locked until)
        self.stall = set(stall)
        self.stall_seconds = 60
        self.drop = set(drop)
        self.files = None
        self.init_tables = {}  # directory part -> (count, bytes), from --init-tables
        self.stage = None  # a fixed special field for every match, else one drawn per match
        self.pairing = threading.Lock()
        self.waiting = None  # the user id asking for a user match with nobody to meet yet
        self.matches = {}  # user id -> {"peer", "host", "token", "keys", "stage", "plans", "results"}
        self.ended = {}  # user id -> the last match whose result the user sent

    # ---- presence ----
    def session(self, token, address):
        """The live session of the token, used from the address it was opened from; else None. Using
        it keeps it alive."""
        now = time.monotonic()
        with self.sessions_lock:
            for t in [t for t, s in self.sessions.items() if now - s["used"] > self.session_ttl]:
                del self.sessions[t]
            session = self.sessions.get(token)
            if session is None or session["address"] != address:
                return None
            session["used"] = now
            return session

    def presence(self, call, token, params, address=""):
        if call == "rl-register":
            token = secrets.token_hex(16)
            with self.sessions_lock:
                self.sessions[token] = {"user": None, "logged_in": False, "address": address,
                                        "used": time.monotonic()}
            return {"st": 200, "tx": "", "sid": token}
        if self.session(token, address) is None:
            return {"st": 401, "tx": "no session"}
        if call == "rl-unregister":
            with self.sessions_lock:
                self.sessions.pop(token, None)
        return {"st": 200, "tx": ""}

    def authenticate(self, citizen_id, password, address):
        key = (citizen_id, address)
        now = time.monotonic()
        with self.sessions_lock:
            fails, locked_until = self.failures.get(key, (0, 0))
        if now < locked_until:
            raise Fault(1004, "パスワードの誤りが続いたため、しばらく認証できません")
        uid = self.store.check(citizen_id, password)
        with self.sessions_lock:
            if uid is None:
                fails += 1
                lock = 0 if fails < FREE_TRIES else min(LOCK_FIRST << min(fails - FREE_TRIES, 20), LOCK_CEILING)
                self.failures[key] = (fails, now + lock)
            else:
                self.failures.pop(key, None)
        return uid

    # ---- log-in phases and game methods ----
    def call(self, token, method, params, address=""):
        session = self.session(token, address)
        if session is None:
            raise Fault(1000, "セッションがありません")
        arg = params[0] if params else ""
        if not isinstance(arg, dict):
            arg = {}
        if not method.startswith("qorvu."):
            raise Fault(1, "unknown method")
        name = method[len("qorvu."):]
        if name == "negotiation":
            notices = [r[0] for r in self.store.query("SELECT body FROM notices ORDER BY id")]
            return {"ok": 1, "mg": NOTICE_SEPARATOR.join(notices)}
        if name == "authentication":
            uid = self.authenticate(str(arg.get("id", "")), str(arg.get("pw", "")), address)
            if uid is None:
                raise Fault(1001, "市民IDまたはパスワードが違います")
            # A session belongs to the first user it was authenticated as.
            if session["user"] is not None and session["user"] != uid:
                raise Fault(1003, "このセッションは別の市民IDで認証されています")
            session["user"] = uid
            return {"wn": [uid, 1], "mg": "認証しました",
                    "ac": [{"pc": pc, "ax": 1, "ac": "match.local", "st": 1, "et": ""} for pc in PRODUCT_CODES]}
        if name == "login":
            if session["user"] is None:
                raise Fault(1002, "認証されていません")
            session["logged_in"] = True
            return "ログインしました"
        if not session["logged_in"]:
            raise Fault(1002, "ログインしていません")
        handler = getattr(self, "m_" + name, None)
        if handler is None and name not in BLOCKS and name not in NO_ANSWER:
            raise Fault(1, "unknown method " + name)
        need = REQUEST_BLOCKS.get(name)
        if need is not None:
            dt = arg.get("dt")
            if not isinstance(dt, xmlrpc.client.Binary) or len(dt.data) != need:
                raise Fault(2, "dt of %s must be %d bytes" % (name, need))
        uid = session["user"]
        if handler is not None:
            return handler(uid, arg)
        if name in NO_ANSWER:
            return {"rt": 0}
        return {"rt": 0, "dt": xmlrpc.client.Binary(fill(BLOCKS[name], uid * 31 + len(name)))}

    # ---- introspection, as other XML-RPC services offer it; no session needed ----
    def method_names(self):
        games = {n[2:] for n in dir(self) if n.startswith("m_")} | set(BLOCKS) | NO_ANSWER | set(REQUEST_BLOCKS)
        return sorted("qorvu." + n for n in games | {"negotiation", "authentication", "login"}) + sorted(SYSTEM_METHODS)

    def system(self, method, params):
        if method == "system.listMethods":
            return self.method_names()
        name = params[0] if params else None
        if not isinstance(name, str) or name not in self.method_names():
            raise Fault(FAULT_BAD_ARGUMENT, "no such method")
        if name in SYSTEM_METHODS:
            return SYSTEM_METHODS[name]
        handler = getattr(self, "m_" + name[len("qorvu."):], None)
        doc = handler.__doc__ if handler is not None and handler.__doc__ else ""
        return " ".join(doc.split()) or ("The game method %s; sent through rl-rpc after the log-in." % name)

    def entries(self, blobs):
        return {"rt": 0, "sz": len(blobs), "ls": xmlrpc.client.Binary(b"".join(blobs))}

    def m_getInitData(self, uid, arg):
        # The directory holds (count, offset) pairs; only the balance parameters (part 0) give a byte size.
        parts = [b"", init_cards(), init_entries(2, 152, 11), b"", b"", b"", init_parts(),
                 init_entries(2, 16, 17)]
        counts = [len(parts[0]), len(parts[1]) // 79, 2, 0, 0, 0, len(INIT_PARTS), 2]
        for part, (count, body) in self.init_tables.items():
            counts[part], parts[part] = count, body
        head = bytearray(fill(528, 7)) + init_config()
        offset = 712 + 64
        directory = bytearray()
        for count, p in zip(counts, parts):
            directory += struct.pack("<II", count, offset)
            offset += len(p)
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(head) + bytes(directory) + b"".join(parts))}

    def m_getUserData(self, uid, arg):
        # The stored profile with the user's own id, name and the cards held now over it.
        row = self.store.query("SELECT profile, name, customize FROM users WHERE id = ?", (uid,))[0]
        profile = bytearray(row[0])
        name = (row[1] or "").encode("cp932")[:20]
        profile[0:21] = name + bytes(21 - len(name))
        held = len(self.card_rows(uid))
        struct.pack_into("<IH", profile, 160, uid, held)
        # The deck the battles use, so home shows what a match fields.
        struct.pack_into("<6i", profile, 184, *self.deck_masters(uid))
        # The plate's parts in the user-plate order: plate, background, avatar.
        plate, background, avatar = struct.unpack_from("<HHH", (row[2] or bytes(8)) + bytes(8))
        struct.pack_into("<HHH", profile, 134, plate, background, avatar)
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(profile))}

    def m_getUserData2(self, uid, arg):
        rows = self.store.query("SELECT profile FROM users WHERE id = ?", (int_arg(arg, "us", uid),))
        if not rows:
            raise Fault(3, "no such user")
        return {"rt": 0, "dt": xmlrpc.client.Binary(rows[0][0][:216])}

    def m_getUserDetailData(self, uid, arg):
        """The 240-byte user detail: the plate, the cards held and the box, then the record's counts."""
        target = int_arg(arg, "us", uid)
        rows = self.store.query("SELECT profile, wins, losses, draws FROM users WHERE id = ?", (target,))
        if not rows:
            raise Fault(3, "no such user")
        profile, wins, losses, draws = rows[0]
        b = bytearray(240)
        b[0:168] = profile[:168]
        struct.pack_into("<I", b, 148, wins + losses + draws)
        struct.pack_into("<II", b, 152, wins, losses)
        struct.pack_into("<I", b, 176, draws)
        struct.pack_into("<i", b, 180, 0)  # the current win streak
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(b))}

    def m_endUserMatch(self, uid, arg, record=True):
        """The 376-byte match end: the own plate after the match, the fame before and after, the cards held."""
        dt = arg.get("dt")
        dt = dt.data if isinstance(dt, xmlrpc.client.Binary) else b""
        # The message: the winner's user id, 4 zero bytes, then the 288-byte result record.
        winner = struct.unpack_from("<I", dt, 0)[0] if record and len(dt) >= 4 else 0
        if record:
            with self.pairing:
                match = self.matches.get(uid)
                sent = self.ended.get(uid)
            if match is None:
                # A result without a match made counts nothing; a repeat of the one already sent
                # answers as its confirmation.
                if sent is not None and uid in sent["results"]:
                    return self.m_endUserMatch(uid, arg, record=False)
                raise Fault(4, "対戦相手との対戦は成立していません")
            if winner not in (0, uid, match["peer"]):
                raise Fault(FAULT_BAD_ARGUMENT, "the winner is neither side of the match")
        row = self.store.query("SELECT profile FROM users WHERE id = ?", (uid,))[0][0]
        fame = struct.unpack_from("<i", row, 140)[0]
        change = FAME_WIN if winner == uid else (-FAME_LOSS if winner != 0 else 0)
        profile = bytearray(row)
        struct.pack_into("<i", profile, 140, max(0, fame + change))
        if record:
            battles, wins, losses = struct.unpack_from("<III", profile, 148)
            struct.pack_into("<III", profile, 148, battles + 1, wins + (winner == uid),
                             losses + (winner not in (0, uid)))
        column = "wins" if winner == uid else ("losses" if winner != 0 else "draws")
        if record:
            self.store.execute("UPDATE users SET profile = ?, %s = %s + 1 WHERE id = ?" % (column, column),
                               (bytes(profile), uid))
            # The match is over for this side: its next request waits for a new opponent. Its
            # result waits beside the match until the other side has sent his.
            with self.pairing:
                match = self.matches.pop(uid, None)
                if match is not None:
                    match["results"][uid] = winner
                    self.ended[uid] = match
            if match is not None:
                # The user's history: 1 won, 0 lost, 2 drawn.
                result = 1 if winner == uid else (0 if winner != 0 else 2)
                now = int(time.time())
                self.store.execute("INSERT INTO matches (user_id, rival_id, result, started, ended) VALUES (?, ?, ?, ?, ?)",
                                   (uid, match["peer"], result, now, now))
        b = bytearray(376)
        b[0:160] = profile[:160]
        struct.pack_into("<ii", b, 344, max(0, fame + change), fame)
        struct.pack_into("<H", b, 360, len(self.card_entries(uid)))
        # The end is recorded once both sides have sent theirs; two results that differ are refused.
        with self.pairing:
            match = self.ended.get(uid)
            results = match["results"] if match is not None else {}
            if uid in results and match["peer"] in results:
                b[369] = 1
                b[371] = 1 if results[uid] != results[match["peer"]] else 0
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(b))}

    def m_endUserMatchConfirm(self, uid, arg):
        return self.m_endUserMatch(uid, arg, record=False)

    def m_getMatchMenu(self, uid, arg):
        """The 528-byte match-menu block: action points and their maximum, the menu's text, the cards held."""
        profile = self.store.query("SELECT profile FROM users WHERE id = ?", (uid,))[0][0]
        held = len(self.card_entries(uid))
        b = bytearray(528)
        b[0:4] = profile[176:180]
        text = MATCH_MENU_TEXT.encode("cp932")[:512]
        b[4:4 + len(text)] = text
        struct.pack_into("<H", b, 517, held)
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(b))}

    def m_getUserCustomize(self, uid, arg):
        row = self.store.query("SELECT customize FROM users WHERE id = ?", (uid,))[0]
        return {"rt": 0, "dt": xmlrpc.client.Binary(row[0])}

    def m_changeUserCustomize(self, uid, arg):
        self.store.execute("UPDATE users SET customize = ? WHERE id = ?", (arg["dt"].data, uid))
        return {"rt": 0}

    def m_getUserPlayPoint(self, uid, arg):
        row = self.store.query("SELECT play_point, coin FROM users WHERE id = ?", (uid,))[0]
        return {"rt": 0, "po": row[0], "cd": row[1]}

    m_getUserWendmoorCoin = m_getUserPlayPoint

    def card_rows(self, uid):
        return self.store.query("SELECT id, card_no, level, experience FROM cards WHERE user_id = ? ORDER BY id",
                                (uid,))

    def card_entries(self, uid):
        # Key words (the card's id and 0), its index in the list, experience, master card, level cap.
        return [struct.pack("<IIIIHBB4x", r[0], 0, k, r[3], r[1], r[2], 0)
                for k, r in enumerate(self.card_rows(uid))]

    def deck_keys(self, uid):
        """The six card ids of the user's deck, 0 for an empty slot: the deck he saved, else his starting
        hand (his first card of each starting master card), the deck his record shows at home."""
        rows = self.store.query("SELECT body FROM decks WHERE user_id = ? AND deck_no = 0", (uid,))
        if rows:
            return [struct.unpack_from("<I", rows[0][0], 8 * slot)[0] for slot in range(6)]
        first = {}
        for r in self.card_rows(uid):
            first.setdefault(r[1], r[0])
        keys = [first.get(card_no, 0) for card_no in range(len(INIT_CARDS))]
        return keys + [0] * (6 - len(keys))

    def deck_masters(self, uid):
        """The deck as the user record carries it: the master card of each slot, -1 for an empty one."""
        master = {r[0]: r[1] for r in self.card_rows(uid)}
        return [master.get(key, -1) if key else -1 for key in self.deck_keys(uid)]

    def m_getUserCard(self, uid, arg):
        target = int_arg(arg, "us", uid)
        return self.entries(self.card_entries(target))

    def m_removeUserCard(self, uid, arg):
        ids = struct.unpack("<202I", arg["dt"].data)
        count = min(ids[0], 201)
        for cid in ids[1:1 + count]:
            self.store.execute("DELETE FROM cards WHERE id = ? AND user_id = ?", (cid, uid))
        return {"rt": 0}

    def m_getUserItem(self, uid, arg):
        rows = self.store.query("SELECT item_no, count FROM items WHERE user_id = ?", (uid,))
        return self.entries([struct.pack("<II", r[0], r[1]) for r in rows])

    def m_getUserSecretPlan(self, uid, arg):
        # Every user holds the same three battle plans; the preset one differs by user.
        r = self.entries([struct.pack("<II", plan, 0) for plan in USER_PLANS])
        r["po"] = USER_PLANS[1 + uid % 2]
        return r

    def m_readyUserMatch(self, uid, arg):
        """Whether the made match still stands; its answer brings the user's secret plans."""
        with self.pairing:
            stands = uid in self.matches
        if not stands:
            raise Fault(4, "対戦相手との対戦は成立していません")
        return self.m_getUserSecretPlan(uid, arg)

    # ---- the war council before a user match: each side sends its plan, then learns the other's ----
    def start_notice(self, uid):
        """The 8-byte start notice: byte 0 set once the opponent has sent his plan, byte 1 the preset
        flag, bytes 4-7 the opponent's plan."""
        b = bytearray(8)
        match = self.matches.get(uid)
        if match is not None and match["peer"] in match["plans"]:
            b[0] = 1
            struct.pack_into("<i", b, 4, match["plans"][match["peer"]])
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(b))}

    def m_startUserMatch(self, uid, arg):
        opponent, plan = struct.unpack("<Ii", arg["dt"].data)
        with self.pairing:
            match = self.matches.get(uid)
            if match is not None and match["peer"] == opponent:
                match["plans"].setdefault(uid, plan)  # the first choice sent is the one fought with
            return self.start_notice(uid)

    def m_startUserMatchConfirm(self, uid, arg):
        with self.pairing:
            return self.start_notice(uid)

    def m_getUserParts(self, uid, arg):
        # Every user owns all the parts but the silver plate; the master entry's index at byte 4.
        return self.entries([struct.pack("<IH10x", 0, k) for k in range(len(INIT_PARTS) - 1)])

    def m_getUserCardGet(self, uid, arg):
        return self.entries([struct.pack("<II", 100 + i, 1) for i in range(2)])

    def m_getUserDeckforEdit(self, uid, arg):
        # The saved deck's key words turned into indexes of the card list sent with it (-1 empty).
        r = self.entries(self.card_entries(uid))
        index_of = {row[0]: k for k, row in enumerate(self.card_rows(uid))}
        head = bytearray(96)
        for slot, key in enumerate(self.deck_keys(uid)):
            struct.pack_into("<iI", head, 8 * slot, index_of.get(key, -1) if key else -1, 0)
        r["dt"] = xmlrpc.client.Binary(bytes(head))
        return r

    def m_editUserDeck(self, uid, arg):
        self.store.execute("INSERT OR REPLACE INTO decks (user_id, deck_no, body) VALUES (?, 0, ?)",
                           (uid, arg["dt"].data))
        return {"rt": 0}

    def m_getUserDeck(self, uid, arg):
        rows = self.store.query("SELECT body FROM decks WHERE user_id = ? AND deck_no = 0", (uid,))
        body = rows[0][0] if rows else b"".join(struct.pack("<II", key, 0) for key in self.deck_keys(uid))
        return {"rt": 0, "dt": xmlrpc.client.Binary(body + bytes(288 - len(body)))}

    def m_getUserHistory(self, uid, arg):
        # A match against the computer still being fought (result -1) is no history yet.
        rows = self.store.query("SELECT id, rival_id, result, ended FROM matches WHERE user_id = ? AND result >= 0 "
                                "ORDER BY id DESC LIMIT 20", (uid,))
        return self.entries([struct.pack("<IIII", *r) + bytes(160) for r in rows])

    def m_getUserHistoryDetail(self, uid, arg):
        hid = (int_arg(arg, "hh", 0) & 0xFFFFFFFF) << 32 | (int_arg(arg, "hl", 0) & 0xFFFFFFFF)
        return {"rt": 0, "dt": xmlrpc.client.Binary(fill(608, hid))}

    def m_startCpuMatch(self, uid, arg):
        self.store.execute("INSERT INTO matches (user_id, rival_id, result, started, ended) VALUES (?, 0, -1, ?, 0)",
                           (uid, int(time.time())))
        return {"rt": 0}

    def m_endCpuMatch(self, uid, arg):
        # Only a started match against the computer ends, and each one once.
        cur = self.store.execute("UPDATE matches SET result = 1, ended = ? WHERE id = (SELECT id FROM matches"
                                 " WHERE user_id = ? AND rival_id = 0 AND result = -1 AND ended = 0 LIMIT 1)",
                                 (int(time.time()), uid))
        if cur.rowcount != 1:
            raise Fault(4, "練習対戦は始まっていません")
        self.store.execute("UPDATE users SET wins = wins + 1 WHERE id = ?", (uid,))
        # The same block as a user match's end: it goes over the head of the user's own record.
        profile = self.store.query("SELECT profile FROM users WHERE id = ?", (uid,))[0][0]
        fame = struct.unpack_from("<i", profile, 140)[0]
        b = bytearray(376)
        b[0:160] = profile[:160]
        struct.pack_into("<ii", b, 344, fame, fame)
        struct.pack_into("<H", b, 360, len(self.card_entries(uid)))
        b[369] = 1
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(b))}

    def ranking_record(self, rank, user_id, score):
        row = self.store.query("SELECT name, customize, wins, losses, draws FROM users WHERE id = ?", (user_id,))
        name, customize, wins, losses, draws = row[0] if row else ("", bytes(8), 0, 0, 0)
        r = bytearray(176)
        b = name.encode("cp932")[:20]
        r[0:len(b)] = b
        plate, background, avatar = struct.unpack_from("<HHH", (customize or bytes(8)) + bytes(8))
        struct.pack_into("<HHHiiIII", r, 134, plate, background, avatar, score, rank, wins + losses + draws, wins,
                         losses)
        struct.pack_into("<ii", r, 160, rank, user_id)
        return bytes(r)

    def m_getUserRanking(self, uid, arg):
        # Ranks from 1 by fame, the same fame the user's own record holds (so the title the ranking
        # shows is the one the home shows); a page is 100 ranks. The request asks for the page around
        # the user, of a rank, or of the hit-th user whose name holds the text.
        block = arg["dt"].data
        users = self.store.query("SELECT id, profile, name FROM users ORDER BY id")
        rows = [(u[0], struct.unpack_from("<i", u[1], 140)[0] if u[1] and len(u[1]) >= 144 else 0, u[2])
                for u in users]
        rows.sort(key=lambda r: (-r[1], r[0]))
        total = len(rows)
        hits = 0
        text = block[:129].split(b"\0")[0]
        if block[130] != 1:
            at = next((k for k, r in enumerate(rows) if r[0] == uid), 0)
        elif text:
            name = text.decode("cp932", "replace")
            found = [k for k, r in enumerate(rows) if name in (r[2] or "")]
            hits = len(found)
            hit = struct.unpack_from("<i", block, 148)[0]
            at = found[hit % hits] if hits else 0
        else:
            at = max(struct.unpack_from("<i", block, 136)[0] - 1, 0)
        at = min(at, max(total - 1, 0))
        first = at // 100 * 100
        page = rows[first:first + 100]
        stamp = time.strftime("%Y-%m-%d %H:%M", time.localtime()).encode("ascii")
        head = bytearray(64)
        struct.pack_into("<iiiii", head, 0, len(page), at - first, 0, hits, total)
        head[20:20 + len(stamp)] = stamp
        records = b"".join(self.ranking_record(first + k + 1, r[0], r[1]) for k, r in enumerate(page))
        return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(head)), "ls": xmlrpc.client.Binary(records)}

    # ---- user matches: the first to ask waits and hosts, the next one is paired with it ----
    def match_block(self, uid, match):
        peer = match["peer"]
        row = self.store.query("SELECT profile, name FROM users WHERE id = ?", (peer,))[0]
        b = bytearray(MATCH_BLOCK)
        b[0:160] = row[0][:160]
        b[160:176] = match["token"]
        name = row[1].encode("cp932")[:127]
        b[240:240 + len(name)] = name
        b[369] = 1 if match["host"] else 0
        b[370] = match["stage"]
        struct.pack_into("<I", b, 388, peer)
        own_fame = struct.unpack_from("<i", self.store.query("SELECT profile FROM users WHERE id = ?", (uid,))[0][0], 140)[0]
        peer_fame = struct.unpack_from("<i", row[0], 140)[0]
        struct.pack_into("<iiii", b, 392, own_fame + FAME_WIN, max(0, own_fame - FAME_LOSS), peer_fame + FAME_WIN,
                         max(0, peer_fame - FAME_LOSS))
        for side, user, ids_at, levels_at in ((0, uid, 408, 420), (1, peer, 448, 460)):
            held = {r[0]: (r[1], r[2]) for r in self.card_rows(user)}
            for slot, key in enumerate(self.deck_keys(user)):
                card, level = held.get(key, (-1, 0))
                struct.pack_into("<h", b, ids_at + 2 * slot, card)
                struct.pack_into("<i", b, levels_at + 4 * slot, level)
        return bytes(b)

    def match_answer(self, uid):
        match = self.matches.get(uid)
        if match is None:
            return {"rt": 0, "dt": xmlrpc.client.Binary(bytes(MATCH_BLOCK))}
        # The match keys go to the two players only here, over TLS; they are never logged or kept on disk.
        return {"rt": 0, "dt": xmlrpc.client.Binary(self.match_block(uid, match)),
                "ky": xmlrpc.client.Binary(match["keys"])}

    def m_makeUserMatch(self, uid, arg):
        with self.pairing:
            if uid not in self.matches:
                waiting = self.waiting
                if waiting is None or waiting == uid:
                    self.waiting = uid
                else:
                    self.waiting = None
                    token = secrets.token_bytes(16)
                    keys = secrets.token_bytes(MATCH_KEY_BYTES)
                    stage = self.stage if self.stage is not None else secrets.randbelow(3)  # the three special fields
                    plans = {}  # user id -> the plan sent from the war council, shared by both sides
                    results = {}  # user id -> the winner his result names
                    self.matches[waiting] = {"peer": uid, "host": True, "token": token, "keys": keys, "stage": stage,
                                             "plans": plans, "results": results}
                    self.matches[uid] = {"peer": waiting, "host": False, "token": token, "keys": keys, "stage": stage,
                                         "plans": plans, "results": results}
            return self.match_answer(uid)

    def m_makeUserMatchConfirm(self, uid, arg):
        with self.pairing:
            return self.match_answer(uid)

    def m_cancelUserMatch(self, uid, arg):
        # Ends the match for both sides: the peer's existence poll then says it is gone.
        with self.pairing:
            if self.waiting == uid:
                self.waiting = None
            match = self.matches.pop(uid, None)
            if match is not None:
                self.matches.pop(match["peer"], None)
        return {"rt": 0}

    def m_getIsExistUserMatch(self, uid, arg):
        with self.pairing:
            exists = uid in self.matches
        return {"rt": 0, "dt": xmlrpc.client.Binary(struct.pack("<i", 1 if exists else 0))}

    def m_composeUserCard(self, uid, arg):
        dt = arg.get("dt")
        if not isinstance(dt, xmlrpc.client.Binary) or len(dt.data) < 16:
            raise Fault(2, "compose block too short")
        materials = struct.unpack_from("<I", dt.data, 12)[0]
        if len(dt.data) != 8 * materials + 16:
            raise Fault(2, "compose block length does not match its materials")
        base = struct.unpack_from("<I", dt.data, 0)[0]
        keys = [struct.unpack_from("<I", dt.data, 16 + 8 * k)[0] for k in range(materials)]
        owned = {r[0]: r for r in self.card_rows(uid)}
        if base not in owned or any(k not in owned or k == base for k in keys):
            raise Fault(3, "compose names a card the user does not hold")
        if len(set(keys)) != len(keys):
            raise Fault(FAULT_BAD_ARGUMENT, "compose names one material twice")
        # Every material gives 50 experience; the materials are used up. Always a reinforcement.
        self.store.execute("UPDATE cards SET experience = experience + ? WHERE id = ?", (50 * len(keys), base))
        for k in keys:
            self.store.execute("DELETE FROM cards WHERE id = ? AND user_id = ?", (k, uid))
        r = self.entries(self.card_entries(uid))
        r["dt"] = xmlrpc.client.Binary(struct.pack("<iI", -1, materials))
        return r


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    service = None
    dispatcher = xmlrpc.server.SimpleXMLRPCDispatcher(allow_none=False, encoding="utf-8")

    def log_message(self, format, *args):
        pass  # bodies carry the citizen ID and password: never logged

    def do_GET(self):
        # Update files: /files/NAME from --files, plain names only.
        name = self.path[len("/files/"):] if self.path.startswith("/files/") else ""
        folder = self.service.files
        if not folder or not name or "/" in name or "\\" in name or name.startswith("."):
            self.send_error(404)
            return
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            self.send_error(400, "bad Content-Length")
            return
        if length <= 0 or length > MAX_BODY:
            self.send_error(413)
            return
        body = self.rfile.read(length)
        if len(body) != length:
            self.close_connection = True
            return
        try:
            params, method = xmlrpc.client.loads(body)
        except Exception:
            self.send_error(400)
            return
        if not isinstance(method, str):
            self.send_error(400, "no methodName")
            return
        call = self.path.lstrip("/")
        if method in self.service.drop:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if method in self.service.stall:
            time.sleep(self.service.stall_seconds)
        token = self.headers.get("X-Rl-Session", "")
        try:
            if method in SYSTEM_METHODS:
                result = self.service.system(method, params)
            elif call == "rl-rpc":
                result = self.service.call(token, method, params, self.client_address[0])
            elif call in ("rl-register", "rl-keepalive", "rl-unregister"):
                result = self.service.presence(call, token, params, self.client_address[0])
            else:
                self.send_error(404)
                return
            answer = xmlrpc.client.dumps((result,), methodresponse=True, encoding="utf-8")
        except xmlrpc.client.Fault as fault:
            answer = xmlrpc.client.dumps(fault, methodresponse=True, encoding="utf-8")
        except Exception as e:  # our own mistake: the caller gets a fault, the other users a service
            print("refservice: %s failed: %s" % (method, type(e).__name__), file=sys.stderr, flush=True)
            answer = xmlrpc.client.dumps(Fault(FAULT_INTERNAL, "internal error"), methodresponse=True,
                                         encoding="utf-8")
        data = answer.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class TlsServer(http.server.ThreadingHTTPServer):
    """Takes plain connections on the serving thread; each one's TLS handshake, and everything after,
    runs on its own thread under a time-out, so a client that stalls holds only its own connection."""

    daemon_threads = True
    context = None
    timeout_seconds = SOCKET_TIMEOUT

    def finish_request(self, request, client_address):
        request.settimeout(self.timeout_seconds)
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            request.close()
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        except OSError:
            pass  # the client went quiet or away: only its own connection ends
        finally:
            try:
                tls.shutdown(socket.SHUT_WR)  # the answer first, before a close that drops unread input
            except OSError:
                pass
            tls.close()

    def shutdown_request(self, request):
        try:
            request.close()  # already closed by its thread when the handshake took it over
        except OSError:
            pass

    def handle_error(self, request, client_address):
        print("refservice: a connection failed: %s" % sys.exc_info()[0].__name__, file=sys.stderr, flush=True)


def read_init_tables(path):
    """The strategy tables of getInitData: per part three words (part, count, byte size), then its bytes."""
    with open(path, "rb") as f:
        data = f.read()
    tables, at = {}, 0
    while at < len(data):
        if len(data) - at < 12:
            raise ValueError("%s: a part's head is cut short" % path)
        part, count, size = struct.unpack_from("<III", data, at)
        body = data[at + 12:at + 12 + size]
        if part not in (0, 3, 4, 5) or len(body) != size:
            raise ValueError("%s: part %d is not one of the strategy tables or is cut short" % (path, part))
        tables[part] = (count, body)
        at += 12 + size
    return tables


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--add-user", nargs=2, action="append", default=[], metavar=("CITIZEN_ID", "PASSWORD"))
    ap.add_argument("--stall", action="append", default=[])
    ap.add_argument("--drop", action="append", default=[])
    ap.add_argument("--stall-ms", type=int, default=60000, help="how long --stall holds an answer")
    ap.add_argument("--files", help="folder served under /files/ (update downloads)")
    ap.add_argument("--stage", type=int, choices=range(3), help="every match on this special field")
    ap.add_argument("--socket-timeout", type=float, default=SOCKET_TIMEOUT,
                    help="seconds a connection may stay silent before it is closed")
    ap.add_argument("--init-tables", help="the strategy tables of getInitData (qvdata --online-init-tables)")
    ap.add_argument("--session-ttl", type=float, default=SESSION_TTL, help="seconds an unused session lives")
    args = ap.parse_args()

    store = Store(args.db)
    for citizen_id, password in args.add_user:
        store.add_user(citizen_id, password)
    Handler.service = Service(store, args.stall, args.drop)
    Handler.service.files = args.files
    if args.init_tables:
        Handler.service.init_tables = read_init_tables(args.init_tables)
    Handler.service.stall_seconds = args.stall_ms / 1000
    Handler.service.stage = args.stage
    Handler.service.session_ttl = args.session_ttl
    Handler.timeout = args.socket_timeout
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(args.cert, args.key)
    TlsServer.context = context
    TlsServer.timeout_seconds = args.socket_timeout
    server = TlsServer((args.host, args.port), Handler)
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(server.server_address[1]))
        os.replace(tmp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
