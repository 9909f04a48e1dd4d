#!/usr/bin/env python3
"""Measures the scan against standard tools doing the same reading, searching and hashing.

Every round runs each contender once, interleaved, on a warm cache (a warm-up round comes first
and is not counted); the result of a comparison is the median of its per-round ratios, which
keeps a noisy machine from deciding the outcome. Run through bench/run.sh.
"""

import argparse
import glob
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Another build (an older one, to compare before and after) can be named in the environment.
CORVANTO = os.environ.get("CORVANTO_PROGRAM",
                          os.path.join(ROOT, "build", "release", "src", "cli", "corvanto"))
STAGES = os.environ.get("CORVANTO_STAGES",
                        os.path.join(ROOT, "build", "release", "bench", "corvanto_bench_stages"))

YAML_PATTERNS = [r"\bnotify\.telegram\b", r"\bplatform\s*:\s*telegram\b",
                 r"""integration_entities\s*\(\s*['"]hacs['"]\s*\)"""]
# Folders the YAML scan never enters (hidden ones are skipped by rg itself).
YAML_SKIPS = ["!{www,custom_components,deps,node_modules,venv,tts}/", "!*backup*/", "!*_old*/",
              "!*.disabled*/", "!_mojibake_*/"]
ELEMENT_PATTERN = r"""customElements\.define\s*\(\s*['"]([a-z][a-z0-9-]{1,80})['"]"""
LOG_TEXTS = ["action notify.telegram not found", 'the name "vacuum-card" has already been used',
             "all selected cloud device status requests failed"]
LOG_TAIL = 12 * 1024 * 1024


