#!/usr/bin/env python3
"""Turns the outputs of one `bench/run` into its section of bench/RESULTS.md.

  results.py check OUT SCALE
      prints the books cases whose target was missed (one per line, for the
      profiles) and exits 1 when the two sides' rows or checksums differ.
  results.py write OUT MODE SCALE MACHINE SECONDS TARGET COMMITS
      writes the run's section of TARGET (one per mode and scale) and the
      table of targets over every scale's section.

OUT holds books.json (Google Benchmark JSON of bench_books_bench, both
sides), memory_Engine.json and memory_Sqlite.json (each side alone, once,
for its peak resident size), the other programs' text outputs (bench_*.txt)
and, for profiled cases, profile_<case>.txt.
"""
import json
import os
import re
import sys

ANSI = re.compile(r"\x1b\[[0-9;]*m")
# Counters that must be equal on both sides of a case.
CHECKED = ("rows", "checksum", "table_rows", "rows_after_delete")
# Index page cache per open table: pages of 4 KiB, its growth in a transaction included.
TABLE_CACHE_KB = (256 + 64) * 4
# What a table holds in memory while one transaction writes it, each part a
# configured budget: the index page cache above, the record cache of its data
# file (128 KiB) and the in-memory part of the capture of each of its two files
# (data and index, 1 MiB each; the rest spills to a scratch file).
TABLE_WRITE_BUDGET_KB = TABLE_CACHE_KB + 128 + 2 * 1024
BOOKS_TABLES = 5
BULK_SIZES = ("10000", "100000", "1000000")


def load_runs(path):
    """case -> side -> the median run (or the only run) of that case and side."""
    runs = {}
    if not os.path.exists(path):
        return runs
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("aggregate_name") not in (None, "median"):
                continue
            name = b["run_name"].split("/iterations:")[0]
            case, side = name.rsplit("/", 1)
            if b.get("error_occurred"):
                b = {"error": b.get("error_message", "failed")}
            runs.setdefault(case, {})[side] = b
    return runs


def load_books(out):
    return load_runs(os.path.join(out, "books.json"))


def peak_kb(out, side):
    """The side's peak resident size in kB, books built and every read and change case run."""
    runs = load_runs(os.path.join(out, f"memory_{side}.json"))
    return max((sides[side].get("peak_kb", 0) for sides in runs.values()
                if side in sides and "error" not in sides[side]), default=0)


def mismatches(runs):
    bad = []
    for case, sides in runs.items():
        e, s = sides.get("Engine"), sides.get("Sqlite")
        if not e or not s or "error" in e or "error" in s:
            continue
        for counter in CHECKED:
            if (counter in e or counter in s) and e.get(counter) != s.get(counter):
                bad.append(f"{case}: {counter} engine {e.get(counter)} SQLite {s.get(counter)}")
    return bad


def ratio(runs, case):
    sides = runs.get(case, {})
    e, s = sides.get("Engine"), sides.get("Sqlite")
    if not e or not s or "error" in e or "error" in s or not s["real_time"]:
        return None
    return e["real_time"] / s["real_time"]


def program_text(out, name):
    path = os.path.join(out, f"{name}.txt")
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return ANSI.sub("", f.read())


