#!/usr/bin/env bash
# Starts the reference service for a local online game: a certificate made once under
# build/refservice/, the database beside it, HTTPS on 127.0.0.1:${PORT:-8443}, one player
# (citizen ID "QV-0001", password "qorvu-local"). The game finds it through its settings
# (section "Configs" of "Software\VarnikOstrel\Qorvu"): ServiceHost "127.0.0.1", HTTPServer the
# port, ServiceCertificate the certificate's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${root}/build/refservice"
port="${PORT:-8443}"
mkdir -p "$dir"
if [ ! -f "$dir/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 365 \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
    chmod 600 "$dir/key.pem"
fi
echo "Reference service on https://127.0.0.1:${port}/ (certificate: $dir/cert.pem)"
exec python3 "$root/tools/refservice/refservice.py" --cert "$dir/cert.pem" --key "$dir/key.pem" \
    --db "$dir/service.db" --port "$port" --add-user QV-0001 qorvu-local
