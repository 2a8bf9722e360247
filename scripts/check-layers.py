#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers and what each may use come from the qm_add_layer lines of the top CMakeLists.txt: a
layer may include its own headers and those of the layers its DEPS name, and of theirs, down to
the bottom. Each offending #include is named as FILE:LINE: #include "HEADER": layer A may not
include layer B. Known exceptions stand in scripts/layer-exceptions.txt, one "FILE HEADER" a
line; an entry that no longer occurs fails too, so the list only shrinks.

Usage: check-layers.py [--root DIR]   (DIR: the checkout, by default this script's parent)
"""
import argparse
import os
import re
import sys

# Folders of src/ that are no layer: loadable modules and build tools, with the highest layer
# whose headers each may include (None: no layer at all).
MODULES = {
    "bundles/composition": "document",
    "plugins/swirl": "animation",
    "tools": None,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
LAYER_CALL = re.compile(r"qm_add_layer\s*\(([^)]*)\)", re.S)


def read_layers(root):
    """{name: (folder, [layer deps])} in declaration order."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = "\n".join(line.split("#", 1)[0] for line in f)
    layers = {}
    for match in LAYER_CALL.finditer(text):
        words = match.group(1).split()
        if not words:
            continue
        name, folder, deps, key = words[0], words[0], [], None
        for word in words[1:]:
            if word in ("DIR", "DEPS"):
                key = word
            elif key == "DIR":
                folder, key = word, None
            elif key == "DEPS" and word.startswith("qm_") and word[3:] in layers:
                deps.append(word[3:])
        layers[name] = (folder, deps)
    return layers


def below(layers, name, seen=None):
    """The layers under name: its DEPS and everything under them."""
    seen = set() if seen is None else seen
    for dep in layers[name][1]:
        if dep not in seen:
            seen.add(dep)
            below(layers, dep, seen)
    return seen


def owner(folders, path):
    """The layer or module whose folder holds path (relative to src/): the deepest one."""
    best = None
    for folder, who in folders.items():
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best[0])):
            best = (folder, who)
    return best[1] if best else None


def read_exceptions(root):
    path = os.path.join(root, "scripts", "layer-exceptions.txt")
    entries = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if line:
                    parts = line.split()
                    if len(parts) != 2:
                        sys.exit(f"{path}:{number}: want FILE HEADER, found {line!r}")
                    entries[(parts[0], parts[1])] = number
    return path, entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    root = parser.parse_args().root
    layers = read_layers(root)
    if not layers:
        sys.exit("check-layers: no qm_add_layer in CMakeLists.txt")
    folders = {folder: ("layer", name) for name, (folder, _) in layers.items()}
    folders.update({folder: ("module", top) for folder, top in MODULES.items()})
    allowed = {}
    for name in layers:
        allowed[("layer", name)] = below(layers, name) | {name}
    for folder, top in MODULES.items():
        allowed[("module", top)] = (below(layers, top) | {top}) if top in layers else set()

    exceptions_path, exceptions = read_exceptions(root)
    used = set()
    problems = []
    src = os.path.join(root, "src")
    for directory, _, files in sorted(os.walk(src)):
        for file in sorted(files):
            if not file.endswith((".cpp", ".h", ".c")):
                continue
            path = os.path.relpath(os.path.join(directory, file), src).replace(os.sep, "/")
            me = owner(folders, path)
            shown = "src/" + path
            if me is None:
                problems.append(f"{shown}: is in no layer (qm_add_layer in CMakeLists.txt) and no module "
                                f"(MODULES in scripts/check-layers.py)")
                continue
            with open(os.path.join(directory, file), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match or "/" not in match.group(1):
                        continue
                    header = match.group(1)
                    # A path from the including file's folder counts as the header it reaches.
                    reached = header
                    if header.startswith("."):
                        reached = os.path.normpath(os.path.join(os.path.dirname(path), header)).replace(os.sep, "/")
                    target = owner(folders, reached)
                    if target is None or target == me:
                        continue
                    if target[0] == "layer" and target[1] in allowed[me]:
                        continue
                    if (shown, header) in exceptions:
                        used.add((shown, header))
                        continue
                    what = f"layer {me[1]}" if me[0] == "layer" else f"module {os.path.dirname(path)}"
                    whom = f"layer {target[1]}" if target[0] == "layer" else "a module"
                    problems.append(f'{shown}:{number}: #include "{header}": {what} may not include {whom}')
    for entry, number in sorted(exceptions.items(), key=lambda e: e[1]):
        if entry not in used:
            problems.append(f"{exceptions_path}:{number}: {entry[0]} no longer includes {entry[1]}: "
                            f"remove the line")
    if problems:
        print("Includes that go up the layers (lowest first: %s):" % ", ".join(layers), file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
        return 1
    print(f"Layers: every include of src/ stays within its layer or goes down "
          f"({len(exceptions)} known exception(s) in scripts/layer-exceptions.txt).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
