#!/usr/bin/env bash
# Starts the reference service for a local online game: a certificate made once under
# build/refservice/, the database beside it, HTTPS on 127.0.0.1:${PORT:-8443}, two players
# (citizen IDs "QV-0001" and "QV-0002", password "qorvu-local"), and the match server of user
# matches on UDP 127.0.0.1:${MATCH_PORT:-3595}. The game finds them through its settings (section
# "Configs" of "Software\VarnikOstrel\Qorvu"): ServiceHost "127.0.0.1", HTTPServer the port,
# ServiceCertificate the certificate's path, MatchServer and MatchServerPort. Two games on this
# machine: tools/refservice/local_player.sh 1 and tools/refservice/local_player.sh 2.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${root}/build/refservice"
port="${PORT:-8443}"
match_port="${MATCH_PORT:-3595}"
mkdir -p "$dir"
if [ ! -f "$dir/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 365 \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
    chmod 600 "$dir/key.pem"
fi
# The strategy tables the online mode plays by, made from the game's data by the data builder.
tables="$dir/init_tables.bin"
[ -f "$tables" ] || cmake --build "${root}/build" --target refservice_tables
python3 "$root/tools/refservice/match_server.py" --host 127.0.0.1 --port "$match_port" &
match_pid=$!
trap 'kill "$match_pid" 2>/dev/null || true' EXIT
echo "Reference service on https://127.0.0.1:${port}/ (certificate: $dir/cert.pem)"
echo "Match server on udp://127.0.0.1:${match_port}/"
python3 "$root/tools/refservice/refservice.py" --cert "$dir/cert.pem" --key "$dir/key.pem" \
    --db "$dir/service.db" --port "$port" --init-tables "$tables" --add-user QV-0001 qorvu-local --add-user QV-0002 qorvu-local
