#!/usr/bin/env python3
"""A bounded, seeded run of random calls against the service: random methods with random members of
every XML-RPC type (numbers past 32 bits, texts where numbers belong, blocks of any size, nested
values), and mangled documents. Every call must come back as an answer or a fault (or an HTTP error
for a document that is no XML-RPC call), none may reach the service's own error path, and the
service must go on serving.

  fuzz_calls_test.py [--calls N] [--seed S]
"""

import argparse
import random
import sys
import xmlrpc.client

from service_fixture import RunningService, Session, WideInt, encode_call

MEMBERS = ["us", "pm", "ut", "ch", "cl", "hh", "hl", "it", "cn", "ag", "ev", "ci", "dt", "fn", "id", "pw", "ac",
           "wn", "pd"]
SIZES = [0, 1, 4, 7, 8, 15, 16, 24, 40, 48, 72, 152, 272, 296, 384, 808, 1000]


def random_value(rng, depth=0):
    kind = rng.randrange(10 if depth < 3 else 7)
    if kind == 0:
        return rng.choice([0, 1, -1, 2 ** 31 - 1, -2 ** 31, rng.randrange(-1000, 100000)])
    if kind == 1:
        return WideInt(rng.choice([2 ** 31, -2 ** 31 - 1, 2 ** 64, 2 ** 70, -2 ** 70]))
    if kind == 2:
        return rng.choice(["", "1", "abc", "市民", "\n^p\n", "x" * 300])
    if kind == 3:
        return xmlrpc.client.Binary(bytes(rng.randrange(256) for _ in range(rng.choice(SIZES))))
    if kind == 4:
        return rng.choice([True, False])
    if kind == 5:
        return rng.choice([0.5, -1e300, 3.0])
    if kind == 6:
        return None
    if kind == 7:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(4))]
    return random_struct(rng, depth + 1)


def random_struct(rng, depth=0):
    return {rng.choice(MEMBERS): random_value(rng, depth) for _ in range(rng.randrange(5))}


def mangled(rng, body):
    b = bytearray(body)
    for _ in range(rng.randrange(1, 6)):
        if not b:
            break
        at = rng.randrange(len(b))
        op = rng.randrange(3)
        if op == 0:
            b[at] = rng.randrange(256)
        elif op == 1:
            del b[at:at + rng.randrange(1, 20)]
        else:
            b[at:at] = rng.choice([b"<", b"&", b"</value>", b"<struct>", b"\x00", b"\xff"])
    return bytes(b)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--calls", type=int, default=400)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    service = RunningService()
    failures = []
    try:
        session = Session(service)
        methods = session.call("rl-rpc", "system.listMethods", ()) + ["qorvu.noSuch", "system.noSuch", ""]
        for n in range(args.calls):
            method = rng.choice(methods)
            params = [random_struct(rng)] if rng.randrange(4) else [random_value(rng)] * rng.randrange(3)
            path = rng.choice(["rl-rpc"] * 8 + ["rl-keepalive", "rl-register"])
            what = "call %d: %s %r" % (n, method, params)
            try:
                if method == "":  # no method name: no XML-RPC call
                    status, _ = service.post("/" + path, encode_call(method, params), {"X-Rl-Session": session.token})
                    if status != 400:
                        failures.append("%s: HTTP %d" % (what, status))
                elif rng.randrange(8) == 0:
                    status, _ = service.post("/" + path, mangled(rng, encode_call(method, params)),
                                             {"X-Rl-Session": session.token})
                    if status not in (200, 400, 404, 413):
                        failures.append("%s: HTTP %d" % (what, status))
                else:
                    session.raw(path, method, params)  # an answer or a fault; anything else raises
            except Exception as e:  # a dropped connection, an HTTP error, an unreadable answer
                failures.append("%s: %s %s" % (what[:300], type(e).__name__, e))
            if n % 50 == 49:
                session.call("rl-rpc", "qorvu.getUserDataStatus", ({},))  # still serving
        session.call("rl-rpc", "qorvu.getUserDataStatus", ({},))
        errors = service.errors()
        if errors:
            failures.append("the service's own error path was reached:\n" + errors)
    finally:
        service.close()
    for f in failures[:20]:
        print(f, file=sys.stderr)
    print("%d calls, %d failures" % (args.calls, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
