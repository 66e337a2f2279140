#!/usr/bin/env python3
"""Writes bench/README.md from the figures that scripts/bench gathered.

    bench_report.py RESULTS_DIR OUTPUT

RESULTS_DIR holds bench_<name>.json (Google Benchmark's JSON), cpu.txt (the lines of one or more
runs of scripts/measure-cpu beside Kst; a figure is their median), record.txt (scripts/
bench-record's lines), start.txt (scripts/measure-start's lines) and machine.txt (name: value
lines); before_bench_<name>.json and before_cpu.txt are the same from an earlier build. A figure
that is not there makes its row say so; nothing here fails for a missing figure."""
import json
import math
import pathlib
import re
import statistics
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# The parts that the library adds to a benchmark's name for its settings.
SETTING = re.compile(r"^(iterations|repeats|threads|min_time|min_warmup_time):|^(real|manual|process)_time$")


def plain_name(name):
    return "/".join(p for p in name.split("/") if not SETTING.match(p))


def load_bench(path):
    """{benchmark: {"ms": real time, "items": items/s, "counters": {...}, "runs": n}}"""
    try:
        data = json.loads(path.read_text())
    except (OSError, ValueError):
        return {}
    groups = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        groups.setdefault(plain_name(b.get("run_name", b["name"])), []).append(b)
    known = {"name", "run_name", "run_type", "aggregate_name", "aggregate_unit", "family_index",
             "per_family_instance_index", "repetitions", "repetition_index", "threads",
             "iterations", "real_time", "cpu_time", "time_unit", "items_per_second",
             "bytes_per_second", "label", "error_occurred", "error_message"}
    out = {}
    for name, entries in groups.items():
        medians = [b for b in entries if b.get("aggregate_name") == "median"]
        chosen = medians or [b for b in entries if b.get("run_type") != "aggregate"]
        if not chosen:
            continue
        fields = {}
        for b in chosen:
            fields.setdefault("ms", []).append(b["real_time"] * UNIT_MS.get(b.get("time_unit", "ns"), 1e-6))
            if "items_per_second" in b:
                fields.setdefault("items", []).append(b["items_per_second"])
            for key, value in b.items():
                if key not in known and isinstance(value, (int, float)):
                    fields.setdefault("c:" + key, []).append(value)
        fig = {"counters": {}}
        for key, values in fields.items():
            value = statistics.median(values)
            if key.startswith("c:"):
                fig["counters"][key[2:]] = value
            else:
                fig[key] = value
        fig["runs"] = medians[0].get("repetitions", 1) if medians else len(chosen)
        out[name] = fig
    return out


def load_runs(path):
    """'name value rest' lines, a name maybe once per run, as {name: [(value, rest), ...]}"""
    out = {}
    try:
        text = path.read_text()
    except OSError:
        return out
    for line in text.splitlines():
        parts = line.split(None, 2)
        if len(parts) >= 2:
            try:
                value = float(parts[1])
            except ValueError:
                continue  # prose, as the recorder's benchmark prints beside its figures
            out.setdefault(parts[0], []).append((value, parts[2] if len(parts) > 2 else ""))
    return out


def load_lines(path):
    """'name value ...' lines as {name: (value, rest of the line)}, the last line of a name"""
    return {name: runs[-1] for name, runs in load_runs(path).items()}


def median_of(runs, name):
    """The median of a figure over the runs that gave it, None where none did"""
    values = [v for v, _ in runs.get(name, []) if not math.isnan(v)]
    return statistics.median(values) if values else None


def num(v, digits=3):
    """A figure with `digits` significant digits, without exponent notation."""
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "?"
    if v == 0:
        return "0"
    places = max(0, digits - 1 - int(math.floor(math.log10(abs(v)))))
    return f"{v:,.{places}f}"


