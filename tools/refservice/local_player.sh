#!/usr/bin/env bash
# One of two games on this machine against the local reference service (run_local.sh): player N
# (1 or 2) gets its own settings, documents and runtime folders under build/refservice/playerN,
# settings that point at the service and the match server, and a UDP port of the system's choice
# (two games cannot share the library's port 3594). Log in as QV-000N, password "qorvu-local",
# choose the online mode and a user match in both games.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
n="${1:?player number 1 or 2}"
build="${BUILD:-$root/build}"
dir="$build/refservice/player$n"
mkdir -p "$dir/config" "$dir/documents" "$dir/runtime"
chmod 700 "$dir/runtime"
hex() { printf '%08x' "$1"; }
cat > "$dir/config/settings.reg" <<REG
QORVU-SETTINGS 1
[Software\\VarnikOstrel\\Qorvu\\Configs]
ServiceHost=sz:127.0.0.1
HTTPServer=dword:$(hex "${PORT:-8443}")
ServiceCertificate=sz:$build/refservice/cert.pem
UseProxy=dword:00000001
MatchServer=sz:127.0.0.1
MatchServerPort=dword:$(hex "${MATCH_PORT:-3595}")
P2PPort=dword:00000000
REG
cd "$build"
exec env QORVU_CONFIG_DIR="$dir/config" QORVU_DOCUMENTS="$dir/documents" XDG_RUNTIME_DIR="$dir/runtime" ./qorvu
