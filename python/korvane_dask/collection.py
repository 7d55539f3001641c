"""korvane-dask index and korvane-dask find --against: a collection index
built on the workers, and new records checked against it there.

index: each input file is indexed by `korvane-dupes index` on a worker into
a part of the work folder (one task per file: an index keeps each record's
byte offset in its own file, so a file is the natural part); the driver
then joins the parts in the order of the inputs with `korvane-dupes index
--merge`, which gives the index that `korvane-dupes index` makes of the
same files on one machine. A part is written under a temporary name and
renamed, so a task run again after a lost worker makes it afresh.

find --against: a check of new records against an index is a few lookups
per record, so it is one task: `korvane-dupes find --against` on a worker,
its rows written to the work folder and copied to the outputs by the
driver once the task has returned.
"""

from __future__ import annotations

import os
import shutil
import sys
import types
from typing import TYPE_CHECKING, Any, Callable, Optional, Sequence, Union

from korvane_dask import driver, inputs, tasks

if TYPE_CHECKING:
    from distributed import Client

LEVEL_FLAGS = {None: [], "as-written": ["--as-written"], "structure": ["--normalize"],
               "parent": ["--parent"]}


def _common(given: dict[str, Any]) -> types.SimpleNamespace:
    o = types.SimpleNamespace(**given)
    if given.get("client") is not None and (o.scheduler or o.workers):
        raise driver.UsageError("a client, a scheduler and a number of workers exclude each other")
    del o.client
    if o.level not in LEVEL_FLAGS:
        raise driver.UsageError(f"level: '{o.level}' is not as-written, structure or parent")
    o.work = os.fspath(o.work) if o.work is not None else None
    o.exe = driver.resolve_exe(o.exe)
    return o


def index(
    inputs_: Sequence[Union[str, os.PathLike]],
    *,
    out: Union[str, os.PathLike],
    scheduler: Optional[str] = None,
    client: Optional["Client"] = None,
    level: Optional[str] = None,
    skip_bad: bool = False,
    exe: Union[str, os.PathLike, None] = None,
    work: Union[str, os.PathLike, None] = None,
    workers: Optional[int] = None,
    quiet: bool = False,
) -> int:
    """Writes at `out` the collection index `korvane-dupes index` makes of
    the files `inputs_` (a folder gives its SD files sorted by name), each
    file indexed on a worker. Returns 0; raises as driver.find does."""
    if isinstance(inputs_, (str, os.PathLike)):
        raise driver.UsageError("inputs: give a list of files or folders, not one name")
    if not out:
        raise driver.UsageError("--out <collection.kdx> is needed")
    o = _common(dict(scheduler=scheduler, client=client, level=level, skip_bad=skip_bad,
                     exe=exe, work=work, workers=workers, quiet=quiet))
    o.inputs = [os.fspath(i) for i in inputs_]
    if not o.inputs:
        raise driver.UsageError("no input: give SD files or folders")
    o.command = "index"
    o.out = os.fspath(out)
    if o.out == "-":
        raise driver.UsageError("--out takes a file: an index is a database, not a stream")
    driver.run_on_cluster(o, client, [o.out], _index)
    return 0


def _index(o: types.SimpleNamespace, client: "Client", log: Callable[[str], None]) -> None:
    phase = driver.Phase(log)
    work = o.work_folder
    options = LEVEL_FLAGS[o.level] + (["--skip-bad"] if o.skip_bad else []) + ["--quiet"]
    parts = [os.path.join(work, f"part-{i:09d}.kdx") for i in range(len(o.files))]
    stamp = dict(zip(o.files, o.stamps))
    messages = driver.each(
        client, lambda path, part: index_part(o.exe, path, part, options, stamp[path]),
        o.files, parts)
    for text in messages:
        if text:
            sys.stderr.write(text if text.endswith("\n") else text + "\n")
    phase.done(f"parts: {len(parts)} files indexed on the workers")
    # The join reads every part: it runs here, where the work folder is.
    tasks.run_tool(o.exe, ["index", "--merge"] + parts + ["--out", o.out, "--quiet"]
                   + LEVEL_FLAGS[o.level], work)
    for path, given in zip(o.files, o.stamps):
        if inputs.changed(path, given):
            raise inputs.InputError(tasks.changed_message(path))
    phase.done(f"merge: {o.out} written from {len(parts)} parts")


