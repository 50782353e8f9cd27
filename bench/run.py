#!/usr/bin/python3
"""Times rescase beside the system-call floor and the tools a user would pick
instead, on tmpfs and on the disk, and writes the table as Markdown.

Each tool runs on a fresh copy of the same seeded tree, in turns (A B A B),
and each result tree is compared with the floor's. Absolute times drift on
shared machines, so every figure is also given as a ratio to the floor's
time in the same round. Run it through scripts/bench, which builds first."""

import argparse
import dataclasses
import datetime
import hashlib
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SEED = 20261218
HERE = os.path.dirname(os.path.abspath(__file__))


@dataclasses.dataclass
class Tool:
    name: str
    argv: list  # the tree's root is appended
    env: dict = dataclasses.field(default_factory=dict)
    # Prints its own time: the window's walk leaves out the start of Qt and
    # the opening of the chooser, which a user does not wait for per folder.
    self_timed: bool = False


@dataclasses.dataclass
class Run:
    seconds: float
    cpu_seconds: float  # user and system, GNU time's own included
    peak_kib: int


def tools(build, settings, state):
    """The floor first, then every tool that the build holds. `settings` is
    where Qt's file dialog may keep its settings, `state` where rescase-cli
    writes its journals, both out of the user's home."""
    bench = os.path.join(build, "bench")
    found = [Tool("floor", [os.path.join(bench, "rescase-bench-floor")])]
    cli = os.path.join(build, "cli", "rescase-cli")
    if os.path.exists(cli):
        # With its journal, as a user runs it, and without, for its cost.
        found.append(Tool("rescase-cli", [cli], {"XDG_STATE_HOME": state}))
        found.append(Tool("rescase-cli --no-journal", [cli, "--no-journal"]))
    window = os.path.join(bench, "rescase-bench-window-walk")
    if os.path.exists(window):
        found.append(Tool("window walk", [window], {"QT_QPA_PLATFORM": "offscreen", "XDG_CONFIG_HOME": settings},
                          self_timed=True))
    found.append(Tool("core walk", [os.path.join(bench, "rescase-bench-walk")]))
    pump = os.path.join(bench, "rescase-bench-pump-walk")
    if os.path.exists(pump):
        found.append(Tool("core walk + Qt pump", [pump]))
    found.append(Tool("Python os.walk", ["/usr/bin/python3", os.path.join(HERE, "peers", "lower_case_tree.py")]))
    return found


