#!/usr/bin/python3
"""Sends a share the SMB2 requests a Windows PC sends for the file calls the Windows build made.

Usage: share_replay.py RELAY_LOG ROOT PORT SHARE

Under Wine the Windows build's file calls reach the share through Wine and a Linux client, which
add requests of their own (Wine examines every entry of every listing). What a Windows PC sends is
closer to one request per call, and that is what this replays: RELAY_LOG is the build's calls as
Wine's relay trace shows them (WINEDEBUG=+relay, the lines of the program's own calls), ROOT the
Windows path the scan was given, and every call on a path below ROOT is sent to SHARE on
127.0.0.1:PORT the way the Windows redirector asks it, without caching anything and without
compounding (a PC sends an attribute query's three requests in one round trip):

    CreateFileW                      CREATE
    GetFileAttributesW               CREATE, QUERY_INFO, CLOSE
    GetFileInformationByHandle       QUERY_INFO (file), QUERY_INFO (volume)
    GetFileInformationByHandleEx     QUERY_INFO, or QUERY_DIRECTORY for the listing classes
    NtQueryInformationFile           QUERY_INFO
    ReadFile                         READ
    CloseHandle                      CLOSE

Needs Debian's python3-impacket. Prints one line: the calls replayed, the requests sent (the
forwarder in front of the share counts them too, with the connection's own) and the opens the
share answered otherwise than the traced scan saw them answered (0 when the share serves the
traced folder as it is).
"""

import re
import sys

from impacket import smb3
from impacket.smbconnection import SMBConnection, SessionError

# The calls of the program itself: the relay trace shows each with its return address in the
# program's image (mingw's 64-bit default base), which sets them apart from the calls between DLLs.
CALL = re.compile(r"^(\w+):Call (KERNEL32|ntdll)\.(\w+)\((.*)\) ret=(14[0-9a-f]{7})$")
RET = re.compile(r"^(\w+):Ret\s+(KERNEL32|ntdll)\.(\w+)\(\) retval=([0-9a-f]+) ret=(14[0-9a-f]{7})$")
FILE_CALLS = {"CreateFileW", "GetFileAttributesW", "GetFileInformationByHandle",
              "GetFileInformationByHandleEx", "NtQueryInformationFile", "ReadFile", "CloseHandle"}

GENERIC_READ = 0x80000000
FILE_GENERIC_READ = 0x120089  # what the I/O manager maps GENERIC_READ to for a file
FILE_READ_ATTRIBUTES = 0x80
SYNCHRONIZE = 0x100000
SHARE_ALL = 7
INVALID_HANDLES = (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF)
FILE_OPEN = 1
INFO_FILE, INFO_FILESYSTEM = 1, 2
FILE_ALL_INFORMATION = 18
FILE_FS_VOLUME_INFORMATION = 1
FILE_NETWORK_OPEN_INFORMATION = 34
FILE_ID_BOTH_DIRECTORY_INFORMATION = 37
# GetFileInformationByHandleEx classes and the file information class each asks.
BY_HANDLE_CLASSES = {0: 4, 1: 5, 9: 35}  # basic, standard, attribute tag
LIST_CLASSES = {0xA: False, 0xB: True}  # FileIdBothDirectory(Restart)Info: restart or not


