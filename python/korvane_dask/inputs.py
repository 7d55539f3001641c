"""The inputs of a run: SD files in the order given and their byte ranges."""

from __future__ import annotations

import os
from typing import Iterable, Optional, Sequence

SD_EXTENSIONS = (".sdf", ".sd")


def list_inputs(paths: Iterable[str]) -> list[str]:
    """The SD files of `paths` in order; a folder gives its SD files (.sdf,
    .sd, any letter case) sorted by name, not descending into subfolders."""
    files = []
    for path in paths:
        if os.path.isdir(path):
            names = sorted(
                name
                for name in os.listdir(path)
                if name.lower().endswith(SD_EXTENSIONS)
                and os.path.isfile(os.path.join(path, name))
            )
            if not names:
                raise InputError(f"{path}: the folder holds no SD file (*.sdf, *.sd)")
            files.extend(os.path.join(path, name) for name in names)
        elif os.path.isfile(path):
            files.append(path)
        elif os.path.exists(path):
            # A pipe or a device: the workers seek to byte ranges of the
            # file, and each would read the stream from wherever it stands.
            raise InputError(f"{path}: not a regular file: the workers read byte ranges of "
                             "it; copy it into a file first")
        else:
            raise InputError(f"{path}: no such file or folder")
    return files


def refuse_overwriting(outputs: Iterable[Optional[str]], files: Sequence[str]) -> None:
    """Raises InputError before anything is written when an output names one
    of the input SD files (the same file by device and inode, or the same
    resolved path when the output does not exist yet); "-" and None skip."""
    for output in outputs:
        if output in (None, "", "-"):
            continue
        for path in files:
            if os.path.exists(output):
                same = os.path.samefile(output, path)
            else:
                same = os.path.realpath(output) == os.path.realpath(path)
            if same:
                raise InputError(f"Refused to write {output}: it is the input file {path}. "
                                 "Nothing was written.")


def byte_ranges(files: Iterable[str], range_size: int) -> list[tuple[str, int, int]]:
    """(file, start, end) pieces of about range_size bytes, in input order.
    The cuts fall anywhere: `keys` gives each record to the range it starts
    in, so the pieces together give every record once."""
    if range_size < 1:
        raise ValueError("the range size must be at least one byte")
    pieces = []
    for path in files:
        size = os.path.getsize(path)
        start = 0
        while True:
            end = start + range_size
            pieces.append((path, start, end if end < size else size))
            if end >= size:
                break
            start = end
    return pieces


def stamp_of(path: str) -> tuple[int, int, int]:
    """What tells a file rewritten, appended to or replaced from the file as
    it was: its size, its modification time and its inode."""
    st = os.stat(path)
    return st.st_size, st.st_mtime_ns, st.st_ino


def changed(path: str, stamp: tuple[int, int, int]) -> bool:
    """Whether the file at `path` is no longer the one `stamp` was taken of
    (also when it is gone)."""
    try:
        return stamp_of(path) != tuple(stamp)
    except OSError:
        return True


class InputError(Exception):
    """An input that cannot be used, with a message naming it."""