def run(cmd, stdin=None):
    """Wall time of one process, output discarded."""
    start = time.perf_counter()
    subprocess.run(cmd, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def rg_yaml(config, threads=None):
    cmd = ["rg", "--no-ignore", "--glob-case-insensitive", "-n", "-i", "-g", "*.{yaml,yml}"]
    for skip in YAML_SKIPS:
        cmd += ["-g", skip]
    for pattern in YAML_PATTERNS:
        cmd += ["-e", pattern]
    if threads:
        cmd += ["-j", str(threads)]
    return cmd + [config]


def scripts_of(config):
    with open(config.rstrip("/") + ".scripts", encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def hash_and_search(scripts):
    return (run(["sha256sum"] + scripts) +
            run(["rg", "-c", "-i", "-e", ELEMENT_PATTERN] + scripts))


def log_tail_search(config):
    start = time.perf_counter()
    tail = subprocess.Popen(["tail", "-c", str(LOG_TAIL), os.path.join(config, "home-assistant.log")],
                            stdout=subprocess.PIPE)
    cmd = ["rg", "-F", "-i", "-c"]
    for text in LOG_TEXTS:
        cmd += ["-e", text]
    subprocess.run(cmd, stdin=tail.stdout, stdout=subprocess.DEVNULL)
    tail.stdout.close()
    tail.wait()
    return time.perf_counter() - start


def composite(config, scripts):
    """The standard tools doing the scan's reading, searching and hashing, one after another."""
    storage = sorted(glob.glob(os.path.join(config, ".storage", "*")))
    manifests = sorted(glob.glob(os.path.join(config, "custom_components", "*", "manifest.json")))
    return (run(["find", config]) +
            run(["cat"] + storage + manifests) +
            run(rg_yaml(config)) +
            hash_and_search(scripts) +
            log_tail_search(config))


def python_json_load(path):
    code = ("import json,sys,time\n"
            "t=time.perf_counter()\n"
            "with open(sys.argv[1],encoding='utf-8') as f: json.load(f)\n"
            "print(time.perf_counter()-t)\n")
    out = subprocess.run([sys.executable, "-c", code, path], capture_output=True, text=True,
                         check=True)
    return float(out.stdout.strip())


def stage_times(config):
    out = subprocess.run([STAGES, config], capture_output=True, text=True, check=True).stdout
    times, details = {}, {}
    for line in out.splitlines():
        name, seconds, detail = (line.split(" ", 2) + [""])[:3]
        times[name] = float(seconds)
        details[name] = detail
    return times, details


def peak_rss_and_faults(args):
    """Peak resident memory (KiB) and page faults of one run of the program."""
    out = subprocess.run(["/usr/bin/time", "-v", CORVANTO] + args,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", out.stderr).group(1))
    faults = int(re.search(r"Minor \(reclaiming a frame\) page faults: (\d+)", out.stderr).group(1))
    return rss, faults


def backup_of(config):
    """The plain backup bench/run.sh wrote beside the folder, when there is one."""
    path = config.rstrip("/") + ".tar"
    return path if os.path.exists(path) else None


def tar_pipeline(backup):
    """What reading the backup costs standard tools: the configuration archive decompressed and
    listed."""
    return run(["bash", "-c", 'tar -xOf "$0" homeassistant.tar.gz | gzip -dc | tar -t', backup])


def measure_backup(backup, rounds):
    scan_cmd = [CORVANTO, "scan", "--backup", backup]
    ours, tools = [], []
    for r in range(rounds + 1):
        a, b = run(scan_cmd), tar_pipeline(backup)
        if r > 0:
            ours.append(a)
            tools.append(b)
    q = statistics.median([x / y for x, y in zip(ours, tools)])
    rss, faults = peak_rss_and_faults(["scan", "--backup", backup])
    mib = rss / 2**10
    print("  %-38s %10.1f %10.1f %8.2f %11s %6s %s" % (
        "backup scan / tar | gzip -dc | tar -t", statistics.median(ours) * 1000,
        statistics.median(tools) * 1000, q, "%.2f-%.2f" % (min(x / y for x, y in zip(ours, tools)),
                                                           max(x / y for x, y in zip(ours, tools))),
        "<=1.0", "ok" if q <= 1.0 else "MISSED"))
    print("  backup scan peak memory %.1f MiB, %d page faults (%d MiB backup) goal <= 64 MiB %s" % (
        mib, faults, os.path.getsize(backup) // 2**20, "ok" if mib <= 64 else "MISSED"))
    return q <= 1.0 and mib <= 64


def measure(config, rounds):
    scripts = scripts_of(config)
    registry = os.path.join(config, ".storage", "core.entity_registry")
    scan_cmd = [CORVANTO, "scan", "--config", config]
    rows = {k: [] for k in ["scan", "composite", "yaml", "rg_j1", "scripts", "sha_rg",
                            "registry", "json_load"]}
    details = {}
    for r in range(rounds + 1):  # round 0 warms the cache and is dropped
        sample = {
            "scan": run(scan_cmd),
            "composite": composite(config, scripts),
        }
        times, details = stage_times(config)
        sample.update(yaml=times["yaml_references"], scripts=times["script_inspection"],
                      registry=times["registry_parse"])
        sample["rg_j1"] = run(rg_yaml(config, threads=1))
        sample["sha_rg"] = hash_and_search(scripts)
        sample["json_load"] = python_json_load(registry)
        if r > 0:
            for k, v in sample.items():
                rows[k].append(v)

    def ratios(a, b):
        return [x / y for x, y in zip(rows[a], rows[b])]

    def ratio(a, b):
        return statistics.median(ratios(a, b))

    def ms(k):
        return statistics.median(rows[k]) * 1000

    storage = glob.glob(os.path.join(config, ".storage", "*"))
    largest = max(os.path.getsize(p) for p in storage)
    rss_kib, faults = peak_rss_and_faults(["scan", "--config", config])
    rss = rss_kib * 1024
    # The full scan's tighter goal is for large folders, where the scan's own work dominates; on a
    # small one the process's start is most of it.
    large = largest >= 8 * 2**20
    # (comparison, ours, tool, ratio, goal text, met)
    results = []
    for name, ours, tool, goal, strict in [
            ("full scan / composite of tools", "scan", "composite", 0.45 if large else 1.0, False),
            ("YAML stage / rg -j1", "yaml", "rg_j1", 2.0, False),
            ("script inspection / sha256sum + rg", "scripts", "sha_rg", 1.2, False),
            ("registry parse / Python json.load", "registry", "json_load", 1.0, True)]:
        q = ratio(ours, tool)
        spread = "%.2f-%.2f" % (min(ratios(ours, tool)), max(ratios(ours, tool)))
        results.append((name, ms(ours), ms(tool), q, spread,
                        ("<" if strict else "<=") + "%g" % goal, q < goal if strict else q <= goal))
    print("\n== %s (%d rounds, medians) ==" % (config, rounds))
    for name, detail in details.items():
        print("  stage %-18s %s" % (name, detail))
    print("  %-38s %10s %10s %8s %11s %6s" % ("comparison", "ours ms", "tool ms", "ratio",
                                              "min-max", "goal"))
    ok = True
    for name, ours, tool, q, spread, goal, met in results:
        ok &= met
        print("  %-38s %10.1f %10.1f %8.2f %11s %6s %s" % (name, ours, tool, q, spread, goal,
                                                             "ok" if met else "MISSED"))
    mem_ratio = rss / largest
    if large:
        ok &= mem_ratio < 6
        verdict = "goal < 6 " + ("ok" if mem_ratio < 6 else "MISSED")
    else:
        verdict = "(the process's own size dominates; the goal is for large folders)"
    print("  peak memory %.1f MiB = %.2f x largest storage file (%.1f MiB) %s" % (
        rss / 2**20, mem_ratio, largest / 2**20, verdict))
    print("  page faults of one scan: %d" % faults)
    backup = backup_of(config)
    if backup:
        ok &= measure_backup(backup, rounds)
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("configs", nargs="*", default=[os.path.join(ROOT, "bench", "data", "small"),
                                                   os.path.join(ROOT, "bench", "data", "large")])
    args = ap.parse_args()
    ok = True
    for config in args.configs:
        ok &= measure(config, args.rounds)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
