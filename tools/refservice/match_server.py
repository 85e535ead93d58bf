#!/usr/bin/env python3
"""The match server of peer-to-peer matches, over UDP.

Every packet travels as a P2P datagram: an 8-byte header (type 2, header length 8, security 0,
control 0, source and destination port ids) and the packet as payload, either bare or, as the
game's net module sends it, after a big-endian u16 byte count; answers take the form of the ask.

- probe (16 bytes, byte 0 = 160, nonce at 8): answered with the nonce, the observed public IPv4
  address and the observed port (both as seen on the wire).
- register (60 bytes, byte 0 = 176, host flag at 1, nonce at 4, own address at 8, match token at
  20): once both sides of a token are in, each is answered with its nonce and the other side's
  address, the observed public address and port in its public fields. The key fields of the
  answer stay zero: packet keys go over the service's TLS call, never in a datagram, and any key
  bytes a register carries are ignored.
- punch packets go from peer to peer; the server never sees them.
"""
import argparse
import os
import socket
import struct
import sys
import time

PROBE, REGISTER = 160, 176
HEADER = struct.Struct(">BBBBHH")


def frame(src_port_id, dst_port_id, payload):
    return HEADER.pack(2, 8, 0, 0, src_port_id, dst_port_id) + payload


def serve(sock, log, noise=False):
    registered = {}  # token -> {host flag: (source, reply port id, nonce, own address bytes)}
    while True:
        data, source = sock.recvfrom(65536)
        if len(data) < 8 or data[0] != 2 or data[1] != 8 or data[2] != 0 or data[3] != 0:
            continue
        src_port_id, _ = struct.unpack(">HH", data[4:8])
        body = data[8:]
        # Through the game's net module a datagram's payload starts with the byte count of its one
        # message (big-endian u16); the answer goes back in the same form.
        packed = len(body) >= 2 and struct.unpack(">H", body[:2])[0] == len(body) - 2 and len(body) - 2 in (16, 60)
        if packed:
            body = body[2:]
        wrap = (lambda b: struct.pack(">H", len(b)) + b) if packed else (lambda b: b)
        observed_ip = socket.inet_aton(source[0])
        observed_port = struct.pack(">H", source[1])
        if len(body) == 16 and body[0] == PROBE:
            reply = body[8:12] + observed_ip + observed_port + bytes(6)
            if noise:
                # Tests: a stale answer (another nonce) and one of the wrong size come first.
                stale = bytes([body[8] ^ 0x55]) + reply[1:]
                sock.sendto(frame(0, src_port_id, wrap(stale)), source)
                sock.sendto(frame(0, src_port_id, wrap(reply + b"\0")), source)
            sock.sendto(frame(0, src_port_id, wrap(reply)), source)
            log("probe from %s:%d" % source)
        elif len(body) == 60 and body[0] == REGISTER and body[1] in (0, 1):
            flag, nonce, own, token = body[1], body[4:8], body[8:20], body[20:36]
            if token == bytes(16):
                continue
            sides = registered.setdefault(token, {})
            sides[flag] = (source, src_port_id, nonce, own, wrap)
            log("register flag %d from %s:%d" % (flag, source[0], source[1]))
            if len(sides) == 2:
                for side, (addr, port_id, side_nonce, _, side_wrap) in sides.items():
                    peer_addr, _, _, peer_own, _ = sides[1 - side]
                    peer = (socket.inet_aton(peer_addr[0]) + peer_own[4:8] + struct.pack(">H", peer_addr[1]) +
                            peer_own[10:12])
                    sock.sendto(frame(0, port_id, side_wrap(side_nonce + peer + bytes(24))), addr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--noise", action="store_true", help="tests: wrong answers before each probe's answer")
    args = ap.parse_args()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((args.host, args.port))
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(sock.getsockname()[1]))
        os.replace(tmp, args.port_file)
    log = (lambda text: print(time.strftime("%H:%M:%S"), text, file=sys.stderr, flush=True)) if args.verbose \
        else (lambda text: None)
    try:
        serve(sock, log, args.noise)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
