"""Reads the benchmarks' JSON files in a folder and writes ratios.md (also printed) and ratios.png there.

A ratio is a counter named "ratio" or "ratio_<name>"; its goal, where it has one, is "goal" or
"goal_<name>" of the same benchmark. Repetition aggregates are skipped; with repetitions the mean is used.
A benchmark's label (what missed its goal, what could not run) is the row's note; its other counters (rates,
times, counts, not the per-side "_ns" times) are listed under the table as its figures.
"""
import glob
import json
import os
import sys


FIGURE_SKIP = ("ratio", "goal")


def rows(folder):
    found = []
    figures = []
    for path in sorted(glob.glob(os.path.join(folder, "bench_*.json"))):
        with open(path) as f:
            data = json.load(f)
        program = os.path.basename(path)[: -len(".json")]
        cores = data.get("context", {}).get("num_cpus")
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
                continue
            if b.get("run_type") == "iteration" and b.get("repetitions", 1) > 1:
                continue
            if "error_occurred" in b and b["error_occurred"]:
                found.append((program, b["run_name"], "error", None, None, b.get("error_message", "")))
                continue
            label = b.get("label", "")
            for key, value in b.items():
                if key != "ratio" and not key.startswith("ratio_"):
                    continue
                goal = b.get("goal" + key[len("ratio"):])
                found.append((program, b["run_name"], key, value, goal, label))
            shown = []
            for key, value in b.items():
                if key.startswith(FIGURE_SKIP) or key.endswith("_ns") or not isinstance(value, (int, float)):
                    continue
                if key in ("iterations", "real_time", "cpu_time", "repetitions", "repetition_index",
                           "threads", "family_index", "per_family_instance_index"):
                    continue
                shown.append(f"{key} {value:.4g}")
            if shown:
                figures.append((program, b["run_name"], ", ".join(shown)))
    return found, cores, figures


def table(found, cores, figures):
    lines = [
        "| program | benchmark | ratio | value | goal | holds | note |",
        "|---|---|---|---:|---:|---|---|",
    ]
    for program, name, key, value, goal, note in found:
        if key == "error":
            lines.append(f"| {program} | {name} | error | | | | {note} |")
            continue
        holds = "" if goal is None else ("yes" if value <= goal else "no")
        goal_text = "" if goal is None else f"{goal:g}"
        lines.append(f"| {program} | {name} | {key} | {value:.2f} | {goal_text} | {holds} | {note} |")
    lines.append("")
    lines.append(f"cores: {cores}")
    if figures:
        lines.append("")
        lines.append("| program | benchmark | figures |")
        lines.append("|---|---|---|")
        for program, name, text in figures:
            lines.append(f"| {program} | {name} | {text} |")
    return "\n".join(lines) + "\n"


def figure(found, cores, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    shown = [r for r in found if r[2] != "error"]
    if not shown:
        return
    labels = [f"{name} ({key})" if key != "ratio" else name for _, name, key, _, _, _ in shown]
    values = [r[3] for r in shown]
    colours = []
    for r in shown:
        goal = r[4]
        colours.append("tab:grey" if goal is None else ("tab:green" if r[3] <= goal else "tab:red"))
    height = max(3.0, 0.4 * len(shown) + 1.0)
    fig, ax = plt.subplots(figsize=(9, height))
    ys = range(len(shown))
    ax.barh(list(ys), values, color=colours)
    for y, r in zip(ys, shown):
        if r[4] is not None:
            ax.plot([r[4], r[4]], [y - 0.4, y + 0.4], color="black", linewidth=2)
        ax.text(r[3], y, f" {r[3]:.2f}", va="center", fontsize=8)
    ax.set_yticks(list(ys))
    ax.set_yticklabels(labels, fontsize=8)
    ax.invert_yaxis()
    ax.set_xscale("log")
    ax.set_xlabel("ratio (log scale); black bar: goal; green: within it, red: above it, grey: no goal")
    ax.set_title(f"Benchmark ratios against their goals ({cores} cores)")
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/default/bench-results"
    found, cores, figures = rows(folder)
    text = table(found, cores, figures)
    with open(os.path.join(folder, "ratios.md"), "w") as f:
        f.write(text)
    figure(found, cores, os.path.join(folder, "ratios.png"))
    sys.stdout.write(text)
    return 1 if any(r[2] == "error" for r in found) else 0


if __name__ == "__main__":
    sys.exit(main())
