#!/usr/bin/env bash
# Two clients, each behind a NAT of its own, meet through the match server outside and connect
# by hole punching. Usage: nat_match_test.sh <online_tests binary> <source folder>
# Exits 77 (skipped) with a plain line when this machine does not allow network namespaces or NAT.
set -u
tests="$1"
src="$2"
tag="qv$$"
ns=("${tag}s" "${tag}n1" "${tag}n2" "${tag}c1" "${tag}c2")

skip() {
    echo "SKIPPED: $1"
    exit 77
}

cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    for n in "${ns[@]}"; do ip netns del "$n" 2>/dev/null; done
    rm -rf "${work:-}"
}
trap cleanup EXIT

command -v ip >/dev/null || skip "the ip tool is not installed"
command -v nft >/dev/null || skip "nft is not installed, so no NAT can be built"
# Without the rights to name namespaces here, the test runs again inside a user namespace of its
# own with a mount namespace, where the namespaces' names live on a private tmpfs.
if [ -z "${QV_NAT_IN_USERNS:-}" ] && ! ip netns add "${tag}probe" 2>/dev/null; then
    if command -v unshare >/dev/null && unshare -rm true 2>/dev/null; then
        trap - EXIT
        exec unshare -rm env QV_NAT_IN_USERNS=1 bash -c 'mkdir -p /run/netns && mount -t tmpfs none /run/netns &&
            exec bash "$0" "$@"' "$0" "$@"
    fi
    skip "this machine does not allow network namespaces"
fi
ip netns del "${tag}probe" 2>/dev/null
ip netns add "${ns[0]}" 2>/dev/null || skip "this machine does not allow network namespaces"
for n in "${ns[@]:1}"; do ip netns add "$n" || skip "this machine does not allow network namespaces"; done
ip netns exec "${ns[1]}" nft add table ip nat 2>/dev/null || skip "this machine does not allow NAT rules in a namespace"

run() { ip netns exec "$1" "${@:2}"; }
link() { # ns1 if1 addr1 ns2 if2 addr2
    ip link add "$2" netns "$1" type veth peer name "$5" netns "$4" || exit 1
    run "$1" ip addr add "$3" dev "$2"
    run "$4" ip addr add "$6" dev "$5"
    run "$1" ip link set "$2" up
    run "$4" ip link set "$5" up
}

for n in "${ns[@]}"; do run "$n" ip link set lo up; done
# The outside: the server's namespace routes between the two NATs' public sides.
link "${ns[0]}" s1 10.99.1.1/24 "${ns[1]}" pub 10.99.1.2/24
link "${ns[0]}" s2 10.99.2.1/24 "${ns[2]}" pub 10.99.2.2/24
link "${ns[1]}" lan 192.168.1.1/24 "${ns[3]}" eth 192.168.1.2/24
link "${ns[2]}" lan 192.168.2.1/24 "${ns[4]}" eth 192.168.2.2/24
run "${ns[0]}" sysctl -qw net.ipv4.ip_forward=1
for i in 1 2; do
    run "${ns[$i]}" sysctl -qw net.ipv4.ip_forward=1
    run "${ns[$i]}" ip route add default via "10.99.$i.1"
    run "${ns[$((i + 2))]}" ip route add default via "192.168.$i.1"
    run "${ns[$i]}" nft add table ip nat 2>/dev/null
    run "${ns[$i]}" nft add chain ip nat post '{ type nat hook postrouting priority 100 ; }'
    run "${ns[$i]}" nft add rule ip nat post oifname pub masquerade
    # As a home router: unsolicited packets from outside are dropped, never answered.
    run "${ns[$i]}" nft add table inet filter
    run "${ns[$i]}" nft add chain inet filter input '{ type filter hook input priority 0 ; }'
    run "${ns[$i]}" nft add rule inet filter input iifname pub ct state new drop
done

work="$(mktemp -d)"
ip netns exec "${ns[0]}" python3 "$src/tools/refservice/match_server.py" --host 10.99.1.1 \
    --port-file "$work/port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the match server did not start"; exit 1; }
port="$(cat "$work/port")"
keys="$(openssl rand -hex 24)" # handed to both sides outside any datagram

QV_P2P_SIDE="host:10.99.1.1:$port:$keys" QORVU_HOST=headless \
    ip netns exec "${ns[3]}" "$tests" --gtest_filter=P2PMatch.Side >"$work/host.log" 2>&1 &
host_pid=$!
QV_P2P_SIDE="guest:10.99.1.1:$port:$keys" QORVU_HOST=headless \
    ip netns exec "${ns[4]}" "$tests" --gtest_filter=P2PMatch.Side >"$work/guest.log" 2>&1
guest_rc=$?
wait "$host_pid"
host_rc=$?
if [ "$host_rc" -ne 0 ] || [ "$guest_rc" -ne 0 ]; then
    echo "host side:"; cat "$work/host.log"
    echo "guest side:"; cat "$work/guest.log"
    exit 1
fi
# Both went through their NATs: the server saw the NATs' public addresses, never the clients'.
echo "both sides connected through their NATs"
