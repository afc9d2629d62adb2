#!/usr/bin/env python3
"""A scripted RDAP server for the tests, on loopback only.

fakerdapd.py CERT KEY UNTRUSTED_CERT UNTRUSTED_KEY PROXY_LOG

Serves HTTPS on 443 with CERT (trusted inside the test's namespace) and on 8443 with
UNTRUSTED_CERT, plain HTTP on 80, and an HTTP CONNECT proxy on 3128 that writes each tunnel's
target to PROXY_LOG. The first path segment chooses the behaviour; the rest is RDAP's
domain/NAME. Prints "ready" once every port listens.
"""
import http.server
import json
import select
import socket
import ssl
import sys
import threading
import time


def rdap_domain(name, handler):
    # The request's own headers come back as remarks, so that a test can check them.
    return {
        "objectClassName": "domain",
        "ldhName": name,
        "remarks": [{"description": [handler.headers.get("User-Agent", ""),
                                     handler.headers.get("Accept", "")]}],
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
        parts = self.path.split("/")
        kind, name = parts[1], parts[-1]
        if kind == "rdap":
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
            self.stream([b'{"ldhName": ', b'"' + name.encode() + b'"}'], pause=5)
        elif kind == "huge":
            self.stream([b" " * 65536] * 32 + [b"{}"])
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


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def https_server(port, cert, key):
    server = Server(("127.0.0.1", port), Rdap)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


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
    servers = [https_server(443, cert, key), https_server(8443, untrusted_cert, untrusted_key),
               Server(("127.0.0.1", 80), Rdap), Server(("127.0.0.1", 3128), Proxy)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