def targets(out, runs):
    """[(target, mark text, value text, met, books case to profile or None)]"""
    rows = []

    def ratio_target(label, case, limit, profile=True):
        value = ratio(runs, case)
        met = value is not None and value <= limit
        rows.append((label, f"<= {limit}", "failed" if value is None else f"{value:.2f}", met,
                     case if profile else None))

    for case in ("ReportJoin", "Filter/IndexedEquality", "Filter/PrefixLike", "Filter/Unindexed",
                 "Filter/IndexedRange", "MasterDetail", "DeleteByKey"):
        ratio_target(case, case, 1.5)
    # The loads are profiled at 100k rows: the same work as at 1M, a tenth of the time.
    profiled_load = "BulkLoad/OneTransaction/100000"
    for size in BULK_SIZES:
        value = ratio(runs, f"BulkLoad/OneTransaction/{size}")
        rows.append((f"BulkLoad one transaction, {int(size):,} rows", "<= 1.2",
                     "failed" if value is None else f"{value:.2f}", value is not None and value <= 1.2,
                     f"BulkLoad/OneTransaction/{size}" if size != "1000000" else profiled_load))
    # Linear: microseconds per row at 1M rows within 1.5x of the best of the smaller loads.
    per_row = {}
    for size in BULK_SIZES:
        e = runs.get(f"BulkLoad/OneTransaction/{size}", {}).get("Engine")
        if e and "error" not in e:
            per_row[size] = e["real_time"] * 1000 / int(size)  # ms -> us per row
    if len(per_row) == 3:
        growth = per_row["1000000"] / min(per_row["10000"], per_row["100000"])
        rows.append(("BulkLoad linear to 1M rows (engine us/row at 1M over the best smaller load)",
                     "<= 1.5", f"{growth:.2f}", growth <= 1.5, profiled_load))
    big = runs.get("BulkLoad/OneTransaction/1000000", {})
    if big.get("Engine") and big.get("Sqlite") and "error" not in big["Engine"] and "error" not in big["Sqlite"]:
        e_kb, s_kb = big["Engine"].get("rss_growth_kb", 0), big["Sqlite"].get("rss_growth_kb", 0)
        bound = 1.5 * s_kb + TABLE_WRITE_BUDGET_KB
        rows.append(("BulkLoad 1M rows: resident growth (MB) within 1.5x SQLite's + the table's cache budgets",
                     f"<= {bound / 1024:.1f}", f"{e_kb / 1024:.1f}", e_kb <= bound, profiled_load))
    ratio_target("PointLookup inside a read transaction", "PointLookup/InTransaction", 1.5)
    ratio_target("ReaderWithWriter", "ReaderWithWriter", 2.0)
    ratio_target("Trial balance (GROUP BY over journal lines)", "TrialBalance", 1.0)
    m = re.search(r"conformance engine/SQLite time = ([\d.]+)", program_text(out, "bench_conformance_bench"))
    value = float(m.group(1)) if m else None
    rows.append(("SQL conformance corpus's queries", "<= 3", f"{value:.2f}" if value else "failed",
                 value is not None and value <= 3, "conformance" if value is not None else None))
    m = re.search(r"ratio=([\d.]+)", program_text(out, "bench_posting_bench"))
    rows.append(("Post To GL of the invoices, over SQLite's same row writes", "<= 1.5",
                 f"{float(m.group(1)):.2f}" if m else "failed", bool(m) and float(m.group(1)) <= 1.5,
                 "posting" if m else None))
    # A receipt over a customer's open invoices, saved (the New case), against
    # SQLite's same reads and writes.
    m = re.search(r"unchanged:0/[^\n]*?ratio=([\d.]+)", program_text(out, "bench_payments_bench"))
    rows.append(("Receipt over a customer's open invoices, saved, over SQLite's same reads and writes", "<= 1.5",
                 f"{float(m.group(1)):.2f}" if m else "failed", bool(m) and float(m.group(1)) <= 1.5,
                 "payments" if m else None))
    # The financial snapshot's figures, against SQLite's same sums.
    m = re.search(r"ratio=([\d.]+)", program_text(out, "bench_snapshot_bench"))
    rows.append(("Financial snapshot's figures, over SQLite's same sums", "<= 1.5",
                 f"{float(m.group(1)):.2f}" if m else "failed", bool(m) and float(m.group(1)) <= 1.5, None))
    # Long statements and filters: each shape under 0.5 s at 100,000 terms and
    # linear (time per term at 1M within 1.5x of that at 10k).
    m = re.search(r"statement shapes missed = (\d+) of (\d+); slowest at 100,000 terms = ([\d.]+) s; "
                  r"worst per-term growth = ([\d.]+)", program_text(out, "bench_statement_shapes_bench"))
    rows.append(("Long statements and filters: slowest shape at 100,000 terms (s)", "< 0.5",
                 f"{float(m.group(3)):.2f}" if m else "failed", bool(m) and float(m.group(3)) < 0.5, None))
    rows.append(("Long statements and filters: worst time per term at 1M terms over 10k", "<= 1.5",
                 f"{float(m.group(4)):.2f}" if m else "failed", bool(m) and float(m.group(4)) <= 1.5, None))
    # Peak resident of each side alone, before any load.
    peaks = {side: peak_kb(out, side) for side in ("Engine", "Sqlite")}
    if peaks["Engine"] and peaks["Sqlite"]:
        bound = 1.5 * peaks["Sqlite"] + BOOKS_TABLES * TABLE_CACHE_KB
        rows.append(("Peak resident (MB) within 1.5x SQLite's + the cache budgets", f"<= {bound / 1024:.1f}",
                     f"{peaks['Engine'] / 1024:.1f}", peaks["Engine"] <= bound, None))
    scan = runs.get("RecordScan", {}).get("Engine")
    if scan and "error" not in scan:
        value = scan.get("of_raw", 0)
        rows.append(("Record-order full scan, speed over a warm raw pread of the .DAT", ">= 0.5",
                     f"{value:.2f}", value >= 0.5, "RecordScan"))
    return rows


