#!/usr/bin/env python3
"""Every malformed argument gets a fault (or an HTTP error for a malformed request), and the service goes
on serving: a well-formed call answers after each bad one."""

import sys
import unittest
import xmlrpc.client

from service_fixture import RunningService, Session, WideInt

# (method, the one parameter): each must come back as a fault.
BAD_CALLS = [
    ("qorvu.getUserData2", {"us": {"x": 1}}),  # a struct where an int belongs
    ("qorvu.getUserDetailData", {"us": {"x": 1}}),
    ("qorvu.getUserCard", {"us": {"x": 1}}),
    ("qorvu.getUserData2", {"us": WideInt(2 ** 70)}),  # past any integer the store takes
    ("qorvu.getUserDetailData", {"us": WideInt(2 ** 70)}),
    ("qorvu.getUserCard", {"us": WideInt(-2 ** 70)}),
    ("qorvu.getUserCard", {"us": "1"}),
    ("qorvu.getUserCard", {"us": [1]}),
    ("qorvu.getUserHistoryDetail", {"hh": "1", "hl": 2}),  # a text where an int belongs
    ("qorvu.getUserHistoryDetail", {"hh": 1, "hl": "2"}),
    ("qorvu.getUserHistoryDetail", {"hh": 1.5, "hl": 2}),
    ("qorvu.getUserData2", {"us": 987654}),  # no such user
    ("qorvu.removeUserCard", {"dt": xmlrpc.client.Binary(b"1234")}),  # a block of the wrong size
    ("qorvu.editUserDeck", {"dt": "not a block"}),
    ("qorvu.composeUserCard", {"dt": xmlrpc.client.Binary(bytes(15))}),
    ("qorvu.noSuchMethod", {}),
    ("system.methodHelp", "qorvu.noSuchMethod"),
]


class BadArgumentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = RunningService()
        cls.session = Session(cls.service)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def assertStillServing(self):
        answer = self.session.call("rl-rpc", "qorvu.getUserDataStatus", ({},))
        self.assertEqual(len(answer["dt"]), 8)

    def test_bad_arguments_are_faults(self):
        for method, arg in BAD_CALLS:
            with self.subTest(method=method, arg=repr(arg)[:40]):
                answer = self.session.raw("rl-rpc", method, (arg,))
                self.assertIsInstance(answer, xmlrpc.client.Fault)
                self.assertStillServing()
        self.assertEqual(self.service.errors(), "", "no bad argument may reach the service's own error path")

    def test_malformed_requests_get_http_errors(self):
        good = xmlrpc.client.dumps(({},), "qorvu.getUserDataStatus").encode()
        cases = [
            ("Content-Length not a number", good, "abc", 400),
            ("not XML", b"<methodCall><methodName>x", None, 400),
            ("no method name", b"<?xml version='1.0'?><methodCall><params/></methodCall>", None, 400),
            ("empty body", b"", None, 413),
        ]
        for what, body, length, status in cases:
            with self.subTest(what):
                got, _ = self.service.post("/rl-rpc", body, {"X-Rl-Session": self.session.token}, length)
                self.assertEqual(got, status)
                self.assertStillServing()

    def test_introspection(self):
        names = self.session.call("rl-rpc", "system.listMethods", ())
        for name in ("qorvu.getInitData", "qorvu.getUserHistoryDetail", "qorvu.ReportDisconnect",
                     "system.listMethods", "system.methodHelp"):
            self.assertIn(name, names)
        self.assertIsInstance(self.session.call("rl-rpc", "system.methodHelp", ("qorvu.getUserDetailData",)), str)
        self.assertNotEqual(self.session.call("rl-rpc", "system.methodHelp", ("system.listMethods",)), "")


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=1).result.wasSuccessful() else 1)
