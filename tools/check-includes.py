#!/usr/bin/env python3
"""Checks that the folders include each other only downwards.

Reads every `#include "folder/..."` line of the C++ sources and fails, naming
the file and line, when a folder includes a folder of a higher layer, or when
folders of one layer include each other in a cycle. A folder's tests/, bench/
and other subfolders belong to its layer. Includes without a folder ("x.h")
and includes of names that are not top-level folders (third-party headers)
are not checked.

Usage: check-includes.py [--root DIR]   (default: the repository)
"""

import argparse
import os
import re
import subprocess
import sys

# From the bottom up. A folder may include its own layer and the layers below;
# within a layer, folders may include each other as long as no cycle forms.
LAYERS = [
    ("benchmark main", ["bench"]),
    ("platform", ["engine"]),
    ("vehicle package", ["vehicle"]),
    ("shared progress", ["progress"]),
    ("ad SDK and effects", ["adsdk", "effects"]),
    # Meshes made in code from the course and vehicle data, and their placing on objects.
    ("world content", ["world"]),
    ("ad placements", ["placements"]),
    # The game folders: the course's behaviours, the driving scene's controller
    # that lays courses out, the main menu that starts the driving scene.
    ("course", ["course"]),
    ("driving scene", ["driving"]),
    ("main menu", ["frontend"]),
    ("scene assembly", ["scenes"]),
    ("program", ["app"]),
    # Build tools and the installed files' checks use whatever they need.
    ("build tools and install files", ["tools", "dist", "cmake"]),
]

LAYER_OF = {folder: rank for rank, (_, folders) in enumerate(LAYERS) for folder in folders}
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SKIPPED_DIRS = {".git", "node_modules"}


def source_files(root):
    """Tracked and new (not ignored) sources; every source below root when it is not a git checkout."""
    try:
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True, text=True).stdout.splitlines()
        if listed:
            return sorted(p for p in listed if p.endswith(SOURCE_SUFFIXES) and os.path.exists(os.path.join(root, p)))
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for here, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(here, name), root))
    return sorted(found)


def find_cycle(edges):
    """One cycle in the folder graph as a list of folders (first repeated last), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.abspath(parser.parse_args().root)
    top_folders = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}

    problems = []
    same_layer = {}  # folder -> {included folder: first "file:line" that does it}
    for path in source_files(root):
        parts = path.split("/")
        if len(parts) < 2:
            continue  # a source at the top, outside every folder
        folder = parts[0]
        if folder not in LAYER_OF:
            problems.append(f"{path}: folder {folder}/ has no layer in tools/check-includes.py")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = match.group(1).split("/")[0]
                if target == folder or target not in top_folders:
                    continue
                where = f"{path}:{number}"
                if target not in LAYER_OF:
                    problems.append(f"{where}: includes {target}/, which has no layer in tools/check-includes.py")
                elif LAYER_OF[target] > LAYER_OF[folder]:
                    problems.append(f'{where}: {folder}/ ({LAYERS[LAYER_OF[folder]][0]}) includes "{match.group(1)}" '
                                    f"of {target}/ ({LAYERS[LAYER_OF[target]][0]}), a layer above it")
                elif LAYER_OF[target] == LAYER_OF[folder]:
                    same_layer.setdefault(folder, {}).setdefault(target, where)

    cycle = find_cycle({f: set(t) for f, t in same_layer.items()})
    if cycle:
        steps = [f"{a}/ -> {b}/ ({same_layer[a][b]})" for a, b in zip(cycle, cycle[1:])]
        problems.append("folders include each other in a cycle: " + "; ".join(steps))

    for problem in problems:
        print("check-includes: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