def profile_lines(out, case):
    name = "profile_" + case.replace("/", ".") + ".txt"
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [l.rstrip() for l in f if l.strip()][:12]


def section_lines(out, mode, scale, machine, seconds, commits):
    lines = [f"## Scale {scale}", "",
             f"Machine: {machine}", "",
             f"Written by `bench/run` in {seconds} s; engine commits measured: {commits}.", ""]
    if mode == "callgrind":
        lines += ["| case | engine instructions | SQLite instructions | engine/SQLite |", "|---|---:|---:|---:|"]
        counts = {}
        with open(os.path.join(out, "callgrind.txt")) as f:
            for line in f:
                case, side, count = line.split()
                counts.setdefault(case, {})[side] = int(count)
        for case, sides in counts.items():
            e, s = sides.get("Engine", 0), sides.get("Sqlite", 0)
            lines.append(f"| {case} | {e:,} | {s:,} | {(e / s if s else 0):.2f} |")
        return lines + [""], {}
    runs = load_books(out)
    rows = targets(out, runs)
    data = {label: [value, "met" if met else "missed", mark] for label, mark, value, met, _ in rows}
    lines += ["### Targets at this scale", "", "| target | mark | measured | |", "|---|---:|---:|---|"]
    lines += [f"| {label} | {mark} | {value} | {'met' if met else 'missed'} |" for label, mark, value, met, _ in rows]
    bad = mismatches(runs)
    lines += ["", "Rows and checksums of every case: " + ("equal on both sides." if not bad else
              "DIFFER: " + "; ".join(bad)), ""]
    text = program_text(out, "books")
    settings = [l for l in text.splitlines() if l.startswith(("scale ", "engine:", "SQLite "))]
    lines += settings + ["", f"Peak resident size of each side alone (books built, every read and change case run once): "
                         f"engine {peak_kb(out, 'Engine') / 1024:.1f} MB, SQLite {peak_kb(out, 'Sqlite') / 1024:.1f} MB.", ""]
    lines += ["### Every books case (medians of the repetitions)", "",
              "| case | engine ms | SQLite ms | engine/SQLite | rows | iterations x repetitions |",
              "|---|---:|---:|---:|---:|---|"]
    for case, sides in runs.items():
        e, s = sides.get("Engine", {}), sides.get("Sqlite", {})
        r = ratio(runs, case)
        shape = ""
        if "run_name" in e:
            m = re.search(r"iterations:(\d+)(?:/repeats:(\d+))?", e["run_name"])
            if m:
                shape = f"{m.group(1)} x {m.group(2) or 1}"
        fmt = lambda x: x.get("error", "-") if "real_time" not in x else f"{x['real_time']:.3f}"
        rows_text = f"{int(e['rows'])}" if "rows" in e else ""
        lines.append(f"| {case} | {fmt(e)} | {fmt(s)} | {'' if r is None else f'{r:.2f}'} | {rows_text} | {shape} |")
    lines += ["", "Bulk loads in one transaction (microseconds per row; peak resident growth during the load):", "",
              "| rows | engine us/row | SQLite us/row | engine MB | SQLite MB |", "|---:|---:|---:|---:|---:|"]
    for size in BULK_SIZES:
        sides = runs.get(f"BulkLoad/OneTransaction/{size}", {})
        e, s = sides.get("Engine", {}), sides.get("Sqlite", {})
        if "real_time" not in e or "real_time" not in s:
            continue
        lines.append(f"| {int(size):,} | {e['real_time'] * 1000 / int(size):.2f} | {s['real_time'] * 1000 / int(size):.2f} | "
                     f"{e.get('rss_growth_kb', 0) / 1024:.1f} | {s.get('rss_growth_kb', 0) / 1024:.1f} |")
    scan = runs.get("RecordScan", {}).get("Engine", {})
    if "raw_ms" in scan:
        lines += ["", f"RecordScan: the engine reads the journal in storage order in {scan['real_time']:.2f} ms, "
                  f"a warm raw pread of its .DAT (64 KiB reads) takes {scan['raw_ms']:.2f} ms."]
    lines.append("")
    missed = [(label, case) for label, mark, value, met, case in rows if not met]
    if missed:
        lines += ["### Profiles of the missed targets (engine side, perf, self time)", ""]
        for label, case in missed:
            profile = profile_lines(out, case) if case else []
            if not profile:
                if case is not None:
                    reason = "no profile recorded"
                elif label.startswith("Long statements"):
                    reason = "profiled in the notes (long statements and filters)"
                else:
                    reason = "a memory figure: no time profile"
                lines += [f"**{label}**: {reason}.", ""]
                continue
            lines += [f"**{label}** (`{case}`):", "", "```"] + profile + ["```", ""]
    for name in sorted(os.listdir(out)):
        if not name.startswith("bench_") or not name.endswith(".txt"):
            continue
        text = ANSI.sub("", open(os.path.join(out, name)).read()).splitlines()
        # What a program prints after its last benchmark row is its summary;
        # a program without one is shown by its rows.
        row = re.compile(r"^(\S+\s+[\d.]+ (ns|us|ms|s)\s|\S+\s+ERROR OCCURRED)")
        last = max([i for i, l in enumerate(text) if row.match(l)], default=-1)
        summary = [l for l in text[last + 1:] if l.strip()]
        if not summary:
            summary = [l for l in text if row.match(l) or l.startswith("Benchmark")][:40]
        lines += [f"### {name[:-4]}", "", "```"] + (summary or text[-20:]) + ["```", ""]
    return lines, data


