"""What one run of scripts/bench.sh left in its results folder, read back:
the probes' figures ("label.name value unit" lines), Google Benchmark's
JSON, the machine, the marks around each step and the CPU counters."""
import json
import math
import os
import statistics


def read_figures(path):
    figures = {}
    try:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 3:
                    figures[fields[0]] = float(fields[1])
    except OSError:
        pass
    return figures


def read_machine(out):
    machine = {}
    with open(os.path.join(out, "machine.txt")) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            machine[key] = value
    return machine


def read_lines(out, name):
    try:
        with open(os.path.join(out, name)) as f:
            return [line.rstrip("\n") for line in f if line.strip()]
    except OSError:
        return []


def steal_percent(out):
    """Share of all CPU time that the hypervisor took during the run, and of
    the busy time."""
    try:
        with open(os.path.join(out, "cpu_start")) as f:
            a = [int(v) for v in f.read().split()[1:]]
        with open(os.path.join(out, "cpu_end")) as f:
            b = [int(v) for v in f.read().split()[1:]]
    except (OSError, ValueError):
        return math.nan, math.nan
    delta = [y - x for x, y in zip(a, b)]
    if len(delta) < 8:
        return math.nan, math.nan
    busy = delta[0] + delta[1] + delta[2] + delta[5] + delta[6] + delta[7]
    return (100.0 * delta[7] / sum(delta) if sum(delta) else math.nan,
            100.0 * delta[7] / busy if busy else math.nan)


def steps(out):
    """(name, load average at its start, % of all cores busy, % stolen) for
    each step, from the marks bench.sh set. A step run again appears again."""
    result = []
    started = {}
    try:
        with open(os.path.join(out, "steps.txt")) as f:
            for line in f:
                fields = line.split()
                name, phase, load = fields[0], fields[1], float(fields[2])
                counters = [int(v) for v in fields[5:]]
                if phase == "start":
                    started[name] = (load, counters)
                elif name in started:
                    load0, a = started.pop(name)
                    delta = [y - x for x, y in zip(a, counters)]
                    total = sum(delta)
                    if len(delta) < 8 or not total:
                        continue
                    result.append((name, load0, 100.0 * (total - delta[3] - delta[4]) / total,
                                   100.0 * delta[7] / total))
    except (OSError, ValueError, IndexError):
        pass
    return result


def gbench(out, path):
    """Median real and CPU time (ms) and counters of each benchmark, by its
    name with its arguments ("BM_X/0") and by its plain name (the last)."""
    result = {}
    try:
        with open(os.path.join(out, path)) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return result
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") != "median":
            continue
        entry = dict(b)
        entry["real_ms"] = b["real_time"] * scale[b["time_unit"]]
        entry["cpu_ms"] = b["cpu_time"] * scale[b["time_unit"]]
        result[b["run_name"]] = entry
        result[b["run_name"].split("/")[0]] = entry
    return result


def median_of(values):
    values = [v for v in values if not math.isnan(v)]
    return statistics.median(values) if values else math.nan


def ratio(a, b):
    return a / b if b and not math.isnan(a) and not math.isnan(b) else math.nan


# Polezo's frame: at most this many pictures a second while lines stream in.
FRAME_RATE = 120.0
FRAME_MS = 1000.0 / FRAME_RATE

# The streaming step runs every variant once in each of these rounds.
ROUNDS = (1, 2, 3, 4, 5)


def fig(figures, key):
    return figures.get(key, math.nan)


def med(figures, keys):
    return median_of([fig(figures, k) for k in keys])


def rate(figures, variant):
    """Median lines/s over the rounds of a 200 000-line stream."""
    return med(figures, ["%s_200k_r%d.lines_per_s" % (variant, r) for r in ROUNDS])


def rate_ratio(figures, variant):
    """Median over the rounds of variant / bare loop within the same round."""
    return median_of([ratio(fig(figures, "%s_200k_r%d.lines_per_s" % (variant, r)),
                            fig(figures, "bare_200k_r%d.lines_per_s" % r)) for r in ROUNDS])


def write_goals(out, goals):
    """The verdicts, one a line: state, goal and detail, tab-separated."""
    with open(os.path.join(out, "goals.txt"), "w") as f:
        for state, text, detail in goals:
            f.write("%s\t%s\t%s\n" % (state.strip(), text, detail))


def read_goals(out):
    return [tuple(line.split("\t")) for line in read_lines(out, "goals.txt")]
