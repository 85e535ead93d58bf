#!/usr/bin/env python3
"""What the service's data says in one place agrees with what it says in another: the deck the home shows
is the deck a match fields, before and after the player edits it; every user has a name of his own."""

import struct
import sys
import unittest
import xmlrpc.client

from service_fixture import RunningService, Session

DECK_AT = 184  # the six master cards of the deck in the 264-byte user record


class ServiceDataTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = RunningService(["--add-user", "QV-TEST-2", "pw-2"])
        cls.session = Session(cls.service)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def call(self, method, arg=None):
        return self.session.call("rl-rpc", "qorvu." + method, ({} if arg is None else arg,))

    def home_deck(self):
        return list(struct.unpack_from("<6i", self.call("getUserData")["dt"], DECK_AT))

    def match_deck(self):
        """The deck as the battle reads it: the head's indexes into the card list sent with it."""
        answer = self.call("getUserDeckforEdit", {"pm": 0})
        cards = [answer["ls"][24 * k:24 * k + 24] for k in range(answer["sz"])]
        out = []
        for slot in range(6):
            index = struct.unpack_from("<i", answer["dt"], 8 * slot)[0]
            out.append(struct.unpack_from("<H", cards[index], 16)[0] if 0 <= index < len(cards) else -1)
        return out

    def test_the_home_deck_is_the_deck_a_match_fields(self):
        self.assertEqual(self.home_deck(), [0, 1, 2, -1, -1, -1], "the starting hand")
        self.assertEqual(self.match_deck(), self.home_deck(), "before any edit")
        cards = self.call("getUserCard")
        keys = [struct.unpack_from("<I", cards["ls"], 24 * k)[0] for k in range(cards["sz"])]
        body = b"".join(struct.pack("<II", k, 0) for k in (keys[2], 0, keys[0], 0, 0, 0))
        self.call("editUserDeck", {"dt": xmlrpc.client.Binary(body), "ev": 0})
        self.assertEqual(self.home_deck(), [2, -1, 0, -1, -1, -1])
        self.assertEqual(self.match_deck(), self.home_deck(), "after the edit")

    def test_the_ranking_holds_the_fame_of_the_users_own_record(self):
        # One fame, so one title: the plate at home and the ranking's card draw it from byte 140.
        fame = struct.unpack_from("<i", self.call("getUserData")["dt"], 140)[0]
        request = bytearray(152)
        answer = self.call("getUserRanking", {"dt": xmlrpc.client.Binary(bytes(request))})
        count = struct.unpack_from("<i", answer["dt"], 0)[0]
        records = [answer["ls"][176 * k:176 * k + 176] for k in range(count)]
        uid = struct.unpack_from("<I", self.call("getUserData")["dt"], 160)[0]
        own = [r for r in records if struct.unpack_from("<i", r, 164)[0] == uid]
        self.assertEqual(len(own), 1)
        self.assertEqual(struct.unpack_from("<i", own[0], 140)[0], fame)
        scores = [struct.unpack_from("<i", r, 140)[0] for r in records]
        self.assertEqual(scores, sorted(scores, reverse=True), "ranked by fame")

    def test_users_have_names_of_their_own(self):
        names = [r for r in self.service.user_names()]
        self.assertEqual(len(names), 2)
        self.assertEqual(len(set(names)), 2, names)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=1).result.wasSuccessful() else 1)
