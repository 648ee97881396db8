#!/usr/bin/env python3
"""A mail server for the tests: STARTTLS with a throwaway CA made at start, login, and every message it
accepts parsed with the standard mail parser and stored as JSON in the folder, one file per message.

Prints "READY <port>" when it accepts connections; runs until killed."""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import signal
import socket
import ssl
import logging
import sys

from certificates import make_certificates
from parent_watch import exit_with_parent

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def parsed(envelope):
    message = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
    body = message.get_body(preferencelist=("plain",))
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "from": str(message["From"]),
        "to": str(message["To"]),
        "subject": str(message["Subject"]),
        "header_names": [name.lower() for name in message.keys()],
        "body": body.get_content() if body is not None else "",
        "attachments": [
            {"filename": part.get_filename(), "content": base64.b64encode(part.get_payload(decode=True)).decode()}
            for part in message.iter_attachments()
        ],
    }


class StoringHandler:
    def __init__(self, folder, close_on_data):
        self.folder = folder
        self.close_on_data = close_on_data
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if self.close_on_data:
            server.transport.close()
            return "421 closing"
        self.count += 1
        with open(os.path.join(self.folder, "message%d.json" % self.count), "w") as out:
            json.dump(parsed(envelope), out)
        return "250 Message accepted"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False)
    return check


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--certificates", required=True)
    parser.add_argument("--user", default="pilot")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--close-on-data", action="store_true")
    options = parser.parse_args()
    exit_with_parent()
    # Quiet: the library warns about a field it deprecated itself, and the tests provoke failed
    # handshakes on purpose; what the client saw is what the tests check.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    cert, key = make_certificates(options.certificates)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    controller = Controller(StoringHandler(options.folder, options.close_on_data), hostname="127.0.0.1",
                            port=free_port(), tls_context=context, require_starttls=True,
                            authenticator=authenticator(options.user, options.password), auth_require_tls=True,
                            ready_timeout=20)
    controller.start()
    print("READY %d" % controller.port, flush=True)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    controller.stop()


if __name__ == "__main__":
    sys.exit(main())
