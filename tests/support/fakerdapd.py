#!/usr/bin/env python3
"""A scripted RDAP server for the tests, on loopback only.

fakerdapd.py CERT KEY UNTRUSTED_CERT UNTRUSTED_KEY PROXY_LOG

Serves HTTPS on 127.0.0.1:443 with CERT (trusted inside the test's namespace) and on
127.0.0.1:8443 and 127.0.0.2:443 with UNTRUSTED_CERT, plain HTTP on 80, and an HTTP CONNECT
proxy on 3128 that writes each tunnel's target to PROXY_LOG. The first path segment chooses the
behaviour; the rest is RDAP's domain/NAME. A registry's own path, rdap/domain/NAME, is steered by
the first label of NAME where that label names a behaviour (missing.google answers 404), and
registered.NAME gets a registry's full answer: a program asks only the URL its bootstrap gives.
Prints "ready" once every port listens, then a line for each connection taken ("connection
ADDRESS:PORT") and each request ("request ADDRESS:PORT PATH User-Agent: AGENT").
"""
import http.server
import json
import select
import socket
import ssl
import sys
import threading
import time

log_lock = threading.Lock()


def log(line):
    with log_lock:
        print(line, flush=True)


def rdap_domain(name, handler):
    # The request's own headers come back as remarks, so that a test can check them.
    return {
        "objectClassName": "domain",
        "ldhName": name,
        "remarks": [{"description": [handler.headers.get("User-Agent", ""),
                                     handler.headers.get("Accept", "")]}],
    }


def registry_domain(name):
    # Shaped as generic-domain registries answer (RFC 9083 and ICANN's response profile), with
    # text that is not ASCII and a redacted contact, so that a test sees every kind of line the
    # program makes of one.
    return {
        "objectClassName": "domain",
        "handle": "2C1F5A0B7-GOOGLE",
        "ldhName": name,
        "status": ["client transfer prohibited", "active"],
        "events": [
            {"eventAction": "registration", "eventDate": "2019-05-08T16:21:07Z"},
            {"eventAction": "expiration", "eventDate": "2027-05-08T16:21:07Z"},
            {"eventAction": "last changed", "eventDate": "2026-01-12T09:30:00Z"},
        ],
        "entities": [{
            "objectClassName": "entity",
            "roles": ["registrar"],
            "publicIds": [{"type": "IANA Registrar ID", "identifier": "1234"}],
            "vcardArray": ["vcard", [["version", {}, "text", "4.0"],
                                     ["fn", {}, "text", "Регистратор Пример"]]],
            "entities": [{
                "objectClassName": "entity",
                "roles": ["abuse"],
                "vcardArray": ["vcard", [["version", {}, "text", "4.0"],
                                         ["email", {}, "text", "abuse@registrar.test"]]],
            }],
        }, {
            "objectClassName": "entity",
            "roles": ["registrant"],
            "vcardArray": ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", ""],
                                     ["adr", {"cc": "RU"}, "text",
                                      ["", "", "", "", "Москва", "", ""]]]],
        }],
        "redacted": [{"name": {"type": "Registrant Name"}, "method": "emptyValue"}],
        "nameservers": [{"objectClassName": "nameserver", "ldhName": "ns1.registrar.test"},
                        {"objectClassName": "nameserver", "ldhName": "ns2.registrar.test"}],
        "secureDNS": {"delegationSigned": False},
        "notices": [{"title": "Terms of Service",
                     "description": ["Queries are limited per network."]}],
    }


class Rdap(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_json(self, status, body, headers=()):
        data = json.dumps(body, ensure_ascii=False).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/rdap+json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def stream(self, pieces, pause=0.0, length=None):
        self.send_response(200)
        self.send_header("Content-Type", "application/rdap+json")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        for piece in pieces:
            self.wfile.write(piece)
            self.wfile.flush()
            time.sleep(pause)

    def do_GET(self):
        host, port = self.server.server_address[:2]
        log(f"request {host}:{port} {self.path} User-Agent: {self.headers.get('User-Agent', '')}")
        parts = self.path.split("/")
        kind, name = parts[1], parts[-1]
        if kind == "rdap" and parts[2:3] == ["domain"] and name.split(".")[0] in behaviours:
            kind = name.split(".")[0]
        if kind == "registered":
            self.send_json(200, registry_domain(name))
        elif kind == "rdap":
            self.send_json(200, rdap_domain(name, self))
        elif kind == "missing":
            self.send_json(404, {"errorCode": 404, "title": "Not Found"})
        elif kind == "limited":
            self.send_json(429, {"errorCode": 429}, [("Retry-After", "120")])
        elif kind == "refused":
            self.send_json(403, {"errorCode": 403, "title": "Forbidden",
                                 "description": ["Not from your network."]})
        elif kind == "hop":
            self.redirect("https://rdap.test/rdap/domain/" + name)
        elif kind == "to-http":
            self.redirect("http://rdap.test/rdap/domain/" + name)
        elif kind == "loop":
            self.redirect(self.path)
        elif kind == "stall":
            # Longer than any client's limit on a silence, the program's 30 s too.
            self.stream([b'{"ldhName": ', b'"' + name.encode() + b'"}'], pause=40)
        elif kind == "huge":
            # Past the program's bound of 16 MiB.
            self.stream([b" " * 65536] * 17 * 16 + [b"{}"])
        elif kind == "huge-declared":
            self.stream([b"{}"], length=2 * 1024 * 1024)
        elif kind == "html":
            data = b"<html><body>Whois lookup</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(data)
        else:
            self.send_json(400, {"errorCode": 400, "title": "Unknown test path"})


# What a request may steer by the first label of its domain name.
behaviours = {"registered", "missing", "limited", "refused", "hop", "to-http", "loop", "stall",
              "huge", "huge-declared", "html"}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # Every connection is told, also one whose TLS handshake then fails: a test sees whether a
    # client came at all.
    def get_request(self):
        connection, peer = self.socket.accept()
        host, port = self.server_address[:2]
        log(f"connection {host}:{port}")
        return self.secure(connection), peer

    def secure(self, connection):
        return connection


class HttpsServer(Server):
    def __init__(self, address, cert, key):
        super().__init__(address, Rdap)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)

    def secure(self, connection):
        return self.context.wrap_socket(connection, server_side=True)


def pipe(one, other):
    sockets = [one, other]
    while True:
        readable, _, _ = select.select(sockets, [], [], 30)
        if not readable:
            return
        for source in readable:
            data = source.recv(65536)
            if not data:
                return
            (other if source is one else one).sendall(data)


class Proxy(http.server.BaseHTTPRequestHandler):
    log_path = ""

    def log_message(self, *args):
        pass

    def do_CONNECT(self):
        with open(self.log_path, "a") as log:
            log.write(self.path + "\n")
        host, port = self.path.rsplit(":", 1)
        upstream = socket.create_connection((host, int(port)))
        self.send_response(200)
        self.end_headers()
        pipe(self.connection, upstream)
        upstream.close()
        self.close_connection = True


def main():
    cert, key, untrusted_cert, untrusted_key, proxy_log = sys.argv[1:6]
    Proxy.log_path = proxy_log
    servers = [HttpsServer(("127.0.0.1", 443), cert, key),
               HttpsServer(("127.0.0.1", 8443), untrusted_cert, untrusted_key),
               HttpsServer(("127.0.0.2", 443), untrusted_cert, untrusted_key),
               Server(("127.0.0.1", 80), Rdap), Server(("127.0.0.1", 3128), Proxy)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
