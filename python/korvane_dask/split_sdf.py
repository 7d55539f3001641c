"""Cuts one SD file into several at record boundaries, so that the parts
put back together in order are the file again byte for byte.

    python3 -m korvane_dask.split_sdf <sdf> <parts> <folder>

Writes <folder>/part-1.sdf ... of uneven sizes (the k-th part takes about k
shares), for checking the driver against find on the whole file."""

from __future__ import annotations

import os
import sys


def record_ends(path: str) -> list[int]:
    """Byte offsets just after each "$$$$" line."""
    ends, at = [], 0
    with open(path, "rb") as sdf:
        for line in sdf:
            at += len(line)
            if line.rstrip(b"\r\n") == b"$$$$":
                ends.append(at)
    return ends


def split(path: str, parts: int, folder: str) -> list[str]:
    ends = record_ends(path)
    size = os.path.getsize(path)
    shares = parts * (parts + 1) // 2
    cuts, taken = [], 0
    for k in range(1, parts):
        taken += k
        target = size * taken // shares
        cuts.append(min((e for e in ends if e >= target), default=size))
    cuts.append(size)
    os.makedirs(folder, exist_ok=True)
    names, start = [], 0
    with open(path, "rb") as sdf:
        for k, end in enumerate(cuts, 1):
            name = os.path.join(folder, f"part-{k}.sdf")
            with open(name, "wb") as out:
                out.write(sdf.read(end - start))
            names.append(name)
            start = end
    return names


if __name__ == "__main__":
    for name in split(sys.argv[1], int(sys.argv[2]), sys.argv[3]):
        print(name)