def index_part(exe: str, path: str, part: str, options: list[str],
               stamp: Optional[tuple[int, int, int]] = None) -> str:
    """Indexes one file into `part` (written under a temporary name and
    renamed by the tool); returns the tool's messages."""
    if stamp is not None and inputs.changed(path, stamp):
        raise inputs.InputError(tasks.changed_message(path))
    text = tasks.run_tool(exe, ["index", path, "--out", part] + options, os.path.dirname(part))
    if stamp is not None and inputs.changed(path, stamp):
        raise inputs.InputError(tasks.changed_message(path))
    return text


def against(
    new: Union[str, os.PathLike],
    *,
    collection: Union[str, os.PathLike],
    scheduler: Optional[str] = None,
    client: Optional["Client"] = None,
    level: Optional[str] = None,
    skip_bad: bool = False,
    threshold: Union[str, float, None] = None,
    similarity: Union[str, float, None] = None,
    relation: bool = False,
    exit_status: bool = False,
    out: Union[str, os.PathLike] = "-",
    table: Union[str, os.PathLike, None] = None,
    exe: Union[str, os.PathLike, None] = None,
    work: Union[str, os.PathLike, None] = None,
    workers: Optional[int] = None,
    quiet: bool = False,
) -> int:
    """Writes what `korvane-dupes find <new> --against <collection>` writes:
    the pair rows to `out` ("-": standard output), and with their header
    to `table` when given. Returns 0, or with `exit_status` 3 when anything
    matched; raises as driver.find does."""
    o = _common(dict(scheduler=scheduler, client=client, level=level, skip_bad=skip_bad,
                     exe=exe, work=work, workers=workers, quiet=quiet))
    if threshold is not None and similarity is not None:
        raise driver.UsageError("give one of --threshold and --similarity, not both")
    o.inputs = [os.fspath(new), os.fspath(collection)]
    o.out = os.fspath(out)
    o.table = os.fspath(table) if table is not None else None
    o.options = LEVEL_FLAGS[o.level] + (["--skip-bad"] if o.skip_bad else [])
    if threshold is not None:
        o.options += ["--threshold", str(threshold)]
    if similarity is not None:
        o.options += ["--similarity", str(similarity)]
    if relation:
        o.options.append("--relation")
    o.found = 0
    driver.run_on_cluster(o, client, [o.out, o.table], _against)
    return 3 if exit_status and o.found else 0


def _against(o: types.SimpleNamespace, client: "Client", log: Callable[[str], None]) -> None:
    phase = driver.Phase(log)
    new, collection = o.files
    rows = os.path.join(o.work_folder, "against.table")
    [messages] = driver.each(
        client, lambda _: check_part(o.exe, new, collection, rows, o.options), [0])
    if messages and not o.quiet:
        sys.stderr.write(messages if messages.endswith("\n") else messages + "\n")
    with open(rows, "rb") as f:
        o.found = max(0, sum(1 for _ in f) - 1)
    phase.done(f"check: {o.found} pairs of {new} against {collection}")
    for path, given in zip(o.files, o.stamps):
        if inputs.changed(path, given):
            raise inputs.InputError(tasks.changed_message(path))
    # The table is the rows with their header, the pair lines the rows; as
    # find --against, a table takes the rows from standard output.
    if o.table:
        _copy_rows(rows, o.table, header=True)
    if o.out != "-":
        _copy_rows(rows, o.out, header=False)
    elif not o.table:
        with open(rows, "rb") as f:
            f.readline()
            shutil.copyfileobj(f, sys.stdout.buffer)
        sys.stdout.buffer.flush()


def _copy_rows(rows: str, out: str, header: bool) -> None:
    """The rows file, with or without its header line, to `out` through a
    temporary name beside it."""
    temporary = os.path.join(os.path.dirname(os.path.abspath(out)),
                             f".{os.path.basename(out)}.{tasks.attempt()}.part")
    try:
        with open(rows, "rb") as f, open(temporary, "wb") as w:
            if not header:
                f.readline()
            shutil.copyfileobj(f, w)
        os.replace(temporary, out)
    finally:
        tasks.remove([temporary])


def check_part(exe: str, new: str, collection: str, rows: str, options: list[str]) -> str:
    """`korvane-dupes find <new> --against <collection>` with its rows (and
    their header) written to `rows`; returns the tool's messages."""
    return tasks.run_tool(exe, ["find", new, "--against", collection, "--table", rows] + options,
                          os.path.dirname(rows))
