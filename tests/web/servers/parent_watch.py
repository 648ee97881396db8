"""Ends the server when the test that started it is gone, even when that test crashed before it could
stop the server: the test holds the other end of our standard input, which closes with it."""
import os
import sys
import threading


def exit_with_parent():
    def watch():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        finally:
            os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
