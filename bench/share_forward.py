#!/usr/bin/env python3
"""A TCP forwarder that adds LAN latency to an SMB connection and counts its requests.

Usage: share_forward.py LISTEN_PORT TARGET_PORT DELAY_US STATS_FILE

Listens on 127.0.0.1:LISTEN_PORT and forwards every connection to 127.0.0.1:TARGET_PORT. Each chunk
read from either side is held DELAY_US microseconds before it is passed on (round trip 2 x DELAY_US),
keeping the order of the chunks. Client-to-server traffic is parsed as SMB2 over TCP (a 4-byte
length before each message; several commands may be chained in one message) so that every command
is counted. The server's replies are parsed too, to count round trips: a message the client sends
while every earlier request has its final reply starts a round trip; one sent while others wait
(pipelined, or several commands chained in one message) shares theirs. STATS_FILE is rewritten
(whole, by rename) whenever the counts change:
    requests=N messages=N round_trips=N chunks=N bytes_up=N bytes_down=N connections=N
    close=N create=N query_info=N read=N ...      (requests by SMB2 command)
With CORVANTO_SHARE_LOG=FILE in the environment, FILE also gets one line per request: the command,
and the path a CREATE opens, the pattern a QUERY_DIRECTORY asks or the class a QUERY_INFO asks.
"""

import os
import queue
import socket
import sys
import threading
import time

CHUNK = 256 * 1024
COMMANDS = {0: "negotiate", 1: "session_setup", 2: "logoff", 3: "tree_connect",
            4: "tree_disconnect", 5: "create", 6: "close", 7: "flush", 8: "read", 9: "write",
            10: "lock", 11: "ioctl", 12: "cancel", 13: "echo", 14: "query_directory",
            15: "change_notify", 16: "query_info", 17: "set_info", 18: "oplock_break"}


class Stats:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.values = dict(requests=0, messages=0, round_trips=0, chunks=0, bytes_up=0,
                           bytes_down=0, connections=0)
        self.commands = {}  # SMB2 command name -> count
        self.version = 0

    def add(self, commands=(), **deltas):
        with self.lock:
            for k, v in deltas.items():
                self.values[k] += v
            for name in commands:
                self.commands[name] = self.commands.get(name, 0) + 1
            self.version += 1

    def writer(self):
        written = -1
        while True:
            with self.lock:
                version = self.version
                text = " ".join("%s=%d" % kv for kv in self.values.items()) + "\n"
                text += " ".join("%s=%d" % kv for kv in sorted(self.commands.items())) + "\n"
            if version != written:
                tmp = self.path + ".tmp"
                with open(tmp, "w") as f:
                    f.write(text)
                os.replace(tmp, self.path)
                written = version
            time.sleep(0.05)


def messages_in(buf, data):
    """Appends data to buf and takes out every whole message (SMB2 over TCP: a 4-byte length first)."""
    buf += data
    out = []
    while len(buf) >= 4:
        length = int.from_bytes(buf[1:4], "big")
        if len(buf) < 4 + length:
            break
        out.append(bytes(buf[4:4 + length]))
        del buf[:4 + length]
    return out


def headers(body):
    """The offsets of the SMB2 headers chained in one message (none for another protocol)."""
    if body[:4] != b"\xfeSMB":
        return []
    offsets, offset = [], 0
    while True:
        offsets.append(offset)
        nxt = int.from_bytes(body[offset + 20:offset + 24], "little")
        if nxt == 0 or offset + nxt + 64 > len(body):
            return offsets
        offset += nxt


def message_id(body, offset):
    return int.from_bytes(body[offset + 24:offset + 32], "little")


STATUS_PENDING = 0x103
FLAG_ASYNC = 0x2


class Waiting:
    """The requests of one connection still without their final reply."""

    def __init__(self):
        self.lock = threading.Lock()
        self.ids = set()

    def sent(self, body):
        """Records a request message; True when it starts a round trip of its own."""
        with self.lock:
            starts = not self.ids
            self.ids.update(message_id(body, o) for o in headers(body))
            return starts

    def answered(self, body):
        with self.lock:
            for o in headers(body):
                status = int.from_bytes(body[o + 8:o + 12], "little")
                flags = int.from_bytes(body[o + 16:o + 20], "little")
                if not (flags & FLAG_ASYNC and status == STATUS_PENDING):  # not an interim reply
                    self.ids.discard(message_id(body, o))


