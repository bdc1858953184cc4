#!/usr/bin/env python3
"""Writes docs/balance.md from simulated battles: every sample level against the reference
layouts of content/balance, and the local server's seeded PVP layouts against a mid-game and an
empty stock. Run after a build:  python3 scripts/balance_table.py [--sim PATH] [--out FILE]
(the `balance_table` build target runs it). Exits 1 when a battle could not be played."""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYOUTS = os.path.join(ROOT, "content", "balance")
PVE = ["none", "small", "good", "upgraded"]
SEEDS = ["seed-1", "seed-2", "seed-3"]
STOCKS = ["stock-mid", "stock-empty"]


def levels():
    """Level -> list of (monster id, count) by wave, from the wave table."""
    out = {}
    for row in ET.parse(os.path.join(ROOT, "content", "tables", "wave.xml")).getroot():
        if row.tag != "WaveReference":
            continue
        out.setdefault(int(row.get("custom")), []).append(
            (int(row.get("wave")), int(row.get("monster_id")), int(row.get("monster_count"))))
    return {k: [(m, c) for _, m, c in sorted(v)] for k, v in sorted(out.items())}


def monster_names():
    root = ET.parse(os.path.join(ROOT, "content", "tables", "pve_monster.xml")).getroot()
    return {int(r.get("id")): r.get("english_name") for r in root if r.tag == "PVEMonsterReference"}


def run(sim, args):
    p = subprocess.run([sim, *args, "--json"], capture_output=True, text=True)
    if p.returncode not in (0, 2):
        raise RuntimeError(" ".join(args) + ": " + (p.stderr.strip() or "exit %d" % p.returncode))
    return json.loads(p.stdout.strip().splitlines()[-1])


def cell(r):
    if r["result"] == "victory" and r["mode"] == "pve":
        return "win %d★ (%d/%d)" % (r["stars"], r["hp_left"], r["hp_full"])
    if r["result"] == "victory":
        return "win (%.0f s)" % r["seconds"]
    return "%s (%d/%d)" % ("loss" if r["result"] == "defeat" else r["result"], r["hp_left"], r["hp_full"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", default=os.path.join(ROOT, "build", "dev", "tools", "battlesim", "battlesim"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "balance.md"))
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()
    waves, names = levels(), monster_names()
    jobs = {}
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for lv in waves:
            for lay in PVE:
                jobs[("pve", lv, lay)] = pool.submit(run, a.sim, ["pve", str(lv), os.path.join(LAYOUTS, lay + ".txt")])
        for seed in SEEDS:
            for stock in STOCKS:
                jobs[("pvp", seed, stock)] = pool.submit(
                    run, a.sim, ["pvp", os.path.join(LAYOUTS, seed + ".txt"), os.path.join(LAYOUTS, stock + ".txt")])
        try:
            res = {k: f.result() for k, f in jobs.items()}
        except RuntimeError as e:
            print("balance_table: " + str(e), file=sys.stderr)
            return 1
    wall = time.monotonic() - started
    lines = [
        "# Sample balance",
        "",
        "Written by `scripts/balance_table.py` from battles played by `tools/battlesim` on the",
        "sample tables and the reference layouts of content/balance (see its README); do not edit",
        "by hand. Each cell: the result, the stars of a win, the main base's hit points left/full.",
        "",
        "| level | waves | monsters | none | small | good | upgraded | what wins |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for lv, ws in waves.items():
        mons = ", ".join("%d %s" % (c, names.get(m, str(m))) for m, c in ws)
        row = [res[("pve", lv, lay)] for lay in PVE]
        wins = [lay for lay, r in zip(PVE, row) if r["result"] == "victory"]
        three = [lay for lay, r in zip(PVE, row) if r["result"] == "victory" and r["stars"] == 3]
        what = ("%s (3★: %s)" % (wins[0], three[0]) if three and three[0] != wins[0] else wins[0]) if wins else "none of these"
        lines.append("| %d | %d | %s | %s | %s |" % (lv, len(ws), mons, " | ".join(cell(r) for r in row), what))
    lines += ["", "PVP raids on the local server's seeded layouts (`--seed-accounts`):", "",
              "| layout | " + " | ".join(STOCKS) + " |", "|---|" + "---|" * len(STOCKS)]
    for seed in SEEDS:
        lines.append("| %s | %s |" % (seed, " | ".join(cell(res[("pvp", seed, s)]) for s in STOCKS)))
    lines.append("")
    with open(a.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print("balance_table: %d battles in %.1f s -> %s" % (len(res), wall, a.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
