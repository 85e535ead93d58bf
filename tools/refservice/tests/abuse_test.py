#!/usr/bin/env python3
"""What a hostile or stalled client reaches: an idle connection does not stop the service for the
others, results are not taken on the client's word, wrong passwords are braked and a session belongs
to its user and address and ends when unused."""

import socket
import struct
import sys
import time
import unittest
import xmlrpc.client

from service_fixture import CITIZEN_ID, PASSWORD, RunningService, Session

SECOND_ID, SECOND_PASSWORD = "QV-TEST-2", "pw-second"
THIRD_ID, THIRD_PASSWORD = "QV-TEST-3", "pw-third"


def block(size, head=b""):
    return xmlrpc.client.Binary(head + bytes(size - len(head)))


def fault_code(answer):
    return answer.faultCode if isinstance(answer, xmlrpc.client.Fault) else None


class AbuseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = RunningService(["--add-user", SECOND_ID, SECOND_PASSWORD, "--add-user", THIRD_ID,
                                      THIRD_PASSWORD, "--socket-timeout", "3", "--session-ttl", "4"])

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def fame(self, session):
        data = session.call("rl-rpc", "qorvu.getUserData", ({},))["dt"]
        return struct.unpack_from("<i", data, 140)[0]

    def test_idle_connections_do_not_stop_the_others(self):
        idle = socket.create_connection(("127.0.0.1", self.service.port))  # connects, sends nothing
        silent_body = socket.create_connection(("127.0.0.1", self.service.port))
        try:
            # A client whose handshake and call must finish while both stalled connections are open.
            start = time.monotonic()
            session = Session(self.service)
            answer = session.call("rl-rpc", "qorvu.getUserDataStatus", ({},))
            self.assertEqual(len(answer["dt"]), 8)
            self.assertLess(time.monotonic() - start, 2.5, "the call waited on the idle connection")
            # The idle one is closed by the service once its time-out passes.
            idle.settimeout(10)
            self.assertEqual(idle.recv(16), b"")
        finally:
            idle.close()
            silent_body.close()

    def test_announced_body_never_sent_is_closed(self):
        c = socket.create_connection(("127.0.0.1", self.service.port))
        tls = self.service.context.wrap_socket(c, server_hostname="127.0.0.1")
        try:
            tls.sendall(b"POST /rl-rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n<methodCall>")
            tls.settimeout(10)
            start = time.monotonic()
            try:
                self.assertEqual(tls.recv(16), b"")
            except ConnectionResetError:
                pass
            self.assertLess(time.monotonic() - start, 8)
        finally:
            tls.close()
        Session(self.service).call("rl-rpc", "qorvu.getUserDataStatus", ({},))

    def test_results_need_their_match(self):
        a = Session(self.service)
        uid = a.call("rl-rpc", "qorvu.authentication", ({"id": CITIZEN_ID, "pw": PASSWORD},))["wn"][0]
        fame = self.fame(a)
        # (what, method, its argument, the fault code it must get)
        cases = [
            ("a win with no match made", "qorvu.endUserMatch", {"dt": block(296, struct.pack("<I", uid))}, 4),
            ("a computer match ended without its start", "qorvu.endCpuMatch", {}, 4),
        ]
        for what, method, arg, code in cases:
            with self.subTest(what):
                for _ in range(3):
                    self.assertEqual(fault_code(a.raw("rl-rpc", method, (arg,))), code)
        self.assertEqual(self.fame(a), fame)
        # A started computer match ends once.
        a.call("rl-rpc", "qorvu.startCpuMatch", ({},))
        a.call("rl-rpc", "qorvu.endCpuMatch", ({},))
        self.assertEqual(fault_code(a.raw("rl-rpc", "qorvu.endCpuMatch", ({},))), 4)

    def test_user_match_result_counts_once(self):
        a = Session(self.service)
        b = Session(self.service, SECOND_ID, SECOND_PASSWORD)
        a_id = a.call("rl-rpc", "qorvu.authentication", ({"id": CITIZEN_ID, "pw": PASSWORD},))["wn"][0]
        b_id = b.call("rl-rpc", "qorvu.authentication", ({"id": SECOND_ID, "pw": SECOND_PASSWORD},))["wn"][0]
        a.call("rl-rpc", "qorvu.makeUserMatch", ({"dt": block(72)},))
        b.call("rl-rpc", "qorvu.makeUserMatch", ({"dt": block(72)},))
        fame = self.fame(a)
        stranger = {"dt": block(296, struct.pack("<I", 987654))}
        self.assertEqual(fault_code(a.raw("rl-rpc", "qorvu.endUserMatch", (stranger,))), 2)
        win = {"dt": block(296, struct.pack("<I", a_id))}
        for _ in range(5):
            a.call("rl-rpc", "qorvu.endUserMatch", (win,))
        b.call("rl-rpc", "qorvu.endUserMatch", (win,))
        self.assertEqual(self.fame(a), fame + 150, "one match, one win")
        self.assertNotEqual(b_id, a_id)

    def test_compose_refuses_one_material_twice(self):
        s = Session(self.service, THIRD_ID, THIRD_PASSWORD)
        cards = s.call("rl-rpc", "qorvu.getUserCard", ({},))
        keys = [struct.unpack_from("<I", cards["ls"], 24 * k)[0] for k in range(cards["sz"])]
        base, material = keys[0], keys[1]
        for materials in ([material, material], [material] * 50):
            with self.subTest(count=len(materials)):
                dt = struct.pack("<IIII", base, 0, 0, len(materials)) + b"".join(
                    struct.pack("<II", k, 0) for k in materials)
                answer = s.raw("rl-rpc", "qorvu.composeUserCard", ({"dt": xmlrpc.client.Binary(dt)},))
                self.assertEqual(fault_code(answer), 2)
        after = s.call("rl-rpc", "qorvu.getUserCard", ({},))
        self.assertEqual(after["sz"], cards["sz"], "no card used up")
        self.assertEqual(after["ls"], cards["ls"], "no experience given")

    def test_wrong_passwords_are_braked(self):
        s = Session(self.service, source="127.0.0.5", log_in=False)
        codes = [fault_code(s.raw("rl-rpc", "qorvu.authentication", ({"id": SECOND_ID, "pw": "x%d" % k},)))
                 for k in range(12)]
        self.assertEqual(codes[:5], [1001] * 5)
        self.assertIn(1004, codes[5:], "no lock-out after repeated wrong passwords")
        # Locked: even the right password waits, from that address.
        right = {"id": SECOND_ID, "pw": SECOND_PASSWORD}
        self.assertEqual(fault_code(s.raw("rl-rpc", "qorvu.authentication", (right,))), 1004)
        # The user from another address, and another user from that one, are not locked out.
        Session(self.service, SECOND_ID, SECOND_PASSWORD)
        Session(self.service, THIRD_ID, THIRD_PASSWORD, source="127.0.0.5")

    def test_session_belongs_to_its_user_and_address(self):
        a = Session(self.service)
        other = {"id": SECOND_ID, "pw": SECOND_PASSWORD}
        self.assertEqual(fault_code(a.raw("rl-rpc", "qorvu.authentication", (other,))), 1003)
        own = a.call("rl-rpc", "qorvu.getUserData", ({},))["dt"]
        uid = a.call("rl-rpc", "qorvu.authentication", ({"id": CITIZEN_ID, "pw": PASSWORD},))["wn"][0]
        self.assertEqual(struct.unpack_from("<I", own, 160)[0], uid, "still the first user's session")
        # The same token from another address is no session.
        thief = Session.__new__(Session)
        thief.service, thief.source, thief.token = self.service, "127.0.0.7", a.token
        self.assertEqual(fault_code(thief.raw("rl-rpc", "qorvu.getUserData", ({},))), 1000)
        self.assertEqual(thief.raw("rl-keepalive", "rl-keepalive", ())["st"], 401)
        a.call("rl-rpc", "qorvu.getUserDataStatus", ({},))

    def test_unused_session_expires(self):
        a = Session(self.service)
        kept = Session(self.service)
        for _ in range(3):
            time.sleep(1.5)
            kept.call("rl-keepalive", "rl-keepalive", ())  # in use: lives on
        self.assertEqual(fault_code(a.raw("rl-rpc", "qorvu.getUserDataStatus", ({},))), 1000)
        kept.call("rl-rpc", "qorvu.getUserDataStatus", ({},))


if __name__ == "__main__":
    sys.exit(unittest.main(argv=sys.argv[:1], verbosity=2).wasSuccessful() is False)
