#!/usr/bin/python3
"""lower_case_tree.py ROOT: the script a user would write instead, lowering
every name below ROOT bottom-up with os.walk and os.rename."""

import os
import sys

CAPITALS = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


def main(root):
    # Bottom-up, so a folder is renamed only after the paths inside it are used.
    for folder, sub_folders, files in os.walk(root, topdown=False):
        for name in files + sub_folders:
            lowered = name.translate(CAPITALS)
            if lowered != name:
                os.rename(os.path.join(folder, name), os.path.join(folder, lowered))


if __name__ == "__main__":
    main(sys.argv[1])
