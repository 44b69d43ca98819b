#!/usr/bin/env python3
"""A printer on the loopback address for the print-queue test.

Usage: job-listener.py FOLDER

Listens on a free port of 127.0.0.1 and writes the port number to FOLDER/port once it
accepts connections. Each connection is one job: its bytes go to FOLDER/job-N.part, which
is renamed to FOLDER/job-N (N = 1, 2, ...) when the sender has closed its side, so a file
named job-N always holds a whole job. Runs until it is killed.
"""
import os
import socket
import sys


def publish(folder, name, text):
    """Writes a file whole under its final name, so a reader never sees half of it."""
    partial = os.path.join(folder, name + ".part")
    with open(partial, "w") as out:
        out.write(text)
    os.rename(partial, os.path.join(folder, name))


def main():
    folder = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    publish(folder, "port", str(server.getsockname()[1]))
    number = 0
    while True:
        connection, _ = server.accept()
        number += 1
        partial = os.path.join(folder, "job-%d.part" % number)
        with connection, open(partial, "wb") as out:
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                out.write(chunk)
        os.rename(partial, os.path.join(folder, "job-%d" % number))


if __name__ == "__main__":
    main()
