#!/usr/bin/python3
"""Counts the instructions that the Android name check costs, per entry, with
callgrind: the walk with the check (rescase-bench-check-walk) less the walk
alone (rescase-bench-walk), on trees made for it, divided by their files.

- judged: res/drawable holding names the build takes;
- problems: the same with names the build rejects, one problem each;
- judged, folder renamed: res/Drawable, whose files are judged by both names
  the folder can end with;
- not judged: java/com/example/layout, which is no resource folder.

A tree is made afresh before each run, so that a walk that renames finds
the same names. The binaries of another build can be given to compare."""

import argparse
import os
import subprocess
import sys
import tempfile

TREES = {
    "judged": ("res/drawable", "icon_{}.png"),
    "problems": ("res/drawable", "icon-{}.png"),
    "judged, folder renamed": ("res/Drawable", "icon_{}.png"),
    "not judged": ("java/com/example/layout", "main_view_{}.kt"),
}


def make_tree(root, folder, pattern, files):
    subprocess.run(["rm", "-rf", root], check=True)
    path = os.path.join(root, folder)
    os.makedirs(path)
    for i in range(files):
        open(os.path.join(path, pattern.format(i)), "w").close()


def instructions(binary, root, scratch):
    out = os.path.join(scratch, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", binary, root],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as profile:
        for line in profile:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    sys.exit(f"no instruction count in {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the CMake build folder")
    parser.add_argument("--walk", help="the walk alone (default: the build's rescase-bench-walk)")
    parser.add_argument("--check-walk", help="the walk with the check (default: the build's rescase-bench-check-walk)")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--dir", default="/dev/shm")
    args = parser.parse_args()
    walk = args.walk or os.path.join(args.build, "bench", "rescase-bench-walk")
    check_walk = args.check_walk or os.path.join(args.build, "bench", "rescase-bench-check-walk")

    with tempfile.TemporaryDirectory(prefix="rescase-check-cost-", dir=args.dir) as scratch:
        root = os.path.join(scratch, "tree")
        per_file = {}
        for name, (folder, pattern) in TREES.items():
            counts = []
            for binary in (walk, check_walk):
                make_tree(root, folder, pattern, args.files)
                counts.append(instructions(binary, root, scratch))
            per_file[name] = (counts[1] - counts[0]) / args.files
            print(f"{name:<24} walk {counts[0]:>12,}  with the check {counts[1]:>12,}  "
                  f"the check: {per_file[name]:7.0f} a file")
        print(f"{'a problem beyond that':<24} {per_file['problems'] - per_file['judged']:7.0f}")


if __name__ == "__main__":
    main()