def remove_section(old, begin, end):
    if begin not in old or end not in old:
        return old
    return old[:old.index(begin)] + old[old.index(end) + len(end):].lstrip("\n")


def replace_section(old, begin, end, body, before):
    section = begin + "\n" + body + end + "\n"
    if begin in old and end in old:
        return old[:old.index(begin)] + section + old[old.index(end) + len(end) + 1:]
    at = old.index(before) if before in old else len(old)
    return old[:at] + section + "\n" + old[at:]


def write(out, mode, scale, machine, seconds, target, commits):
    lines, data = section_lines(out, mode, scale, machine, seconds, commits)
    marker = "<!-- notes: kept by bench/run -->"
    old = open(target).read() if os.path.exists(target) else ""
    if marker not in old:
        old += "\n" + marker + "\n"
    # The sections of older runs of bench/run that wrote one section per mode.
    for stale in ("time", "callgrind"):
        old = remove_section(old, f"<!-- {stale}: written by bench/run -->", f"<!-- /{stale} -->")
    key = f"{mode} scale {scale}"
    body = "\n".join(lines) + "\n" + ("<!-- data " + json.dumps(data) + " -->\n" if data else "")
    new = replace_section(old, f"<!-- {key}: written by bench/run -->", f"<!-- /{key} -->", body, marker)
    # The table of targets over every scale's time section.
    scales = {}
    for m in re.finditer(r"<!-- time scale (\S+): written by bench/run -->(.*?)<!-- /time scale \1 -->", new, re.S):
        d = re.search(r"<!-- data (.*) -->", m.group(2))
        if d:
            scales[m.group(1)] = json.loads(d.group(1))
    order = sorted(scales, key=float)
    labels = []
    for s in order:
        labels += [l for l in scales[s] if l not in labels]
    table = ["# Engine against SQLite", "",
             "Engine time / SQLite time in one run of `bench/run` at each scale (medians of repetitions; "
             "both sides with the same iterations, warmth and files; see bench/books_bench.cpp). "
             "The sections below hold each run's figures and the profiles of the missed targets.", "",
             "| target | mark | " + " | ".join(f"scale {s} | " for s in order) + " |",
             "|---|---:|" + "---:|---|" * len(order)]
    for label in labels:
        mark = next(scales[s][label][2] for s in order if label in scales[s])
        cells = " | ".join(f"{scales[s][label][0]} | {scales[s][label][1]}" if label in scales[s] else " | "
                           for s in order)
        table.append(f"| {label} | {mark} | {cells} |")
    new = replace_section(new, "<!-- targets: written by bench/run -->", "<!-- /targets -->",
                          "\n".join(table) + "\n", "<!-- ")
    with open(target, "w") as f:
        f.write(new)
    print(f"wrote {target}")


def main():
    if sys.argv[1] == "check":
        out = sys.argv[2]
        runs = load_books(out)
        missed = []
        for label, mark, value, met, case in targets(out, runs):
            if not met and case and case not in missed:
                missed.append(case)
        print("\n".join(missed))
        bad = mismatches(runs)
        for line in bad:
            print("MISMATCH " + line, file=sys.stderr)
        sys.exit(1 if bad else 0)
    write(*sys.argv[2:9])


if __name__ == "__main__":
    main()
