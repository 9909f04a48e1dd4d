#!/usr/bin/env python3
"""Generates a deterministic Home Assistant configuration folder for the benchmarks.

Usage: gen_config.py OUT_DIR [--scale large|small]

The same scale always gives the same bytes. Besides the folder, OUT_DIR.scripts lists (one per
line) the script file of every dashboard resource that the scan inspects, for the comparison with
standard tools.
"""

import argparse
import json
import os
import random
import shutil
import string

SCALES = {
    # entities, config entries, store repositories, integrations, card folders,
    # YAML files, decoy YAML files, log bytes, resources
    "large": dict(entities=20000, entries=1000, repos=2000, integrations=60, cards=150,
                  yaml=1200, decoys=300, log=40 * 1024 * 1024, resources=200,
                  script_bytes=80 * 1000 * 1000),
    "small": dict(entities=800, entries=60, repos=120, integrations=8, cards=12,
                  yaml=60, decoys=20, log=2 * 1024 * 1024, resources=16,
                  script_bytes=3 * 1000 * 1000),
}

DOMAINS = ["sensor", "binary_sensor", "light", "switch", "climate", "cover", "media_player",
           "update", "button", "number", "select", "device_tracker", "automation", "script"]
PLATFORMS = ["mqtt", "zha", "hue", "esphome", "shelly", "tasmota", "hacs", "met", "sun",
             "mobile_app", "template", "unifi", "sonos", "cast", "tuya", "xiaomi_miot"]
AREAS = ["cocina", "salon", "dormitorio", "bano", "jardin", "garaje", "oficina", "terraza",
         "pasillo", "piscina", "trastero", "entrada"]
WORDS = ["temperature", "humidity", "power", "energy", "battery", "motion", "door", "window",
         "lamp", "plug", "valve", "pump", "heater", "fan", "blind", "speaker", "camera", "lock"]
CROCKFORD = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"


def ulid(rng):
    return "01J" + "".join(rng.choice(CROCKFORD) for _ in range(23))


def hex32(rng):
    return "%032x" % rng.getrandbits(128)


def stamp(rng):
    return "2025-%02d-%02dT%02d:%02d:%02d.%06d+00:00" % (
        rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59),
        rng.randint(0, 59), rng.randint(0, 999999))


def storage(key, data, version=1, minor=1):
    return {"version": version, "minor_version": minor, "key": key, "data": data}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8", "newline": "\n"})) as f:
        f.write(data)


def write_json(path, value):
    write(path, json.dumps(value, indent=2, ensure_ascii=False) + "\n")


