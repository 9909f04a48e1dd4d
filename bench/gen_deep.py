#!/usr/bin/env python3
"""Generates a configuration folder holding one chain of nested folders, each with two files.

The chain is made folder by folder through descriptors, so it may go deeper than any path the
system accepts: the scan's walk must stay linear in the entries however deep the tree, and say
its coverage is partial where paths run out.

Usage: gen_deep.py DIR [--levels N]      (default 10,000 levels: 30,000 entries)
"""

import argparse
import os


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--levels", type=int, default=10000)
    args = ap.parse_args()
    os.makedirs(os.path.join(args.dir, ".storage"))
    with open(os.path.join(args.dir, "configuration.yaml"), "w") as f:
        f.write("homeassistant:\n")
    fd = os.open(args.dir, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(args.levels):
        for name in ("a.txt", "b.txt"):
            os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600, dir_fd=fd))
        os.mkdir("d", dir_fd=fd)
        nxt = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = nxt
    os.close(fd)


if __name__ == "__main__":
    main()
