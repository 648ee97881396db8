#!/usr/bin/env python3
"""An FTP server for the tests serving one folder to one user, who starts in a login folder below the
served folder's top ("/home/pilot" unless --login-folder says otherwise), as on many real servers, so
that a client that mixes up the two is caught. With --read-only the user may list and fetch but not
create or store anything. With --tls it offers explicit TLS (AUTH TLS) with a throwaway
certificate; with --tls-required it refuses to work without it.

Prints "READY <port>" when it accepts connections; runs until killed."""
import argparse
import logging
import os
import sys

from certificates import make_certificates
from parent_watch import exit_with_parent
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class LoginFolderFS(AbstractedFS):
    """The user sees the whole served folder as "/" but starts in the login folder."""
    login_folder = "/"

    def __init__(self, root, cmd_channel):
        super().__init__(root, cmd_channel)
        self.cwd = self.login_folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--user", default="pilot")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--login-folder", default="home/pilot",
                        help="where the user starts, below the served folder; made when missing")
    parser.add_argument("--read-only", action="store_true")
    parser.add_argument("--certificates", required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--tls-required", action="store_true")
    parser.add_argument("--rate-limit", type=int, default=0,
                        help="bytes per second the server sends and takes, so that a transfer can be cut off")
    options = parser.parse_args()
    exit_with_parent()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, options.password, options.folder,
                        perm="elr" if options.read_only else "elradfmw")
    handler = FTPHandler
    if options.tls or options.tls_required:
        handler = TLS_FTPHandler
        handler.certfile, handler.keyfile = make_certificates(options.certificates)
        handler.tls_control_required = handler.tls_data_required = options.tls_required
    login = options.login_folder.strip("/")
    os.makedirs(os.path.join(options.folder, login), exist_ok=True)
    LoginFolderFS.login_folder = "/" + login
    handler.abstracted_fs = LoginFolderFS
    handler.authorizer = authorizer
    handler.passive_ports = None
    if options.rate_limit > 0:
        ThrottledDTPHandler.read_limit = options.rate_limit
        ThrottledDTPHandler.write_limit = options.rate_limit
        handler.dtp_handler = ThrottledDTPHandler
    server = FTPServer(("127.0.0.1", 0), handler)
    print("READY %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