class SmbCounter:
    """Counts SMB2 messages, chained commands and round trips in the client's byte stream."""

    def __init__(self, stats, waiting):
        self.stats = stats
        self.waiting = waiting
        self.buf = bytearray()

    def feed(self, data):
        messages = 0
        round_trips = 0
        commands = []
        for body in messages_in(self.buf, data):
            messages += 1
            round_trips += self.waiting.sent(body)
            commands += self.chained(body)
        if messages:
            self.stats.add(messages=messages, round_trips=round_trips, requests=len(commands),
                           commands=commands)

    @staticmethod
    def chained(body):
        offsets = headers(body)
        if not offsets:
            return ["other"]  # SMB1 negotiate or an encrypted message: one request
        names = []
        for offset in offsets:
            code = int.from_bytes(body[offset + 12:offset + 14], "little")
            names.append(COMMANDS.get(code, "cmd%d" % code))
            if LOG is not None:
                LOG.write(SmbCounter.describe(body, offset, code, names[-1]) + "\n")
        return names

    @staticmethod
    def describe(body, offset, code, name):
        """One log line: the command, with the name a CREATE opens or a listing asks for."""
        fixed = offset + 64
        at, size = None, 0
        if code == 5:  # CREATE: NameOffset, NameLength from the header's start
            at = offset + int.from_bytes(body[fixed + 44:fixed + 46], "little")
            size = int.from_bytes(body[fixed + 46:fixed + 48], "little")
        elif code == 14:  # QUERY_DIRECTORY: FileNameOffset, FileNameLength
            at = offset + int.from_bytes(body[fixed + 24:fixed + 26], "little")
            size = int.from_bytes(body[fixed + 26:fixed + 28], "little")
        elif code == 16:  # QUERY_INFO: the information type and class asked
            return "%s type=%d class=%d" % (name, body[fixed + 2], body[fixed + 3])
        if at is None:
            return name
        return "%s %s" % (name, body[at:at + size].decode("utf-16-le", "replace"))


# CORVANTO_SHARE_LOG names a file that gets one line per request (benchmark analysis only).
LOG = open(os.environ["CORVANTO_SHARE_LOG"], "a", buffering=1) if os.environ.get(
    "CORVANTO_SHARE_LOG") else None


def pump(src, dst, delay, on_chunk):
    """Copies src to dst, each chunk delivered `delay` seconds after it was read."""
    pending = queue.Queue()

    def deliver():
        while True:
            item = pending.get()
            if item is None:
                break
            due, data = item
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            try:
                dst.sendall(data)
            except OSError:
                break
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    sender = threading.Thread(target=deliver, daemon=True)
    sender.start()
    while True:
        try:
            data = src.recv(CHUNK)
        except OSError:
            data = b""
        if not data:
            break
        on_chunk(data)
        pending.put((time.monotonic() + delay, data))
    pending.put(None)
    sender.join()


def serve(client, target_port, delay, stats):
    try:
        server = socket.create_connection(("127.0.0.1", target_port))
    except OSError:
        client.close()
        return
    for s in (client, server):
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    stats.add(connections=1)
    waiting = Waiting()
    counter = SmbCounter(stats, waiting)
    replies = bytearray()

    def up(data):
        stats.add(chunks=1, bytes_up=len(data))
        counter.feed(data)

    def down(data):
        stats.add(bytes_down=len(data))
        for body in messages_in(replies, data):
            waiting.answered(body)

    t = threading.Thread(target=pump, args=(server, client, delay, down), daemon=True)
    t.start()
    pump(client, server, delay, up)
    t.join()
    client.close()
    server.close()


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    listen_port, target_port = int(sys.argv[1]), int(sys.argv[2])
    delay = int(sys.argv[3]) / 1e6
    stats = Stats(sys.argv[4])
    threading.Thread(target=stats.writer, daemon=True).start()
    lsock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    lsock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    lsock.bind(("127.0.0.1", listen_port))
    lsock.listen(16)
    while True:
        client, _ = lsock.accept()
        threading.Thread(target=serve, args=(client, target_port, delay, stats),
                         daemon=True).start()


if __name__ == "__main__":
    main()
