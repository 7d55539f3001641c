#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a folder its layer may not use.

The layers, lowest first; a folder may include its own headers and those of
the folders listed for it, nothing else of src/.
"""
import pathlib
import re
import sys

MAY_USE = {
    "core": set(),
    "sdf": {"core"},
    "collections": {"core"},
    "descriptors": {"core"},
    "pairs": {"core", "descriptors"},
    "fragments": {"core", "sdf", "collections", "descriptors"},
    "rdkit": {"core", "sdf"},
    "analysis": {"core", "sdf", "collections", "descriptors", "pairs", "fragments", "rdkit"},
    "depiction": {"core", "sdf", "rdkit"},
    "app": {"core", "sdf", "collections", "descriptors", "pairs", "fragments", "rdkit",
            "analysis", "depiction"},
    "cli": {"core", "sdf", "collections", "descriptors", "pairs", "fragments", "rdkit",
            "analysis", "depiction"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for unknown in sorted(folders - MAY_USE.keys()):
        faults.append(f"{src / unknown}: a folder that no layer rule names")
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.relative_to(src).parts[0]
        allowed = MAY_USE.get(layer, set()) | {layer}
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) in MAY_USE and m.group(1) not in allowed:
                faults.append(f"{path}:{number}: {layer} may not include {m.group(1)}/")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layer faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