def measure(tool, root):
    """Wall time and peak resident memory of one run. The memory comes from
    GNU time, not from wait4 here: a child's peak starts at its parent's size
    before exec, and this interpreter is larger than the tools. For a
    pipeline it is that of the largest process."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as errors:
        argv = ["/usr/bin/time", "-f", "%M", "-o", peak.name] + tool.argv + [root]
        start = time.perf_counter()
        process = subprocess.Popen(argv, stdout=subprocess.PIPE if tool.self_timed else subprocess.DEVNULL,
                                   stderr=errors, env={**os.environ, **tool.env})
        # wait4, for the CPU time of GNU time and the tool it waited for.
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            sys.exit(f"{tool.name} failed with status {process.returncode} on {root}:\n"
                     f"{errors.read().decode(errors='replace')[:2000]}")
        if tool.self_timed:
            seconds = float(process.stdout.read().split()[-1])
            process.stdout.close()
        # A journal for each run would fill the disk at a million entries;
        # the folder stays, as a user's does from one run to the next.
        if "XDG_STATE_HOME" in tool.env:
            journals = os.path.join(tool.env["XDG_STATE_HOME"], "rescase")
            for name in os.listdir(journals) if os.path.isdir(journals) else []:
                os.remove(os.path.join(journals, name))
        return Run(seconds, usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]))


def fresh_tree(generator, root, entries, on_disk):
    subprocess.run(["rm", "-rf", root], check=True)
    subprocess.run([generator, root, str(entries), str(SEED)], check=True, stdout=subprocess.DEVNULL)
    if on_disk:
        os.sync()  # so that no writeback of the new tree lands in the timed run


def digest(root):
    """A digest of the sorted listing: relative path and kind of each entry."""
    lines = []
    for folder, sub_folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        lines += [os.path.join(relative, name) + "/" for name in sub_folders]
        lines += [os.path.join(relative, name) for name in files]
    lines.sort()
    return hashlib.sha256("\n".join(lines).encode("utf-8", "surrogateescape")).hexdigest(), lines


def has_capitals(lines):
    return any(c.isascii() and c.isupper() for line in lines for c in line)


def bench_one(tool_list, generator, base, entries, runs, on_disk, log):
    """Runs every tool `runs` times on `entries` entries under `base`, each
    round in a rotated order so that no tool always follows the same one."""
    root = os.path.join(base, "tree")
    results = {tool.name: [] for tool in tool_list}
    for round_number in range(runs):
        shift = round_number % len(tool_list)
        digests = {}
        for tool in tool_list[shift:] + tool_list[:shift]:
            fresh_tree(generator, root, entries, on_disk)
            run = measure(tool, root)
            digests[tool.name], lines = digest(root)
            if tool.name == "floor" and has_capitals(lines):
                sys.exit(f"the floor left capitals in {root}")
            results[tool.name].append(run)
            log(f"  round {round_number + 1}/{runs}  {tool.name:<22} {run.seconds:8.3f} s  "
                f"{run.peak_kib / 1024:7.1f} MiB")
        for name, tree_digest in digests.items():
            if tree_digest != digests["floor"]:
                sys.exit(f"{name} left a tree that differs from the floor's ({entries} entries in {base})")
    subprocess.run(["rm", "-rf", root], check=True)
    return results


def size_label(entries):
    for factor, suffix in ((1_000_000, "M"), (1_000, "k")):
        if entries % factor == 0:
            return f"{entries // factor}{suffix}"
    return str(entries)


def median_ratio(figure, runs, floor_runs):
    """The median of each round's ratio of `figure` to the floor's."""
    return statistics.median(figure(run) / figure(floor) for run, floor in zip(runs, floor_runs))


def cpu_cell(tool, runs, floor_runs):
    def cpu(run):
        return run.cpu_seconds
    if tool.name == "floor":
        return f"{statistics.median(map(cpu, runs)):.3f} s"
    if tool.self_timed:
        return "–"  # its CPU time holds Qt's start and the chooser, which its time leaves out
    return f"{median_ratio(cpu, runs, floor_runs):.2f}×"


def time_cell(name, runs, floor_runs):
    def wall(run):
        return run.seconds
    median = statistics.median(map(wall, runs))
    if name == "floor":
        return f"{median:.3f} s"
    return f"{median:.3f} s · {median_ratio(wall, runs, floor_runs):.2f}×"


def markdown(tool_list, results, sizes, filesystems, runs, machine):
    columns = [(fs, entries) for fs, _ in filesystems for entries in sizes]
    header = ["tool"] + [f"{fs} {size_label(entries)}" for fs, entries in columns]
    lines = [f"Measured {machine['date']} on {machine['cpu']}, {machine['nproc']} cores, "
             f"Linux {machine['kernel']}; disk: {machine['disk']}. "
             f"Median wall time of {runs} runs, and the median of each run's ratio to the "
             "floor's time in the same round.",
             "",
             "| " + " | ".join(header) + " |",
             "|" + "---|" * len(header)]
    for tool in tool_list:
        cells = [time_cell(tool.name, results[column][tool.name], results[column]["floor"])
                 for column in columns]
        lines.append(f"| {tool.name} | " + " | ".join(cells) + " |")
    lines += ["",
              "CPU time (user and system) of the floor, and each tool's as the median of each run's ratio to "
              "the floor's in the same round: what the tool asks of the machine, without the time it waits "
              "while the machine runs others.",
              "",
              "| " + " | ".join(header) + " |",
              "|" + "---|" * len(header)]
    for tool in tool_list:
        cells = [cpu_cell(tool, results[column][tool.name], results[column]["floor"]) for column in columns]
        lines.append(f"| {tool.name} | " + " | ".join(cells) + " |")
    lines += ["",
              "Peak resident memory (largest of all runs on both file systems):",
              "",
              "| tool | " + " | ".join(size_label(entries) for entries in sizes) + " |",
              "|" + "---|" * (len(sizes) + 1)]
    for tool in tool_list:
        peaks = [max(run.peak_kib for fs, _ in filesystems for run in results[(fs, entries)][tool.name])
                 for entries in sizes]
        lines.append(f"| {tool.name} | " + " | ".join(f"{peak / 1024:.1f} MiB" for peak in peaks) + " |")
    return "\n".join(lines) + "\n"


def machine_facts(disk_dir):
    cpu = platform.processor() or "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    disk_type = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", disk_dir],
                               capture_output=True, text=True).stdout.strip()
    return {"date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
            "cpu": cpu, "nproc": os.cpu_count(), "kernel": platform.release(),
            "disk": f"{disk_type} at {disk_dir}"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the CMake build folder")
    parser.add_argument("--sizes", default="10000,100000", help="entries per tree, comma-separated")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tools", help="the tools to time beside the floor, by their names in the table, "
                        "comma-separated: more rounds of a few in the same time")
    parser.add_argument("--tmpfs-dir", default="/dev/shm")
    parser.add_argument("--disk-dir", default="/var/tmp")
    parser.add_argument("--output", help="the Markdown file to write; standard output when not given")
    args = parser.parse_args()

    sizes = [int(size) for size in args.sizes.split(",")]
    generator = os.path.join(args.build, "bench", "rescase-bench-tree")
    settings = tempfile.mkdtemp(prefix="rescase-bench-settings-")
    # The journals on the disk, where a user's state folder is.
    state = tempfile.mkdtemp(prefix="rescase-bench-state-", dir=args.disk_dir)
    tool_list = tools(args.build, settings, state)
    if args.tools:
        wanted = args.tools.split(",")
        unknown = set(wanted) - {tool.name for tool in tool_list}
        if unknown:
            sys.exit(f"no such tool: {', '.join(sorted(unknown))} (the tools: "
                     f"{', '.join(tool.name for tool in tool_list[1:])})")
        tool_list = [tool for tool in tool_list if tool.name == "floor" or tool.name in wanted]
    filesystems = [("tmpfs", args.tmpfs_dir), ("disk", args.disk_dir)]
    machine = machine_facts(args.disk_dir)

    def log(text):
        print(text, file=sys.stderr, flush=True)

    results = {}
    for fs, folder in filesystems:
        base = tempfile.mkdtemp(prefix="rescase-bench-", dir=folder)
        try:
            for entries in sizes:
                log(f"{fs} ({folder}), {entries} entries")
                results[(fs, entries)] = bench_one(tool_list, generator, base, entries, args.runs, fs == "disk", log)
        finally:
            shutil.rmtree(base, ignore_errors=True)
    shutil.rmtree(settings, ignore_errors=True)
    shutil.rmtree(state, ignore_errors=True)

    table = markdown(tool_list, results, sizes, filesystems, args.runs, machine)
    if args.output:
        with open(args.output, "w") as output:
            output.write("# Benchmark results\n\nWritten by `scripts/bench`.\n\n" + table)
    else:
        print(table, end="")


if __name__ == "__main__":
    main()
