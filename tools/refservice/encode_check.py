#!/usr/bin/env python3
"""Reads an XML-RPC document with Python's own library and prints what it holds, one line per
value, so tests can compare it with what our encoder meant to send.

  encode_check.py call FILE      -> method name, then each parameter as repr
  encode_check.py answer OUT     -> writes a methodResponse made by Python's library to OUT
"""

import sys
import xmlrpc.client


def main():
    if sys.argv[1] == "call":
        with open(sys.argv[2], "rb") as f:
            params, method = xmlrpc.client.loads(f.read(), use_builtin_types=True)
        print(method)
        for p in params:
            print(repr(p))
        return 0
    answer = {"rt": 0, "sz": 2, "po": -7, "cd": 2147483647, "dt": b"\x00\x01\xfe\xff" * 2,
              "ls": bytes(range(48)), "mg": "お知らせ一\n^p\nお知らせ二", "nested": [1, [2, {"x": "y"}]]}
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(xmlrpc.client.dumps((answer,), methodresponse=True, encoding="utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
