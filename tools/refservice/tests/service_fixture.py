"""Starts the reference service on a loopback port for a test and talks to it as the game does: the
presence session header, the three log-in phases, then game calls. Standard library only."""

import http.client
import os
import sqlite3
import ssl
import subprocess
import sys
import tempfile
import time
import xmlrpc.client

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "..", "refservice.py")
CITIZEN_ID, PASSWORD = "QV-TEST-1", "pw-test"


class RunningService:
    def __init__(self, extra=()):
        self.dir = tempfile.TemporaryDirectory(prefix="qvref")
        d = self.dir.name
        self.cert, key = os.path.join(d, "cert.pem"), os.path.join(d, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                        self.cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        port_file = os.path.join(d, "port")
        self.stderr = open(os.path.join(d, "stderr.txt"), "w+")
        self.process = subprocess.Popen([sys.executable, SERVICE, "--cert", self.cert, "--key", key, "--db",
                                         os.path.join(d, "service.db"), "--port-file", port_file,
                                         "--add-user", CITIZEN_ID, PASSWORD] + list(extra), stderr=self.stderr)
        for _ in range(200):
            if os.path.exists(port_file):
                break
            if self.process.poll() is not None:
                raise RuntimeError("the service ended at start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())
        self.context = ssl.create_default_context(cafile=self.cert)

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.stderr.close()
        self.dir.cleanup()

    def user_names(self):
        with sqlite3.connect(os.path.join(self.dir.name, "service.db")) as db:
            return [r[0] for r in db.execute("SELECT name FROM users ORDER BY id")]

    def errors(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()

    def post(self, path, body, headers=None, length=None, source=None, timeout=20):
        """Raw POST: (HTTP status, body bytes). A dropped connection raises. source: the loopback address
        to call from."""
        c = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.context, timeout=timeout,
                                        source_address=(source, 0) if source else None)
        try:
            c.putrequest("POST", path)
            c.putheader("Content-Type", "text/xml")
            c.putheader("Content-Length", str(len(body)) if length is None else length)
            for k, v in (headers or {}).items():
                c.putheader(k, v)
            c.endheaders()
            c.send(body)
            r = c.getresponse()
            return r.status, r.read()
        finally:
            c.close()


class WideInt:
    """An <int> past what Python's encoder writes (it refuses anything beyond 32 bits): written by hand."""

    PLACEHOLDER = 1234567891

    def __init__(self, value):
        self.value = value

    def __repr__(self):
        return "WideInt(%d)" % self.value


def encode_call(method, params):
    wide = []

    def swap(v):
        if isinstance(v, WideInt):
            wide.append(v.value)
            return WideInt.PLACEHOLDER
        if isinstance(v, dict):
            return {k: swap(x) for k, x in v.items()}
        if isinstance(v, (list, tuple)):
            return [swap(x) for x in v]
        return v

    text = xmlrpc.client.dumps(tuple(swap(p) for p in params), method, encoding="utf-8", allow_none=True)
    for value in wide:
        text = text.replace("<int>%d</int>" % WideInt.PLACEHOLDER, "<int>%d</int>" % value, 1)
    return text.encode("utf-8")


class Session:
    """One logged-in user."""

    def __init__(self, service, citizen_id=CITIZEN_ID, password=PASSWORD, source=None, log_in=True):
        self.service = service
        self.source = source
        self.token = ""
        self.token = self.call("rl-register", "rl-register", ())["sid"]
        if log_in:
            self.call("rl-rpc", "qorvu.negotiation", ({},))
            self.call("rl-rpc", "qorvu.authentication", ({"id": citizen_id, "pw": password},))
            self.call("rl-rpc", "qorvu.login", ({"ac": citizen_id},))

    def raw(self, path, method, params):
        """The parsed answer, or the xmlrpc.client.Fault it carried (returned, not raised)."""
        body = encode_call(method, params)
        status, data = self.service.post("/" + path, body, {"X-Rl-Session": self.token}, source=self.source)
        if status != 200:
            raise RuntimeError("%s: HTTP %d" % (method, status))
        try:
            return xmlrpc.client.loads(data, use_builtin_types=True)[0][0]
        except xmlrpc.client.Fault as fault:
            return fault

    def call(self, path, method, params):
        answer = self.raw(path, method, params)
        if isinstance(answer, xmlrpc.client.Fault):
            raise RuntimeError("%s: fault %d %s" % (method, answer.faultCode, answer.faultString))
        return answer
