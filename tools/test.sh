#!/usr/bin/env bash
# Builds and runs every test from a fresh machine: installs what is missing, checks the
# formatting first (it costs seconds), then runs the native suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the headless-browser tests included), then the Windows build and
# its suite under Wine, then the scan of the example over an SMB share where the machine allows it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-deps.sh native browser backups
jobs=$(nproc 2>/dev/null || echo 2)

echo "== formatting"
tools/check-format.sh

echo "== native tests (ASan+UBSan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== Windows build and tests under Wine"
tools/setup-deps.sh windows
tools/test-windows.sh

echo "== scan over an SMB share with 1 ms of round trip (root, /dev/fuse and namespaces needed)"
tools/setup-deps.sh share
tools/test-share.sh build/asan