def unescape(text):
    """A string argument as the relay trace prints it (L"..."), back to its characters."""
    if not text.startswith('L"') or not text.endswith('"'):
        sys.exit("share_replay: a path the trace shortened or did not print: " + text[:80])
    body, out, i = text[2:-1], [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = body[i + 1]
        if nxt in '\\"':
            out.append(nxt)
            i += 2
        elif nxt in "nrt":
            out.append({"n": "\n", "r": "\r", "t": "\t"}[nxt])
            i += 2
        else:  # \XXXX: a character outside printable ASCII, in hexadecimal
            out.append(chr(int(body[i + 1:i + 5], 16)))
            i += 5
    return "".join(out)


def path_argument(arg):
    """The path a string argument names: the trace prints its address, a space, then the text."""
    return unescape(arg.split(" ", 1)[1] if " " in arg else arg)


def split_args(text):
    """The top-level arguments of a call: a string argument may hold commas."""
    args, cur, quoted, i = [], "", False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\":
            cur += text[i:i + 2]
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        if c == "," and not quoted:
            args.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    args.append(cur)
    return args


def calls(lines):
    """(name, args, returned) for each file call of the program, in order."""
    pending = {}  # thread -> (name, args) waiting for its return
    for line in lines:
        line = line.rstrip("\n")
        m = CALL.match(line)
        if m and m.group(3) in FILE_CALLS:
            pending[m.group(1)] = (m.group(3), split_args(m.group(4)))
            continue
        m = RET.match(line)
        if m and m.group(3) in FILE_CALLS and m.group(1) in pending:
            name, args = pending.pop(m.group(1))
            yield name, args, int(m.group(4), 16)


def below(path, root):
    """The share path of a Windows path under ROOT, or None for a path elsewhere."""
    for prefix in ("\\\\?\\", ""):
        if path.lower().startswith((prefix + root).lower()):
            rest = path[len(prefix + root):]
            if rest == "" or rest.startswith("\\"):
                return rest.lstrip("\\")
    return None


class Replay:
    def __init__(self, port, share):
        self.conn = SMBConnection("127.0.0.1", "127.0.0.1", sess_port=port)
        self.conn.login("guest", "")
        self.smb = self.conn.getSMBServer()
        self.tree = self.conn.connectTree(share)
        self.handles = {}  # the program's handle -> [SMB file id, read offset]
        self.replayed = 0
        self.requests = 0
        self.differing = 0

    def ask(self, fn, *args, **kwargs):
        """One request; a failure is the server's answer, counted like any other."""
        self.requests += 1
        try:
            return fn(*args, **kwargs)
        except (SessionError, smb3.SessionError):
            return None

    def create(self, path, access):
        return self.ask(self.smb.create, self.tree, path, access, SHARE_ALL, 0, FILE_OPEN, 0)

    def run(self, name, args, returned, root):
        if name == "CreateFileW":
            path = below(path_argument(args[0]), root)
            if path is None:
                return
            access = int(args[1], 16)
            if access & GENERIC_READ:
                access = (access & ~GENERIC_READ) | FILE_GENERIC_READ
            fid = self.create(path, access)
            if (fid is None) != (returned in INVALID_HANDLES):
                self.differing += 1  # the share answered otherwise than the traced scan saw
            if fid is not None and returned not in INVALID_HANDLES:
                self.handles[returned] = [fid, 0]
        elif name == "GetFileAttributesW":
            path = below(path_argument(args[0]), root)
            if path is None:
                return
            fid = self.create(path, FILE_READ_ATTRIBUTES | SYNCHRONIZE)
            if fid is not None:
                self.ask(self.smb.queryInfo, self.tree, fid, infoType=INFO_FILE,
                         fileInfoClass=FILE_NETWORK_OPEN_INFORMATION)
                self.ask(self.smb.close, self.tree, fid)
        elif name == "CloseHandle":
            handle = self.handles.pop(int(args[0], 16), None)
            if handle is None:
                return  # not a handle on the share: a thread's, an event's, a failed open's
            self.ask(self.smb.close, self.tree, handle[0])
        else:
            handle = self.handles.get(int(args[0], 16))
            if handle is None:
                return
            self.by_handle(name, args, handle)
        self.replayed += 1

    def by_handle(self, name, args, handle):
        fid = handle[0]
        if name == "GetFileInformationByHandle":
            self.ask(self.smb.queryInfo, self.tree, fid, infoType=INFO_FILE,
                     fileInfoClass=FILE_ALL_INFORMATION)
            self.ask(self.smb.queryInfo, self.tree, fid, infoType=INFO_FILESYSTEM,
                     fileInfoClass=FILE_FS_VOLUME_INFORMATION)
        elif name == "GetFileInformationByHandleEx":
            cls, size = int(args[1], 16), int(args[3], 16)
            if cls in LIST_CLASSES:
                self.ask(self.smb.queryDirectory, self.tree, fid, "*",
                         informationClass=FILE_ID_BOTH_DIRECTORY_INFORMATION,
                         maxBufferSize=size, enumRestart=LIST_CLASSES[cls])
            else:
                self.ask(self.smb.queryInfo, self.tree, fid, infoType=INFO_FILE,
                         fileInfoClass=BY_HANDLE_CLASSES.get(cls, 5))
        elif name == "NtQueryInformationFile":
            self.ask(self.smb.queryInfo, self.tree, fid, infoType=INFO_FILE,
                     fileInfoClass=int(args[4], 16) & 0xFF)
        elif name == "ReadFile":
            data = self.ask(self.smb.read, self.tree, fid, handle[1], int(args[2], 16))
            handle[1] += len(data or b"")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    relay, root, port, share = sys.argv[1], sys.argv[2].rstrip("\\"), int(sys.argv[3]), sys.argv[4]
    replay = Replay(port, share)
    with open(relay, encoding="utf-8", errors="replace") as f:
        for name, args, returned in calls(f):
            replay.run(name, args, returned, root)
    if replay.replayed == 0:
        sys.exit("share_replay: the trace holds no file call below " + root)
    print("calls=%d requests=%d opens_answered_otherwise=%d" % (
        replay.replayed, replay.requests, replay.differing))


if __name__ == "__main__":
    main()
