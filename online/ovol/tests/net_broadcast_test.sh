#!/usr/bin/env bash
# The net module's broadcast send in a network namespace of its own: a veth pair with a subnet and
# a default route, so that 255.255.255.255 leaves on a real interface and comes back. Usage:
# net_broadcast_test.sh <online_tests binary>. Exits 77 (skipped) with a plain line when this
# machine allows no user and network namespace or no veth pair.
set -u
tests="$1"
command -v unshare >/dev/null || { echo "SKIPPED: unshare is not installed"; exit 77; }
command -v ip >/dev/null || { echo "SKIPPED: the ip tool is not installed"; exit 77; }
unshare -rn true 2>/dev/null || { echo "SKIPPED: this machine allows no user and network namespace"; exit 77; }
exec unshare -rn bash -c '
    ip link set lo up || exit 1
    if ! ip link add qvb0 type veth peer name qvb1 2>/dev/null; then echo "SKIPPED: no veth pair here"; exit 77; fi
    ip addr add 10.77.0.1/24 brd + dev qvb0 && ip link set qvb0 up && ip link set qvb1 up &&
        ip route add default dev qvb0 || exit 1
    QV_BROADCAST_NET=1 QORVU_HOST=headless exec "$0" --gtest_filter=NetModuleTest.ASendWithoutAnAddressIsABroadcast*
' "$tests"
