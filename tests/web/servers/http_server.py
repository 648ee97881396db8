#!/usr/bin/env python3
"""A web server for the tests serving the files of one folder, over HTTPS with a throwaway CA (made in
the certificates folder) when --tls is given. A few paths behave as broken or hostile servers do:

  /hang           accepts the request and never answers (so does every path below /hang/)
  /endless        answers 200 without a length and sends data until the client gives up
  /redirect?to=X  answers 302 to X

The headers of the last request are written to last_request.json in the folder. GET requests are
recorded, before they are answered, one JSON line each in get_requests.jsonl: path (with its query as
sent) and headers.

POST requests are recorded, before they are answered, one JSON line each in requests.jsonl: method,
path, headers and the body (its bytes as Latin-1 text). Their answers come from replies.json, a list
the tests write: the first entry whose "when" text (optional) occurs in the body is used and removed
(kept with "keep": true). An entry has "status" (200), "body" (text) or "size" (that many bytes of
"x"), "delay" (seconds before the answer), "hang" (never answers) or "drop" (closes the connection
without a word). Without a matching entry the answer is 200 with an empty body.
Prints "READY <port>" when it accepts connections; runs until killed."""
import argparse
import functools
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse

from certificates import make_certificates
from parent_watch import exit_with_parent


RECORD_LOCK = threading.Lock()


def take_reply(folder, body):
    with RECORD_LOCK:
        path = os.path.join(folder, "replies.json")
        try:
            with open(path) as source:
                replies = json.load(source)
        except (OSError, ValueError):
            return {}
        for index, reply in enumerate(replies):
            if reply.get("when", "") in body:
                if not reply.get("keep"):
                    del replies[index]
                    with open(path + ".tmp", "w") as target:
                        json.dump(replies, target)
                    os.replace(path + ".tmp", path)
                return reply
        return {}


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1")
        record = {"method": "POST", "path": self.path, "body": body,
                  "headers": {k.lower(): v for k, v in self.headers.items()}}
        with RECORD_LOCK:
            with open(os.path.join(self.directory, "requests.jsonl"), "a") as log:
                log.write(json.dumps(record) + "\n")
        reply = take_reply(self.directory, body)
        if reply.get("hang"):
            threading.Event().wait()
        time.sleep(reply.get("delay", 0))
        if reply.get("drop"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        content = (b"x" * reply["size"]) if "size" in reply else reply.get("body", "").encode("latin-1")
        self.send_response(reply.get("status", 200))
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)

    def do_GET(self):
        with open(os.path.join(self.directory, "last_request.json"), "w") as record:
            json.dump({"path": self.path, "headers": {k.lower(): v for k, v in self.headers.items()}}, record)
        with RECORD_LOCK:
            with open(os.path.join(self.directory, "get_requests.jsonl"), "a") as log:
                log.write(json.dumps({"path": self.path,
                                      "headers": {k.lower(): v for k, v in self.headers.items()}}) + "\n")
        path = urllib.parse.urlsplit(self.path)
        if path.path == "/hang" or path.path.startswith("/hang/"):
            threading.Event().wait()
        elif path.path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            chunk = b"1|2|3|" * 10000
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
        elif path.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", urllib.parse.parse_qs(path.query)["to"][0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            # The version page's address carries a query; the file is named after the path alone.
            self.path = path.path
            super().do_GET()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up early (size limits, time-outs) are what the tests are about


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--certificates", required=True)
    parser.add_argument("--tls", action="store_true")
    options = parser.parse_args()
    exit_with_parent()

    server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=options.folder))
    if options.tls:
        cert, key = make_certificates(options.certificates)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