def entity_registry(rng, n, entry_ids):
    entities = []
    for i in range(n):
        domain = rng.choice(DOMAINS)
        word = rng.choice(WORDS)
        area = rng.choice(AREAS)
        platform = rng.choice(PLATFORMS)
        unique = rng.choice([hex32(rng), "%s_%s_%d" % (platform, word, i), rng.randint(1, 10**9)])
        entities.append({
            "aliases": [],
            "area_id": rng.choice([None, area]),
            "categories": {},
            "capabilities": rng.choice([None, {"state_class": "measurement"}]),
            "config_entry_id": rng.choice(entry_ids),
            "config_subentry_id": None,
            "created_at": stamp(rng),
            "device_class": None,
            "device_id": hex32(rng),
            "disabled_by": rng.choice([None] * 8 + ["user", "integration"]),
            "entity_category": rng.choice([None, None, "diagnostic", "config"]),
            "entity_id": "%s.%s_%s_%d" % (domain, area, word, i),
            "hidden_by": None,
            "icon": None,
            "id": hex32(rng),
            "has_entity_name": True,
            "labels": [],
            "modified_at": stamp(rng),
            "name": None,
            "options": rng.choice([{}, {"conversation": {"should_expose": False}}]),
            "original_device_class": rng.choice([None, word]),
            "original_icon": None,
            "original_name": "%s %s" % (area.capitalize(), word),
            "platform": platform,
            "suggested_object_id": None,
            "supported_features": rng.randint(0, 64),
            "translation_key": rng.choice([None, word]),
            "unique_id": unique,
            "previous_unique_id": None,
            "unit_of_measurement": rng.choice([None, "°C", "%", "W", "kWh"]),
        })
    deleted = [{"config_entry_id": None, "entity_id": "sensor.old_%d" % i, "id": hex32(rng),
                "orphaned_timestamp": None, "platform": "mqtt", "unique_id": hex32(rng)}
               for i in range(n // 50)]
    return storage("core.entity_registry", {"entities": entities, "deleted_entities": deleted},
                   minor=18)


def config_entries(rng, n, integrations):
    entries = []
    domains = integrations + PLATFORMS
    for i in range(n):
        entries.append({
            "created_at": stamp(rng),
            "data": {"host": "192.168.1.%d" % rng.randint(2, 250), "port": rng.randint(80, 9000)},
            "disabled_by": rng.choice([None] * 9 + ["user"]),
            "discovery_keys": {},
            "domain": domains[i % len(domains)] if i < len(domains) else rng.choice(domains),
            "entry_id": ulid(rng),
            "minor_version": 1,
            "modified_at": stamp(rng),
            "options": {},
            "pref_disable_new_entities": False,
            "pref_disable_polling": False,
            "source": rng.choice(["user", "zeroconf", "import", "dhcp"]),
            "subentries": [],
            "title": "%s %d" % (rng.choice(WORDS).capitalize(), i),
            "unique_id": rng.choice([None, hex32(rng)]),
            "version": 1,
        })
    return storage("core.config_entries", {"entries": entries}, minor=5)


def store_repositories(rng, n, cards, integrations):
    repos = {}
    installed = [("plugin", c) for c in cards] + [("integration", i) for i in integrations]
    for i in range(n):
        repo_id = str(100000000 + i * 3571)
        if i < len(installed):
            category, name = installed[i]
        else:
            category = rng.choice(["integration", "plugin", "theme", "template", "python_script",
                                   "appdaemon"])
            name = "%s-%s-%d" % (rng.choice(WORDS), category, i)
        entry = {
            "authors": ["@%s" % rng.choice(WORDS)],
            "category": category,
            "description": "A %s for %s things." % (category, rng.choice(WORDS)),
            "domain": name.replace("-", "_") if category == "integration" else None,
            "downloads": rng.randint(0, 50000),
            "etag_repository": 'W/"%s"' % hex32(rng),
            "full_name": "%s/%s" % (rng.choice(WORDS) + str(i % 97), name),
            "last_updated": stamp(rng),
            "id": repo_id,
            "stargazers_count": rng.randint(0, 5000),
            "topics": [rng.choice(WORDS) for _ in range(rng.randint(0, 6))],
            "last_fetched": 1760000000.0 + i,
            "last_version": "v%d.%d.%d" % (rng.randint(0, 5), rng.randint(0, 20), rng.randint(0, 9)),
            "manifest_name": name,
            "open_issues": rng.randint(0, 300),
            "archived": rng.random() < 0.03,
        }
        if i < len(installed):
            entry["installed"] = True
            entry["version_installed"] = entry["last_version"]
        repos[repo_id] = entry
    return storage("hacs.repositories", repos, version="6")


JS_TOKENS = ["const", "let", "var", "function", "return", "this", "new", "class", "extends",
             "if", "else", "for", "while", "=>", "=", "==", "===", "!==", "&&", "||", "?", ":",
             "(", ")", "{", "}", "[", "]", ";", ",", ".", "+", "-", "*", "/", "<", ">",
             "render", "html", "css", "hass", "states", "config", "entity", "attributes",
             "_updateCard", "shadowRoot", "querySelector", "addEventListener", "LitElement",
             "customElements.get", "window", "document", "Promise", "async", "await",
             "'ha-card'", '"mdi:vacuum"', "'--primary-color'", "0", "1", "255", "1e3"]


def js_pool(rng, size):
    out = []
    total = 0
    while total < size:
        tok = rng.choice(JS_TOKENS)
        if rng.random() < 0.25:
            tok = "".join(rng.choice(string.ascii_letters) for _ in range(rng.randint(1, 8)))
        out.append(tok)
        total += len(tok) + 1
        if rng.random() < 0.01:
            out.append("\n")
    return " ".join(out).encode()


def js_bundle(rng, pool, size, element_names):
    parts = []
    total = 0
    while total < size:
        start = rng.randrange(0, len(pool) - 4096)
        chunk = pool[start:start + rng.randint(1024, 4096)]
        parts.append(chunk)
        total += len(chunk)
    body = b"".join(parts)[:size]
    defines = b"".join(b'customElements.define("%s", C%d);' % (n.encode(), i)
                       for i, n in enumerate(element_names))
    middle = len(body) // 2
    return body[:middle] + defines + body[middle:]


YAML_LINES = [
    "- id: '{n}'\n  alias: {area} {word} {n}\n  description: ''\n",
    "  triggers:\n    - trigger: state\n      entity_id: binary_sensor.{area}_{word}_{n}\n      to: 'on'\n",
    "  conditions:\n    - condition: time\n      after: '07:00:00'\n      before: '23:00:00'\n",
    "  actions:\n    - action: light.turn_on\n      target:\n        entity_id: light.{area}_lamp_{n}\n      data:\n        brightness_pct: 80\n",
    "    - delay:\n        minutes: 5\n    - action: telegram_bot.send_message\n      data:\n        message: '{word} en {area}'\n",
    "  mode: single\n",
    "sensor:\n  - platform: template\n    sensors:\n      {area}_{word}_{n}:\n        value_template: \"{{{{ states('sensor.{area}_{word}') | float(0) }}}}\"\n",
    "input_boolean:\n  {area}_{word}_{n}:\n    name: {word} {area}\n    icon: mdi:toggle-switch\n",
]
YAML_HITS = [
    "    - action: notify.telegram\n      data:\n        message: 'aviso {n}'\n",
    "notify:\n  - platform: telegram\n    name: telegram_{n}\n    chat_id: !secret chat_{n}\n",
    "    value_template: \"{{{{ integration_entities('hacs') | count }}}}\"\n",
    "    - service: notify.telegram\n      data:\n        title: '{word}'\n",
]


def yaml_text(rng, size, hit_every):
    out = []
    total = 0
    n = 0
    while total < size:
        n += 1
        area, word = rng.choice(AREAS), rng.choice(WORDS)
        tmpl = rng.choice(YAML_HITS) if hit_every and n % hit_every == 0 else rng.choice(YAML_LINES)
        if rng.random() < 0.05:
            out.append("# {} {}\n".format(area, word))
        s = tmpl.format(n=n, area=area, word=word)
        out.append(s)
        total += len(s)
    return "".join(out)


LOG_LINES = [
    "{t} INFO (MainThread) [homeassistant.components.{d}] Updating {d} entity {d}.{a}_{w}\n",
    "{t} WARNING (MainThread) [homeassistant.helpers.template] Template variable warning: '{w}' is undefined when rendering '{{{{ states.{d}.{a} }}}}'\n",
    "{t} ERROR (MainThread) [custom_components.{p}] Error fetching {w} data: Timeout on 192.168.1.{n}\n",
    "{t} DEBUG (SyncWorker_3) [homeassistant.components.mqtt.client] Received message on zigbee2mqtt/{a}_{w}: {{\"state\":\"ON\",\"linkquality\":{n}}}\n",
    "{t} INFO (MainThread) [homeassistant.components.automation.{a}_{w}] {a} {w}: Running automation actions\n",
]
LOG_SIGNALS = [
    "{t} ERROR (MainThread) [homeassistant.components.automation.aviso] Error while executing automation automation.aviso: Action notify.telegram not found\n",
    "{t} ERROR (MainThread) [frontend.js.modern.202610080] http://192.168.1.10:8123/hacsfiles/vacuum-card/vacuum-card.js:1:1021 Uncaught NotSupportedError: Failed to execute 'define' on 'CustomElementRegistry': the name \"vacuum-card\" has already been used with this registry\n",
    "{t} WARNING (MainThread) [custom_components.airzone_cloud] All selected cloud device status requests failed\n",
]


def log_text(rng, size):
    out = []
    total = 0
    i = 0
    while total < size:
        i += 1
        t = "2026-11-%02d %02d:%02d:%02d.%03d" % (1 + (i // 100000) % 28, (i // 3600) % 24,
                                                  (i // 60) % 60, i % 60, i % 1000)
        tmpl = rng.choice(LOG_SIGNALS) if i % 2000 == 0 else rng.choice(LOG_LINES)
        s = tmpl.format(t=t, d=rng.choice(DOMAINS), a=rng.choice(AREAS), w=rng.choice(WORDS),
                        p=rng.choice(PLATFORMS), n=rng.randint(2, 250))
        out.append(s)
        total += len(s)
    return "".join(out)[:size]


def generate(out, scale):
    p = SCALES[scale]
    rng = random.Random("corvanto-bench-" + scale)
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    j = lambda *parts: os.path.join(out, *parts)

    write(j(".HA_VERSION"), "2026.10.3\n")
    write_json(j(".storage", "core.uuid"), storage("core.uuid", {"uuid": hex32(rng)}))

    integrations = ["%s_%s" % (rng.choice(WORDS), i) for i in range(p["integrations"])]
    for i, name in enumerate(integrations):
        folder = name if i % 15 else name + ".disabled"
        write_json(j("custom_components", folder, "manifest.json"), {
            "domain": name, "name": name.replace("_", " ").title(), "codeowners": ["@dev"],
            "config_flow": True, "documentation": "https://example.org/" + name,
            "iot_class": "local_polling", "requirements": ["lib%s==1.0" % name],
            "version": "1.%d.0" % i})
        write(j("custom_components", folder, "__init__.py"), "DOMAIN = %r\n" % name)
        for mod in ["sensor", "switch", "config_flow", "const"]:
            write(j("custom_components", folder, mod + ".py"), "# %s\n" % mod * 40)
        write(j("custom_components", folder, "__pycache__", "sensor.cpython-313.pyc"), b"\0" * 512)
        write(j("custom_components", folder, "services.yaml"),
              "refresh:\n  name: Refresh\n  description: notify.telegram decoy\n")
        write(j("custom_components", folder, "translations", "es.json"), '{"title": "x"}\n')

    entry_ids = []
    entries = config_entries(rng, p["entries"], integrations)
    entry_ids = [e["entry_id"] for e in entries["data"]["entries"]]
    write_json(j(".storage", "core.config_entries"), entries)
    write_json(j(".storage", "core.entity_registry"), entity_registry(rng, p["entities"], entry_ids))

    cards = ["%s-card-%d" % (rng.choice(WORDS), i) for i in range(p["cards"])]
    write_json(j(".storage", "hacs.repositories"),
               store_repositories(rng, p["repos"], cards, integrations))
    write_json(j(".storage", "hacs.data"), storage("hacs.data", {"archived_repositories": [],
                                                                  "renamed_repositories": {}},
                                                   version="6"))
    issues = [{"created": stamp(rng), "dismissed_version": None, "domain": "hacs",
               "is_persistent": False, "issue_id": "removed_%d" % (100000000 + k * 3571)}
              for k in range(p["repos"] - 5, p["repos"])]
    issues += [{"created": stamp(rng), "dismissed_version": None, "domain": "homeassistant",
                "is_persistent": True, "issue_id": "deprecated_yaml_%s" % w, "severity": "warning",
                "issue_domain": w} for w in WORDS[:6]]
    write_json(j(".storage", "repairs.issue_registry"),
               storage("repairs.issue_registry", {"issues": issues}))

    # Card folders: one main bundle each, 0 to 19 more scripts, a few compressed copies.
    pool = js_pool(rng, 1 << 20)
    referenced = []  # (via, path)
    sizes = []
    n_big = max(1, p["resources"] // 14)
    big_total = 0
    for k in range(n_big):
        s = rng.randint(1_000_000, 3_000_000)
        sizes.append(s)
        big_total += s
    rest = p["resources"] - n_big
    avg_rest = max(20_000, (p["script_bytes"] - big_total) // max(1, rest))
    sizes += [max(5_000, int(rng.gauss(avg_rest, avg_rest / 3))) for _ in range(rest)]
    rng.shuffle(sizes)
    extra_files = {}
    for i, card in enumerate(cards):
        n_more = rng.randint(0, 19)
        extra_files[card] = ["chunk-%s-%d.js" % (hex32(rng)[:8], m) for m in range(n_more)]
        for name in extra_files[card]:
            write(j("www", "community", card, name), js_bundle(rng, pool, 2048, []))
        if i % 10 == 0:
            write(j("www", "community", card, card + ".js.gz"), bytes(rng.getrandbits(8) for _ in range(256)))
    for i in range(p["resources"]):
        card = cards[i % len(cards)]
        if i < len(cards):
            path = "%s/%s.js" % (card, card)
            names = [card, card + "-editor"]
        else:
            path = "%s/%s-extra-%d.js" % (card, card, i)
            names = [card + "-row-%d" % i]
        if card == cards[0] and i == 0:
            names.append("vacuum-card")
        if i % 40 != 39:  # a few resources whose file is missing
            write(j("www", "community", path), js_bundle(rng, pool, sizes[i], names))
        via = "/local/community/" if i % 5 == 4 else "/hacsfiles/"
        referenced.append((via, path))
    write(j("www", "images", "plano.svg"), "<svg/>\n")
    write(j("www", "mis-tarjetas", "reloj-card.js"),
          js_bundle(rng, pool, 40_000, ["reloj-card"]))

    items = []
    for k, (via, path) in enumerate(referenced):
        query = "?hacstag=%d" % (100000000 + k) if via == "/hacsfiles/" else "?v=%d" % k
        items.append({"id": hex32(rng), "type": "module", "url": via + path + query})
    items.append({"id": hex32(rng), "type": "module", "url": "/local/mis-tarjetas/reloj-card.js?v=3"})
    write_json(j(".storage", "lovelace_resources"), storage("lovelace_resources", {"items": items}))

    def dashboard(key, n_views):
        views = []
        for v in range(n_views):
            cards_here = []
            for c in range(12):
                card = rng.choice(cards)
                cards_here.append({"type": "custom:" + card, "entity": "sensor.%s_%s_%d" % (
                    rng.choice(AREAS), rng.choice(WORDS), c),
                    "cards": [{"type": "entities", "entities": ["light.%s" % rng.choice(AREAS)]}]})
            views.append({"title": rng.choice(AREAS), "path": "v%d" % v,
                          "sections": [{"type": "grid", "cards": cards_here}]})
        return storage(key, {"config": {"views": views}})
    write_json(j(".storage", "lovelace"), dashboard("lovelace", 6))
    for d in range(4):
        write_json(j(".storage", "lovelace.panel_%d" % d), dashboard("lovelace.panel_%d" % d, 3))
    write_json(j(".storage", "lovelace_dashboards"), storage("lovelace_dashboards", {"items": []}))

    # YAML: the usual top-level files, packages, blueprints and device folders, plus decoys in
    # folders the scan never enters.
    write(j("configuration.yaml"),
          "homeassistant:\n  packages: !include_dir_named packages\n"
          "default_config:\nautomation: !include automations.yaml\nscript: !include scripts.yaml\n"
          "scene: !include scenes.yaml\nfrontend:\n  themes: !include_dir_merge_named themes\n"
          "lovelace:\n  resources:\n    - url: /hacsfiles/%s/%s.js\n      type: module\n"
          "notify:\n  - platform: telegram\n    name: familia\n    chat_id: !secret chat\n"
          % (cards[0], cards[0]))
    write(j("automations.yaml"), yaml_text(rng, 400_000, 97))
    write(j("scripts.yaml"), yaml_text(rng, 120_000, 131))
    write(j("scenes.yaml"), yaml_text(rng, 30_000, 0))
    write(j("secrets.yaml"), "chat: 123456\n")
    n_yaml = p["yaml"] - 5
    for k in range(n_yaml):
        kind = k % 4
        area = AREAS[k % len(AREAS)]
        if kind == 0:
            rel = os.path.join("packages", area, "paquete_%04d.yaml" % k)
        elif kind == 1:
            rel = os.path.join("blueprints", "automation", rng.choice(WORDS), "bp_%04d.yaml" % k)
        elif kind == 2:
            rel = os.path.join("esphome", area, "dispositivo_%04d.yml" % k)
        else:
            rel = os.path.join("packages", area, "sub", "deep", "extra_%04d.YAML" % k)
        size = rng.choice([2_000, 4_000, 8_000, 16_000]) if k % 50 else 200_000
        write(j(rel), yaml_text(rng, size, 211 if k % 7 == 0 else 0))
    write(j("themes", "pinar", "pinar.yaml"), "pinar:\n  primary-color: '#2e7d32'\n")
    decoy_dirs = ["deps", "tts", "node_modules/pkg", "venv/lib", "backups/2025-06-01",
                  "config_old", "automations.disabled", ".cloud", "_mojibake_x", "www/yaml"]
    for k in range(p["decoys"]):
        d = decoy_dirs[k % len(decoy_dirs)]
        write(j(d, "decoy_%04d.yaml" % k), yaml_text(rng, 8_000, 5))

    for k in range(6):
        write(j("python_scripts", "script_%d.py" % k), "# legacy\n")
    write(j("appdaemon", "apps", "app.py"), "# app\n")

    write(j("home-assistant.log"), log_text(rng, p["log"]))

    # The files the scan inspects: one per resource whose file exists, in the scan's multiplicity.
    with open(out.rstrip("/") + ".scripts", "w", encoding="utf-8") as f:
        for via, path in referenced:
            full = j("www", "community", path)
            if os.path.exists(full):
                f.write(full + "\n")
        f.write(j("www", "mis-tarjetas", "reloj-card.js") + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--scale", choices=sorted(SCALES), default="large")
    args = ap.parse_args()
    generate(args.out, args.scale)


if __name__ == "__main__":
    main()
