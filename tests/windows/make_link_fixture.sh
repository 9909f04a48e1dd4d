#!/usr/bin/env bash
# Runs a Windows test program under Wine on a folder holding Linux symbolic links, which Wine
# shows through drive Z: as reparse points, as Windows shows links and junctions (Wine cannot make
# them itself). The folder is made new in the test's working folder; its Windows path is given in
# CORVANTO_LINK_FIXTURE.
# Usage: make_link_fixture.sh TEST_EXE [ARGS...]
set -euo pipefail
fixture="$PWD/link_fixture"
rm -rf "$fixture"
mkdir -p "$fixture/loop/sub" "$fixture/data/config/.storage" "$fixture/outside" \
  "$fixture/disk/www/community/vacuum-card"
printf '' >"$fixture/loop/a.yaml"
printf '' >"$fixture/loop/sub/b.yaml"
ln -s . "$fixture/loop/self"
ln -s .. "$fixture/loop/sub/parent"

config="$fixture/data/config"
printf 'notify:\n  - platform: telegram\n' >"$config/configuration.yaml"
printf 'service: notify.telegram\n' >"$fixture/outside/secret.yaml"
ln -s ../../outside/secret.yaml "$config/linked.yaml"
ln -s ../../disk/www "$config/www"
ln -s . "$config/self"
printf "customElements.define('vacuum-card', V)" \
  >"$fixture/disk/www/community/vacuum-card/vacuum-card.js"
printf '{"data": {"items": [{"id": "1", "type": "module", "url": "/hacsfiles/vacuum-card/vacuum-card.js"}]}}' \
  >"$config/.storage/lovelace_resources"
ln -s data/config "$fixture/config"

CORVANTO_LINK_FIXTURE="Z:$(printf '%s' "$fixture" | tr / '\\')"
export CORVANTO_LINK_FIXTURE
exec wine "$@"