def main():
    results = pathlib.Path(sys.argv[1])
    output = pathlib.Path(sys.argv[2])
    bench = {p.stem: load_bench(p) for p in sorted(results.glob("bench_*.json"))}
    # The same programs built from an earlier commit, run in the same session (scripts/bench
    # with BENCH_BEFORE): the figures a change is judged by, side by side.
    before = {p.stem[len("before_"):]: load_bench(p) for p in sorted(results.glob("before_bench_*.json"))}
    cpu = load_runs(results / "cpu.txt")
    before_cpu = load_runs(results / "before_cpu.txt")
    record = load_lines(results / "record.txt")
    start = load_lines(results / "start.txt")
    machine = dict(line.split(": ", 1) for line in
                   (results / "machine.txt").read_text().splitlines() if ": " in line) \
        if (results / "machine.txt").exists() else {}

    def fig(program, name):
        return bench.get("bench_" + program, {}).get(name)

    def ms(program, name):
        f = fig(program, name)
        return f and f.get("ms")

    def items(program, name):
        f = fig(program, name)
        return f and f.get("items")

    def counter(program, name, key):
        f = fig(program, name)
        return f and f["counters"].get(key)

    def ratio(a, b):
        return a / b if a is not None and b else None

    rows = []

    def row(what, source, budget, value, text, ok=None, same_run_ratio=""):
        """ok: a test of the value against the budget, or None where there is no budget."""
        if value is None:
            rows.append((what, source, budget, "missing", same_run_ratio or "", "missing"))
            return
        status = "—" if ok is None else ("ok" if ok(value) else "over")
        if not isinstance(text, str):  # a figure of 0 leaves `v and ...` at 0
            text = num(value)
        rows.append((what, source, budget, text, same_run_ratio, status))

    # CPU under a virtual X server, from scripts/measure-cpu.
    def cpu_row(what, key, budget, ok):
        runs = cpu.get(key, [])
        value, text = None, None
        if runs:
            value = statistics.median(v for v, _ in runs)
            xs = [float(m.group(1)) for _, rest in runs for m in [re.search(r"X server ([0-9.]+)", rest)] if m]
            x = f"{statistics.median(xs):.2f}" if xs else "?"
            text = f"{value:.2f} % (X server {x} %)"
            if len(runs) > 1:
                text = f"median of {len(runs)} runs: {text}; runs: " + ", ".join(f"{v:.2f}" for v, _ in runs)
        row(what, f"scripts/measure-cpu `{key}`", budget, value, text, ok)

    # The budget of the streaming CPU is its ratio to Kst's in the same run, absolute figures
    # swinging twofold from day to day on a shared machine; the absolute row is there to read.
    cpu_row("CPU while streaming 77 lines/s, live page in view", "cpu_streaming_77_lines_per_second",
            "— (the ratio to Kst below)", None)
    value = median_of(cpu, "cpu_ratio_to_kst")
    text = value is not None and (
        f"window {num(median_of(cpu, 'cpu_streaming_77_lines_per_second'))} %, "
        f"Kst {num(median_of(cpu, 'cpu_kst_streaming'))} % of one core")
    ratios = [v for v, _ in cpu.get("cpu_ratio_to_kst", [])]
    if text and len(ratios) > 1:
        text = f"medians of {len(ratios)} runs: {text}; ratios: " + ", ".join(num(r) for r in ratios)
    row("CPU while streaming 77 lines/s, live page in view, beside Kst plotting the same lines "
        "(six curves, a window of the same size)", "scripts/measure-cpu `cpu_ratio_to_kst`",
        "≤ 0.5 × Kst, same run", value, text, lambda v: v <= 0.5,
        value is not None and f"{num(value)} ×")
    cpu_row("CPU idle, connected", "cpu_idle_connected", "tiny", None)
    cpu_row("CPU idle, not connected", "cpu_idle_not_connected", "tiny", None)

    dec, scan = items("ui_live", "BM_DecodeAndAppend"), items("ui_live", "BM_SscanfOnly")
    r = ratio(dec, scan)
    row("Decode + append into the window's record vs `sscanf` alone",
        "bench_ui_live BM_DecodeAndAppend / BM_SscanfOnly", "ratio ≥ 2", r,
        r and f"{num(dec / 1e6)} M vs {num(scan / 1e6)} M samples/s", lambda v: v >= 2,
        r and f"{num(r)} ×")

    redraw = ms("ui_live", "BM_RedrawPage30s")
    row("Redraw of a 30-second page", "bench_ui_live BM_RedrawPage30s", "≤ 15 ms", redraw,
        redraw and f"{num(redraw)} ms", lambda v: v <= 15)
    tick = ms("ui_live", "BM_LiveTick")
    r = ratio(tick, redraw)
    row("Live tick (8 samples decoded, changed columns drawn and painted)",
        "bench_ui_live BM_LiveTick", "—", tick, tick and f"{num(tick)} ms", None,
        r and f"{num(r)} × the full redraw")

    v = ms("ui_runs", "BM_RedrawRunsOverlay30s")
    row("Redraw of 30 s of 5 overlaid 10-minute runs", "bench_ui_runs BM_RedrawRunsOverlay30s",
        "≤ 15 ms", v, v and f"{num(v)} ms", lambda v: v <= 15)

    v = ms("ui_live", "BM_RedrawShowAllOneHour")
    row("Show-all redraw over 1 hour", "bench_ui_live BM_RedrawShowAllOneHour", "≤ 60 ms", v,
        v and f"{num(v)} ms", lambda v: v <= 60)
    v = ms("ui_long_record", "BM_TenHourShowAllRedraw")
    row("Show-all redraw over 10 hours", "bench_ui_long_record BM_TenHourShowAllRedraw", "≤ 60 ms",
        v, v and f"{num(v)} ms", lambda v: v <= 60)
    v = ms("ui_long_record", "BM_TenHourCursorClick")
    row("Cursor click over 10 hours", "bench_ui_long_record BM_TenHourCursorClick", "≤ 10 ms", v,
        v and f"{num(v)} ms", lambda v: v <= 10)

    v = counter("ui_live", "BM_BytesPerRecordedSample", "bytes_per_sample")
    row("Memory per recorded sample (1 M samples, live path)",
        "bench_ui_live BM_BytesPerRecordedSample `bytes_per_sample`", "≤ 64 B", v,
        v and f"{num(v)} B", lambda v: v <= 64)
    v = counter("ui_long_record", "BM_TenHourMemoryPerSample", "bytes_per_sample")
    row("Memory per recorded sample (10-hour record, heap)",
        "bench_ui_long_record BM_TenHourMemoryPerSample `bytes_per_sample`", "≤ 64 B", v,
        v and f"{num(v)} B", lambda v: v <= 64)
    v = counter("ui_long_record", "BM_TenHourMemoryPerSample", "rss_bytes_per_sample")
    row("Memory per recorded sample (10-hour record, resident set)",
        "bench_ui_long_record BM_TenHourMemoryPerSample `rss_bytes_per_sample`", "≤ 64 B", v,
        v and f"{num(v)} B", lambda v: v <= 64)

    v = ms("ui_long_record", "BM_TenHourExportAll")
    row("Export of every sample of a 10-hour record", "bench_ui_long_record BM_TenHourExportAll",
        "≤ 3 s", v, v and f"{num(v / 1000)} s", lambda v: v <= 3000)

    v = counter("ui_journal", "BM_JournalWritingCpuShare", "cpu_percent_of_one_core")
    row("Journal writing at 77 lines/s",
        "bench_ui_journal BM_JournalWritingCpuShare `cpu_percent_of_one_core`",
        "< 0.3 % of one core", v, v is not None and f"{num(v)} %", lambda v: v < 0.3)
    v = ms("ui_journal", "BM_OpenTenHourJournal")
    row("Opening a 10-hour journal: time", "bench_ui_journal BM_OpenTenHourJournal", "< 3 s", v,
        v and f"{num(v / 1000)} s", lambda v: v < 3000)
    v = counter("ui_journal", "BM_OpenTenHourJournal", "bytes_per_sample")
    row("Opening a 10-hour journal: memory",
        "bench_ui_journal BM_OpenTenHourJournal `bytes_per_sample`", "< 200 B/sample", v,
        v and f"{num(v)} B/sample", lambda v: v < 200)

    v = ms("ui_analysis", "BM_StatisticsOfAnHour")
    row("Statistics over a 1-hour span (nine channels, from scratch)",
        "bench_ui_analysis BM_StatisticsOfAnHour", "< 5 ms", v, v and f"{num(v)} ms",
        lambda v: v < 5)
    v = ms("ui_analysis", "BM_RefreshAnalysisOverAnHour")
    row("Statistics over a 1-hour span (the window's table refresh)",
        "bench_ui_analysis BM_RefreshAnalysisOverAnHour", "< 5 ms", v, v and f"{num(v)} ms",
        lambda v: v < 5)
    v = ms("ui_analysis", "BM_OrientationFrame200")
    row("One orientation frame at 200 px", "bench_ui_analysis BM_OrientationFrame200", "< 1 ms", v,
        v and f"{num(v)} ms", lambda v: v < 1)

    v = ms("ui_pictures", "BM_PictureOfThreePagesOfAnHourPng")
    row("Picture of the three pages of a 1-hour record (PNG, 150 dpi)",
        "bench_ui_pictures BM_PictureOfThreePagesOfAnHourPng", "≤ 1 s", v, v and f"{num(v)} ms",
        lambda v: v <= 1000)
    v = ms("ui_pictures", "BM_ReportOfAnHour")
    row("Report of a 1-hour record (PDF)", "bench_ui_pictures BM_ReportOfAnHour", "≤ 2 s", v,
        v and f"{num(v)} ms", lambda v: v <= 2000)

    v = ms("analysis", "BM_DampedSineFitOfAnHour")
    row("Damped-sine fit over a 1-hour span (360,000 samples)",
        "bench_analysis BM_DampedSineFitOfAnHour", "≤ 200 ms", v, v and f"{num(v)} ms",
        lambda v: v <= 200)
    v = ms("analysis", "BM_SpectrumOfAnHour")
    row("Spectrum of a 1-hour span", "bench_analysis BM_SpectrumOfAnHour", "≤ 100 ms", v,
        v and f"{num(v)} ms", lambda v: v <= 100)
    v = counter("derived", "DerivedShareOfTheDrain", "added_percent")
    row("Derived channels on while measuring (all nine built-ins), added to the drain a chunk",
        "bench_derived DerivedShareOfTheDrain `added_percent`", "≤ +10 %", v,
        v is not None and f"+{num(v)} %", lambda v: v <= 10)
    v = ms("derived", "RecomputeAnHour")
    row("Derived channels of a 1-hour record computed anew (review)",
        "bench_derived RecomputeAnHour", "—", v, v and f"{num(v)} ms")

    v = counter("trigger", "BM_TriggerDecision", "delay_ms_max")
    same = counter("trigger", "BM_TriggerDecision", "same_drain_step")
    count = counter("trigger", "BM_TriggerDecision", "triggers")
    row("Trigger: from the arrival of the line that meets it to the record's start (8 spikes)",
        "bench_trigger BM_TriggerDecision `delay_ms_max`, `same_drain_step`",
        "≤ 100 ms, in the same drain step", v,
        v is not None and f"max {num(v)} ms, median "
        f"{num(counter('trigger', 'BM_TriggerDecision', 'delay_ms_median'))} ms; "
        f"{num(same)} of {num(count)} in the line's own step",
        lambda v: v <= 100 and same is not None and same == count)
    v = counter("trigger", "BM_TriggerDecision", "pre_error_lines_max")
    row("Trigger: samples kept before t = 0 against TriggerPreSeconds (0.5 s, 50 lines)",
        "bench_trigger BM_TriggerDecision `pre_error_lines_max`", "±1 sample", v,
        v is not None and f"off by at most {num(v)} lines", lambda v: v <= 1)
    armed = counter("trigger", "BM_ArmedVsMeasuringCpu", "armed_cpu_percent")
    measuring = counter("trigger", "BM_ArmedVsMeasuringCpu", "measuring_cpu_percent")
    r = counter("trigger", "BM_ArmedVsMeasuringCpu", "armed_over_measuring")
    row("CPU armed vs measuring (the process, 3 turns of 5 s each, medians)",
        "bench_trigger BM_ArmedVsMeasuringCpu `armed_over_measuring`", "armed ≤ measuring", r,
        r and f"{num(armed)} % vs {num(measuring)} %", lambda v: v <= 1.1, r and f"{num(r)} ×")

    added = counter("web", "BM_ClassViewFortyViewers", "added_percent_of_a_core")
    row("Class view: CPU added by 40 viewers at the line rate (medians of 3 turns of 10 s, view off beside on)",
        "bench_web BM_ClassViewFortyViewers `added_percent_of_a_core`", "≤ +1 % of one core", added,
        added is not None and f"+{num(added)} % ({num(counter('web', 'BM_ClassViewFortyViewers', 'cpu_percent_view_off'))} % "
        f"off, {num(counter('web', 'BM_ClassViewFortyViewers', 'cpu_percent_40_viewers'))} % on)",
        lambda v: v <= 1)
    v = counter("web", "BM_ClassViewFortyViewers", "latency_ms_median")
    row("Class view: a sample's decode to a viewer's receipt (median; from the port's read in brackets)",
        "bench_web BM_ClassViewFortyViewers `latency_ms_median`", "≤ 150 ms", v,
        v is not None and f"{num(v)} ms ({num(counter('web', 'BM_ClassViewFortyViewers', 'latency_from_port_ms_median'))} ms)",
        lambda v: v <= 150)
    v = counter("web", "BM_ClassViewFortyViewers", "rss_growth_kib_per_turn")
    row("Class view: resident memory over 10 s of 40 viewers staying, after the backlog filled "
        "(the same 10 s with the view off in brackets)",
        "bench_web BM_ClassViewFortyViewers `rss_growth_kib_per_turn`", "flat", v,
        v is not None and f"{num(v)} KiB "
        f"({num(counter('web', 'BM_ClassViewFortyViewers', 'rss_growth_kib_per_turn_view_off'))} KiB)", None)

    plain, reset = ms("ui_record_append", "AppendRecord/0"), ms("ui_record_append", "AppendRecord/1000000")
    r = ratio(reset, plain)
    row("Appending 10 hours with a reset of the ball vs without",
        "bench_ui_record_append AppendRecord/1000000 / AppendRecord/0", "ratio ≈ 1 (0.8–1.25)", r,
        r and f"{num(reset)} ms vs {num(plain)} ms", lambda v: 0.8 <= v <= 1.25, r and f"{num(r)} ×")

    # The recorder beside plain `cat`s of the same ports: what reading the ports costs at least.
    for balls, key in (("1 ball", "record_ratio_to_cat_1_ball"), ("8 balls", "record_ratio_to_cat_8_balls")):
        v = record.get(key)
        value = v[0] if v and not math.isnan(v[0]) else None
        shares = v and re.search(r"recorder ([0-9.]+) %, cat ([0-9.]+) %", v[1])
        row(f"`mirelvane-record` at the line rate, {balls}, beside `cat` of the same ports",
            f"scripts/bench-record `{key}`", "≈ 1 × cat (floor), ≤ 1.25 ×", value,
            value is not None and (f"recorder {shares.group(1)} %, cat {shares.group(2)} % of one core"
                                   if shares else f"{num(value)} × cat"),
            lambda v: v <= 1.25, value is not None and f"{num(value)} ×")

    v = start.get("start_to_window_ms")
    runs = start.get("start_to_window_runs_ms")
    row("Start to main window shown (median of 9)", "scripts/measure-start `start_to_window_ms`",
        "≤ 150 ms", v and v[0], v and f"{num(v[0])} ms", lambda v: v <= 150)

    lines = [
        "# Performance figures",
        "",
        "Generated by `scripts/bench`; run it again to bring this file up to date. It builds",
        "`build/release` (Release, with the window, the tests and the benchmarks), runs every",
        "benchmark program in `build/release/bench/` once (with repetitions where a run is cheap;",
        "a figure is then the median of the repetitions), `scripts/measure-cpu` three times for",
        "the CPU figures (each the median of the three runs), with Kst, a generic real-time",
        "plotter, plotting the same lines from a growing file in the same runs, and",
        "`scripts/measure-start` for the start-up time, both under a virtual X server, and",
        "`scripts/bench-record` for the recorder, with plain `cat`s of the same ports in the same run.",
        "Times are wall-clock times. A ratio is taken between two figures of the same run. The",
        "machine may have been shared while it ran, so single figures are noisy; the CPU budgets",
        "are therefore ratios to a yardstick measured beside.",
        "",
        f"Machine: {machine.get('cores', '?')} cores, {machine.get('cpu', '?')}; "
        f"{machine.get('system', '?')}; load average at the start {machine.get('load', '?')}; "
        f"run on {machine.get('date', '?')}.",
        "",
        "| Figure | Measured by | Budget | Result | Same-run ratio | Status |",
        "|---|---|---|---|---|---|",
    ]
    for r in rows:
        lines.append("| " + " | ".join(c if c else "" for c in r) + " |")
    if runs:
        lines += ["", f"Start-up runs, in order (ms): {runs[0]:g} {runs[1]}".rstrip() + "."]

    compared = [
        ("Memory per sample, 10-hour record, heap", "ui_long_record", "BM_TenHourMemoryPerSample",
         "bytes_per_sample", "B"),
        ("Memory per sample, 10-hour record, resident set", "ui_long_record",
         "BM_TenHourMemoryPerSample", "rss_bytes_per_sample", "B"),
        ("Memory per sample, 1 M samples, live path", "ui_live", "BM_BytesPerRecordedSample",
         "bytes_per_sample", "B"),
        ("Redraw of a 30-second page", "ui_live", "BM_RedrawPage30s", None, "ms"),
        ("Live tick", "ui_live", "BM_LiveTick", None, "ms"),
        ("Decode + append, samples/s", "ui_live", "BM_DecodeAndAppend", "items", "/s"),
        ("Show-all redraw over 10 hours", "ui_long_record", "BM_TenHourShowAllRedraw", None, "ms"),
        ("Cursor click over 10 hours", "ui_long_record", "BM_TenHourCursorClick", None, "ms"),
        ("Export of every sample of a 10-hour record", "ui_long_record", "BM_TenHourExportAll",
         None, "ms"),
        ("Appending 10 hours, no reset", "ui_record_append", "AppendRecord/0", None, "ms"),
    ]
    if before or before_cpu:
        lines += ["", "## Before and after, in the same run", "",
                  f"The same benchmarks built from {machine.get('before', 'an earlier commit')}, "
                  "run right before this build's (medians where repeated); its CPU runs beside "
                  "Kst took turns with this build's.", "",
                  "| Figure | Before | After | After / before |", "|---|---|---|---|"]
        for what, key, unit in (("Window CPU while streaming, % of one core",
                                 "cpu_streaming_77_lines_per_second", "%"),
                                ("Kst's CPU beside it, % of one core", "cpu_kst_streaming", "%"),
                                ("Window CPU / Kst's, same run", "cpu_ratio_to_kst", "×")):
            b, a = median_of(before_cpu, key), median_of(cpu, key)
            r = ratio(a, b)
            lines.append(f"| {what} | {num(b)} {unit} | {num(a)} {unit} | "
                         f"{num(r) + ' ×' if r else '?'} |")
        for what, program, name, key, unit in compared:
            def value(figures):
                f = figures.get("bench_" + program, {}).get(name)
                if not f:
                    return None
                if key == "items":
                    return f.get("items")
                return f["counters"].get(key) if key else f.get("ms")
            b, a = value(before), value(bench)
            r = ratio(a, b)
            lines.append(f"| {what} | {num(b)} {unit} | {num(a)} {unit} | "
                         f"{num(r) + ' ×' if r else '?'} |")

    lines += ["", "## Every benchmark", "",
              "Median wall time per iteration of every benchmark that ran, with its rate and its",
              "counters; \"runs\" is the count of repetitions the median is taken over.", "",
              "| Program | Benchmark | Time | Items/s | Counters | Runs |", "|---|---|---|---|---|---|"]
    for program, figures in bench.items():
        for name, f in figures.items():
            t = f["ms"]
            time = f"{num(t * 1000)} µs" if t < 1 else f"{num(t)} ms" if t < 1000 else f"{num(t / 1000)} s"
            rate = num(f["items"]) if "items" in f else ""
            counters = ", ".join(f"{k} {num(v)}" for k, v in f["counters"].items())
            lines.append(f"| {program} | {name} | {time} | {rate} | {counters} | {f['runs']} |")
    missing = [p for p, figures in bench.items() if not figures]
    if missing:
        lines += ["", "No figures from: " + ", ".join(missing) + "."]
    output.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
