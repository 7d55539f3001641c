"""korvane-dask find: the single-machine `find` over many SD files on a Dask
cluster, as a command (`main`) and as a function (`find`).

The run, each step on the workers unless said otherwise:
  1. every input is cut into byte ranges of about 64 MB and `keys` writes
     each range's rows (offset, title, key, norm, vector) to the work folder;
     the driver numbers the compounds over the inputs in the order given
     from the rows counted per range;
  2. exact mode: the rows are shuffled by key, and each key's records are a
     group whose members pair with each other; threshold mode: the rows are
     shuffled into bands of the norm of width t, each band cut into chunks,
     and `near` compares each chunk with the others of its band and with
     those of the next band, writing each pair both ways round into sorted
     files per block of compound numbers; one `leaders` task then makes the
     leader clusters of all the pairs (a compound's cluster depends on those
     of the compounds before it);
  3. the pairs go to blocks of compound numbers (exact mode: shuffled
     there); each block writes its pair lines and pair-table rows in order
     and sends its compounds' group rows on to the block of their group,
     which writes them;
  4. the driver concatenates the blocks' files in order.

Every shuffle goes through files in the work folder: a map task (one per
range, per partition or per batch of near files) writes its rows into
<work>/shuffle/<stage>/<partition>/<task>.tsv, and one reduce task per
partition reads only its partition's files; the driver removes a stage's
files once every task reading them has returned, so a task that Dask runs
again after losing a worker finds its inputs (see tasks.py). The
partitions of the keys and of the bands are as many as the ranges, so each
holds about a range's rows; a block's pairs arrive as files sorted by
compound and are merged as streams. A worker's memory thus follows the
range size, the chunk size, the block size and the largest group, not the
number of records or pairs, and nothing but counts and paths passes
between the processes. The driver holds one number per range; with a threshold,
the `leaders` task holds two bits per compound, and each block task the
clusters of the compounds in one.

The outputs are written under temporary names and renamed only when the
whole run has gone well and no input has changed since it started; a run
that fails or is stopped (Ctrl-C) cancels its tasks, removes its work
folder and leaves every output as it was.
"""

from __future__ import annotations

import argparse
import functools
import math
import importlib.util
import os
import shutil
import signal
import sys
import tempfile
import threading
import time
import types
from typing import TYPE_CHECKING, Any, Callable, Iterable, Optional, Sequence, Union

from korvane_dask import inputs, tasks
from korvane_dask.inputs import changed, list_inputs, refuse_overwriting, stamp_of

if TYPE_CHECKING:
    from distributed import Client, LocalCluster

__all__ = ["USAGE", "FileError", "UsageError", "WorkerError", "find", "main", "parse"]

# The prefix of a run's own folder in --work, so that one left behind by a
# killed driver says whose it is.
WORK_PREFIX = "korvane-dask-work-"

USAGE = """\
usage: korvane-dask find <sdf or folder>... [--scheduler <address>]
           [--threshold <t> | --similarity <s>] [--table <file>] [--groups <file>]
           [--out <file>]
           [--as-written | --normalize | --parent] [--skip-bad]
           [--exe <korvane-dupes>] [--work <folder>]
           [--range-mb <n>] [--block <n>] [--chunk <n>] [--workers <n>] [--quiet]
  (or python3 -m korvane_dask find ...)
  Prints the same pair lines, and writes the same tables, as korvane-dupes
  find on the concatenation of the inputs (compound numbers run over the
  inputs in the order given; a folder gives its SD files sorted by name).
  An input may also be a SMILES file or a CSV/TSV table, uncompressed, each
  row a record as find reads it; a range takes the rows that start in it.
  --scheduler  a running Dask scheduler (tcp://host:8786); without it a local
               cluster starts with one worker process per core
  --threshold  pairs at distance <= t instead of exact duplicates
  --similarity pairs whose count similarity is >= s (0 < s <= 1), as find's
  --table, --groups  find's pair and group tables
  --out        the pair lines (default: - for standard output)
  --as-written, --normalize (the default: the structure level), --parent
               the matching level, as find's
  --exe        korvane-dupes on the workers (default: $KORVANE_DUPES, else
               korvane-dupes on the PATH)
  --work       a folder every worker and the driver see at the same path; the
               run works in a new folder korvane-dask-work-* in it, named on
               the terminal and removed at the end (default: the current
               folder)
  --range-mb   size of the byte ranges (default 64)
  --block      at most this many compounds per output block (default
               1000000; a run makes at least two blocks per worker)
  --chunk      records per chunk of a band of norms, or of sums of counts
               with --similarity (default 20000)
  --workers    worker processes of the local cluster (default: one per core)
  --quiet      no progress lines

usage: korvane-dask index <sdf or folder>... --out <collection.kdx>
           [--as-written | --normalize | --parent] [--skip-bad] [--scheduler ...]
  Writes the collection index korvane-dupes index makes of the files: each
  file is indexed on a worker, and the parts are joined in the order given.
usage: korvane-dask find <new> --against <collection.kdx> [--threshold <t> |
           --similarity <s>] [--relation] [--exit-status] [--table <file>]
           [--out <file>] [--as-written | --normalize | --parent] [--scheduler ...]
  Writes what korvane-dupes find <new> --against <collection.kdx> writes: one
  row per pair of a new record and a collection record (--table: with a
  header); with --exit-status the status is 3 when anything matched. The
  check runs as one task on a worker.
"""


class UsageError(ValueError):
    """An option or a combination of options that cannot be used; the
    command prints it with the usage and exits with status 2."""


class WorkerError(Exception):
    """Workers that cannot run the tasks, named in the message."""


class FileError(Exception):
    """A file of the run that cannot be written or read: the work folder
    (read-only, full) or an output; the message names it."""


def file_error(e: OSError) -> FileError:
    """The one line that says which file failed and why."""
    where = f"{e.filename}: " if e.filename else ""
    why = e.strerror or str(e) or type(e).__name__
    return FileError(f"korvane-dask find: {where}{why}; no output was written")


def parse(argv: Sequence[str]) -> dict[str, Any]:
    """The keyword arguments of `find` for a command line that starts with
    "find". Raises UsageError, or SystemExit(0) after printing the usage for
    -h / --help."""
    if not argv or argv[0] in ("-h", "--help", "help"):
        raise SystemExit(print(USAGE, end="") or 0)
    if argv[0] not in ("find", "index"):
        raise UsageError(f"unknown command '{argv[0]}'")
    p = argparse.ArgumentParser(prog=f"korvane-dask {argv[0]}", add_help=False)
    p.add_argument("inputs", nargs="*")
    p.add_argument("--scheduler")
    p.add_argument("--threshold")
    p.add_argument("--similarity")
    p.add_argument("--table")
    p.add_argument("--groups")
    p.add_argument("--out", default="-")
    p.add_argument("--normalize", action="store_true")
    p.add_argument("--as-written", action="store_true")
    p.add_argument("--parent", action="store_true")
    p.add_argument("--skip-bad", action="store_true")
    p.add_argument("--exe")
    p.add_argument("--work")
    p.add_argument("--range-mb", type=float, default=64.0)
    p.add_argument("--block", type=int, default=1_000_000)
    p.add_argument("--chunk", type=int, default=20_000)
    p.add_argument("--workers", type=int)
    p.add_argument("--quiet", action="store_true")
    p.add_argument("--against")
    p.add_argument("--relation", action="store_true")
    p.add_argument("--exit-status", action="store_true")
    p.add_argument("-h", "--help", action="store_true")
    p.error = lambda message: (_ for _ in ()).throw(UsageError(message))
    o = vars(p.parse_args(argv[1:]))
    if o.pop("help"):
        raise SystemExit(print(USAGE, end="") or 0)
    named = [word for word, flag in (("as-written", o.pop("as_written")),
                                     ("structure", o.pop("normalize")),
                                     ("parent", o.pop("parent"))) if flag]
    if len(named) > 1:
        raise UsageError("--as-written, --normalize and --parent exclude each other")
    o["level"] = named[0] if named else None
    command = argv[0]
    if command == "find" and o["against"] is None:
        for name in ("relation", "exit_status"):
            if o.pop(name):
                raise UsageError(f"--{name.replace('_', '-')} goes with --against only")
        del o["against"]
        return o
    # index and find --against take only what they use.
    used = {"index": ("inputs", "scheduler", "out", "level", "skip_bad", "exe", "work",
                      "workers", "quiet"),
            "find": ("inputs", "scheduler", "against", "threshold", "similarity", "table",
                     "out", "level", "skip_bad", "exe", "work", "workers", "quiet",
                     "relation", "exit_status")}[command]
    defaults = {"out": "-", "range_mb": 64.0, "block": 1_000_000, "chunk": 20_000}
    for name, value in o.items():
        if name not in used and value not in (None, False, defaults.get(name)):
            raise UsageError(f"--{name.replace('_', '-')} does not go with "
                             f"{'index' if command == 'index' else 'find --against'}")
    kept = {name: o[name] for name in used}
    if command == "index":
        if kept["out"] == "-":
            raise UsageError("--out <collection.kdx> is needed")
        kept["inputs_"] = kept.pop("inputs")
        kept["command"] = "index"
    else:
        if len(kept["inputs"]) != 1:
            raise UsageError("find --against checks one new file")
        kept["new"] = kept.pop("inputs")[0]
        kept["collection"] = kept.pop("against")
        kept["command"] = "against"
    return kept


def find(
    inputs: Iterable[Union[str, os.PathLike]],
    *,
    scheduler: Optional[str] = None,
    client: Optional[Client] = None,
    threshold: Union[str, float, None] = None,
    similarity: Union[str, float, None] = None,
    table: Union[str, os.PathLike, None] = None,
    groups: Union[str, os.PathLike, None] = None,
    out: Union[str, os.PathLike] = "-",
    level: Optional[str] = None,
    skip_bad: bool = False,
    exe: Union[str, os.PathLike, None] = None,
    work: Union[str, os.PathLike, None] = None,
    range_mb: float = 64.0,
    block: int = 1_000_000,
    chunk: int = 20_000,
    workers: Optional[int] = None,
    quiet: bool = False,
) -> int:
    """Writes what `korvane-dupes find` writes for the concatenation of the
    SD files `inputs` (a folder gives its SD files sorted by name): the pair
    lines to `out` ("-": standard output), and the pair and group tables to
    `table` and `groups` when given. Returns 0. `level` is the matching
    level, "as-written", "structure" (the default, as find's) or "parent".

    The work runs on `client` when given (left open), else on the scheduler
    at `scheduler`, else on a local cluster of `workers` processes (default:
    one per core), started and stopped here. Every worker must be able to
    import this package and to run `exe` (default: $KORVANE_DUPES, else
    korvane-dupes on the PATH), and must see the inputs and `work` (default:
    the current folder) at the same paths as this process.

    Raises UsageError for options that cannot be used, InputError for
    inputs that cannot be read, that change during the run, or an output
    that would overwrite an input (before anything is written), WorkerError
    when a worker cannot import this package or a task keeps losing its
    workers, ToolError when korvane-dupes fails on a worker (its message
    names the file and record) and FileError when the work folder or an
    output cannot be written (read-only, full). Whatever ends the run early,
    KeyboardInterrupt too, its tasks are cancelled, its work folder is
    removed and no output is written."""
    o = _options(inputs, scheduler=scheduler, client=client, threshold=threshold,
                 similarity=similarity, table=table,
                 groups=groups, out=out, level=level, skip_bad=skip_bad, exe=exe,
                 work=work, range_mb=range_mb, block=block, chunk=chunk, workers=workers,
                 quiet=quiet)
    run_on_cluster(o, client, [o.out, o.table, o.groups], run)
    return 0


def run_on_cluster(o: types.SimpleNamespace, client: Optional[Client],
                   outputs: Sequence[Optional[str]],
                   body: Callable[[types.SimpleNamespace, Client, Callable[[str], None]], None]
                   ) -> None:
    """Runs body(o, client, log) in a work folder of its own, on `client`
    when given (left open), else on o.scheduler or a local cluster started
    and stopped here. The inputs (o.inputs) are listed into o.files and
    stamped into o.stamps first, and `outputs` that would overwrite one are
    refused before any worker starts. Whatever ends the run, its tasks are
    stopped and its work folder removed."""
    command = getattr(o, "command", "find")
    log = (lambda message: None) if o.quiet else (lambda message: _log(message, command))
    o.work_folder = None
    try:
        # Before any worker starts: an output onto an input would destroy it.
        o.files = list_inputs(o.inputs)
        refuse_overwriting(outputs, o.files)
        o.stamps = [stamp_of(path) for path in o.files]
        # A folder of its own, so files of another run never mix in.
        parent = os.path.abspath(o.work or os.getcwd())
        os.makedirs(parent, exist_ok=True)
        o.work_folder = tempfile.mkdtemp(prefix=WORK_PREFIX, dir=parent)
        log(f"work folder {o.work_folder} (removed at the end)")
        if client is not None:
            check_workers(client)
            body(o, client, log)  # the caller's client stays open
            return
        client, cluster = start_client(o, log)
        try:
            check_workers(client)
            body(o, client, log)
        except BaseException:
            # The folder first: a task still running sees it gone and stops
            # its korvane-dupes before its worker is closed under it.
            stop_tasks(o.work_folder)
            raise
        finally:
            client.close()
            if cluster is not None:
                cluster.close()
    except OSError as e:
        raise file_error(e) from None
    finally:
        if o.work_folder is not None:
            shutil.rmtree(o.work_folder, ignore_errors=True)


def stop_tasks(work_folder: str) -> None:
    """Removes the work folder and gives the tasks' watch of it
    (tasks.run_tool) the time to notice."""
    shutil.rmtree(work_folder, ignore_errors=True)
    time.sleep(1.0)


def _options(inputs: Iterable[Union[str, os.PathLike]], **given: Any) -> types.SimpleNamespace:
    """The checked options of a run; what the workers' tasks are given of
    them is paths, numbers and texts only."""
    o = types.SimpleNamespace(**given)
    del o.client  # the tasks carry `o`, never the client
    if isinstance(inputs, (str, os.PathLike)):
        raise UsageError("inputs: give a list of SD files or folders, not one name")
    o.inputs = [os.fspath(i) for i in inputs]
    if not o.inputs:
        raise UsageError("no input: give SD files or folders")
    if given["client"] is not None and (o.scheduler or o.workers):
        raise UsageError("a client, a scheduler and a number of workers exclude each other")
    for name in ("table", "groups", "work"):
        value = getattr(o, name)
        setattr(o, name, os.fspath(value) if value is not None else None)
    o.out = os.fspath(o.out)
    if o.level not in (None, "as-written", "structure", "parent"):
        raise UsageError(f"level: '{o.level}' is not as-written, structure or parent")
    if not (o.range_mb > 0 and o.block >= 1 and o.chunk >= 1):
        raise UsageError("--range-mb, --block and --chunk must be positive")
    if o.threshold is not None:
        try:
            o.threshold_value = float(o.threshold)
        except (TypeError, ValueError):
            raise UsageError(f"--threshold: '{o.threshold}' is not a number")
        # As korvane-dupes find: no pair is at a negative distance.
        if not math.isfinite(o.threshold_value) or o.threshold_value < 0:
            raise UsageError(f"--threshold needs a distance of 0 or more, not '{o.threshold}'")
        if not isinstance(o.threshold, str):
            # `near` gets the shortest text that reads back as the same double.
            o.threshold = repr(o.threshold_value)
    if o.similarity is not None:
        if o.threshold is not None:
            raise UsageError("give one of --threshold and --similarity, not both")
        try:
            o.similarity_value = float(o.similarity)
        except (TypeError, ValueError):
            raise UsageError(f"--similarity: '{o.similarity}' is not a number")
        if not 0.0 < o.similarity_value <= 1.0:
            raise UsageError(f"--similarity: '{o.similarity}' is not a similarity above 0 and "
                             "at most 1")
        if not isinstance(o.similarity, str):
            o.similarity = repr(o.similarity_value)
    o.exe = resolve_exe(o.exe)
    return o


def resolve_exe(exe: Union[str, os.PathLike, None]) -> str:
    """The absolute path of korvane-dupes: `exe`, else $KORVANE_DUPES, else
    korvane-dupes on the PATH; UsageError when there is none."""
    name = os.fspath(exe) if exe is not None else (
        os.environ.get("KORVANE_DUPES") or "korvane-dupes")
    found = shutil.which(name) if os.sep not in name else name
    if not found:
        raise UsageError(f"--exe: {name} not found (set --exe or KORVANE_DUPES)")
    return os.path.abspath(found)


def _log(message: str, command: str = "find") -> None:
    sys.stderr.write(f"korvane-dask {command}: {message}\n")


def start_client(o: types.SimpleNamespace,
                 log: Callable[[str], None]) -> tuple[Client, Optional[LocalCluster]]:
    """A client of the scheduler at o.scheduler, or of a new local cluster
    (returned too, for closing) of o.workers single-threaded processes. Its
    processes start from this interpreter with its sys.path, so they import
    this package from wherever this process did."""
    from dask.distributed import Client, LocalCluster

    if o.scheduler:
        return Client(o.scheduler), None
    workers = o.workers or os.cpu_count() or 1
    # Ctrl-C on a terminal goes to every process started from it: the
    # workers (and the tools they start) leave it to this process, which
    # stops their tasks and closes them. An ignored signal stays ignored in
    # the processes started meanwhile.
    main_thread = threading.current_thread() is threading.main_thread()
    interrupt = signal.signal(signal.SIGINT, signal.SIG_IGN) if main_thread else None
    try:
        # Dask's usual dashboard port; another one when it is taken.
        cluster = LocalCluster(
            n_workers=workers,
            threads_per_worker=1,
            processes=True,
            dashboard_address=":8787",
            silence_logs=40,
        )
    finally:
        if main_thread:
            signal.signal(signal.SIGINT, interrupt)
    link = cluster.dashboard_link
    if importlib.util.find_spec("bokeh") is None:
        link += " (its pages need the Python package bokeh)"
    log(f"local cluster of {workers} worker{'s' if workers != 1 else ''}, dashboard {link}")
    return Client(cluster), cluster


def check_workers(client: Client) -> None:
    """Raises WorkerError naming the workers present that cannot import this
    package: each would fail its first task. Nothing sends it to them; like
    any library a Dask task uses, it is installed where the workers run."""
    found = client.run(importlib.util.find_spec, "korvane_dask")
    missing = sorted(worker for worker, where in found.items() if where is None)
    if missing:
        raise WorkerError(
            f"korvane-dask find: the workers {', '.join(missing)} cannot import korvane_dask: "
            "install the package korvane-dask for the Python of every worker")


def each(client: Client, function: Callable[..., Any], *iterables: Iterable[Any]) -> list[Any]:
    """Runs function over the iterables on the workers; their results, in
    order. When one fails, or the wait is interrupted, the others are
    cancelled: a stopped run leaves no task behind on the cluster."""
    from distributed import KilledWorker

    futures = client.map(function, *iterables, pure=False)
    try:
        # Waiting here rather than in gather: Ctrl-C then stops this loop,
        # not one of the client's own waits, which would leave them
        # half-done and complaining on the terminal.
        done = 0
        while done < len(futures):
            if futures[done].done():
                done += 1
            elif any(f.status == "error" for f in futures[done:]):
                break
            else:
                time.sleep(0.05)
        return client.gather(futures)
    except BaseException as e:
        try:
            client.cancel(futures, force=True)
        except Exception:  # a lost scheduler: nothing left to cancel
            pass
        if isinstance(e, KilledWorker):
            # Dask gives up on a task whose workers died one after another.
            raise WorkerError(f"korvane-dask find: the workers running one task died one "
                              f"after another ({e})") from None
        raise


class Phase:
    """One progress line per phase of the run, with its counts and time."""

    def __init__(self, log: Callable[[str], None]) -> None:
        self.log, self.started = log, time.monotonic()

    def done(self, message: str) -> None:
        now = time.monotonic()
        self.log(f"{message} ({now - self.started:.2f} s)")
        self.started = now


def run(o: types.SimpleNamespace, client: Client, log: Callable[[str], None]) -> None:
    started = time.monotonic()
    phase = Phase(log)
    files = o.files
    pieces = inputs.byte_ranges(files, int(o.range_mb * 1024 * 1024))
    work = o.work_folder
    shuffles = os.path.join(work, "shuffle")
    # The stages' folders are the driver's: a task makes only partitions in
    # them, so once the work folder is removed no late task makes it again.
    for stage in ("texts", "keys", "bands", "pairs", "members"):
        os.makedirs(os.path.join(shuffles, stage))
    # The matching level as find reads it: the structure level unless named.
    level_flag = {None: [], "as-written": ["--as-written"], "structure": ["--normalize"],
                  "parent": ["--parent"]}[o.level]
    options = level_flag + (["--skip-bad"] if o.skip_bad else [])
    measured = o.threshold is not None or o.similarity is not None
    if measured:
        options.append("--vectors")  # only the bands need them

    # 1. Keys of every range, numbered over the inputs in order.
    key_paths = [os.path.join(work, f"keys-{i:09d}.tsv") for i in range(len(pieces))]
    stamp = dict(zip(files, o.stamps))
    # Only the vocabulary of the records as written may merge fragment
    # texts that differ in letter case: the texts are gathered for it alone.
    texts = o.level == "as-written"
    counts = each(client, lambda p, out: tasks.keys_of_range(o.exe, p[0], p[1], p[2], out,
                                                              options, stamp[p[0]], texts),
                  pieces, key_paths)
    first, records = [], 1
    for (n, messages) in counts:
        first.append(records)
        records += n
        if messages:
            sys.stderr.write(messages if messages.endswith("\n") else messages + "\n")
    records -= 1
    phase.done(f"keys: {records} records in {len(pieces)} ranges of {len(files)} files")
    # At least two output blocks per worker, so the writing of the pair lines
    # and tables is shared out too; the output is the same bytes whatever
    # the blocks.
    workers = max(1, len(client.run(os.getpid)))
    o.block = max(1, min(o.block, -(-records // (2 * workers))))
    key_files = list(zip(key_paths, first))
    partitions = max(1, len(pieces))
    # Read as chemists read them, texts differing in case are different
    # fragments in the keys and in find alike; only the vocabulary of the
    # records as written may merge them.
    if o.level == "as-written":
        texts, variants = warn_case_variants(client, key_files, os.path.join(shuffles, "texts"),
                                             partitions)
        phase.done(f"texts: {texts} fragment texts of the ranges, {variants} differing from "
                   "another only in letter case")
    tasks_of = range(len(key_files))

    # 2. The pairs, both ways round, sorted into files per block of their
    # first compound.
    pair_stage = os.path.join(shuffles, "pairs")
    block = o.block
    labels = measured
    if not measured:
        stage = os.path.join(shuffles, "keys")
        rows = each(client, functools.partial(tasks.partition_exact, stage=stage,
                                              partitions=partitions),
                    key_paths, first, tasks_of)
        tasks.remove(key_paths)
        keyed = sum(n for part in rows for n in part.values())
        pairs = each(client, functools.partial(tasks.exact_pairs, stage, pair_stage=pair_stage,
                                               block_size=block),
                     tasks.partitions_of(stage))
        shutil.rmtree(stage)
        phase.done(f"pairs: {sum(pairs) // 2} of equal keys among {keyed} records in "
                   f"{partitions} partitions, to blocks of {block} compounds")
    else:
        threshold_pairs(o, client, key_files, partitions, shuffles, pair_stage, phase)

    # 3. Blocks of compounds: pair lines and pair table, then group table.
    member_stage = os.path.join(shuffles, "members")
    if labels:
        blocks = each(client, functools.partial(tasks.pair_block, o.exe, work, pair_stage,
                                                block_size=block, member_stage=member_stage),
                      tasks.partitions_of(pair_stage))
    else:
        blocks = each(client, functools.partial(tasks.write_pair_block, work, pair_stage,
                                                block_size=block, member_stage=member_stage),
                      tasks.partitions_of(pair_stage))
    shutil.rmtree(pair_stage)
    tasks.remove(tasks.all_labels(work))
    done = each(client, functools.partial(tasks.write_group_block, work, member_stage),
                tasks.partitions_of(member_stage))
    shutil.rmtree(shuffles)
    grouped = sum(n for _, n in done)
    phase.done(f"blocks: {len(blocks)} of pair lines and tables, {len(done)} of groups "
               f"({grouped} compounds)")

    # 4. The files, in block order, renamed into place only once all are
    # whole and the inputs are still those the run read.
    outputs = [(o.out, "lines", None)]
    # With a similarity the tables give it beside the distance.
    measures = "distance\tsimilarity" if o.similarity is not None else "distance"
    if o.table:
        outputs.append((o.table, "table", f"cpd1\tcpd2\ttitle1\ttitle2\t{measures}\tgroup\n"))
    if o.groups:
        outputs.append((o.groups, "groups", "group\tcpd\ttitle\tkept\n" if not labels
                        else f"group\tcpd\ttitle\tkept\t{measures}\n"))
    write_outputs(outputs, work, o.files, o.stamps)
    pair_count, group_count = count_pairs(work)
    if not o.quiet:
        elapsed = time.monotonic() - started
        memory = client.run(tasks.peak_memory).values()
        log(f"{len(files)} files, {records} records read, {pair_count} pairs in "
            f"{group_count} groups ({grouped} compounds); {len(pieces)} ranges, "
            f"{len(blocks)} blocks on {len(memory)} workers ({elapsed:.2f} s, "
            f"{records / max(elapsed, 1e-9):.0f} records/s); peak memory per worker: "
            f"{max(m[0] for m in memory):.0f} MB Python, "
            f"{max(m[1] for m in memory):.0f} MB korvane-dupes")


def warn_case_variants(client: Client, key_files: Sequence[tuple[str, int]], stage: str,
                       partitions: int) -> tuple[int, int]:
    """Says when the inputs hold fragment texts that differ only in letter
    case: single-machine find may count them apart where the keys count
    them together (see FragmentCountKey.h), so its pairs may differ.
    Returns the number of texts of the ranges (a text counted once per
    range holding it) and the number of texts with such a variant."""
    sent = each(client, functools.partial(tasks.partition_texts, stage=stage, partitions=partitions),
         [path for path, _ in key_files], range(len(key_files)))
    found = each(client, functools.partial(tasks.variants_of_partition, stage),
                 tasks.partitions_of(stage))
    tasks.remove(tasks.texts_path(path) for path, _ in key_files)
    shutil.rmtree(stage)
    variants = sorted(v for part in found for v in part)
    for spellings in variants[:20]:
        shown = ", ".join(s.decode("utf-8", "replace") for s in spellings)
        sys.stderr.write(
            f"korvane-dask find: warning: the fragment texts {shown} differ only in letter "
            "case; the keys count them as one, find counts them apart unless its "
            "vocabulary's hash puts them together, so pairs of records holding them may "
            "differ from find's\n")
    if len(variants) > 20:
        sys.stderr.write(f"korvane-dask find: warning: {len(variants) - 20} more such texts\n")
    return sum(n for part in sent for n in part.values()), len(variants)


def threshold_pairs(o: types.SimpleNamespace, client: Client,
                    key_files: Sequence[tuple[str, int]], partitions: int, shuffles: str,
                    pair_stage: str, phase: Phase) -> None:
    """Writes every pair within the threshold (or of the similarity) into
    pair_stage, and the labels of their groups into the work folder."""
    work = o.work_folder
    similar = o.similarity is not None
    if similar:
        bands = tasks.SumBands(o.similarity_value)
        measure = ["--similarity", o.similarity]
    else:
        t = o.threshold_value
        if not t >= 0.0:
            # find's rule: no distance is <= a negative threshold.
            tasks.remove(path for path, _ in key_files)
            return
        bands = tasks.NormBands(t)
        measure = ["--threshold", o.threshold]
    stage = os.path.join(shuffles, "bands")
    each(client, functools.partial(tasks.partition_bands, stage=stage, partitions=partitions,
                                   bands=bands),
         [p for p, _ in key_files], [f for _, f in key_files], range(len(key_files)))
    tasks.remove(path for path, _ in key_files)
    written = each(client, functools.partial(tasks.write_chunks, stage, work=work,
                                             chunk=o.chunk),
                   tasks.partitions_of(stage))
    shutil.rmtree(stage)
    chunks = [w for part in written for w in part]
    phase.done(f"bands: {sum(w[3] for w in chunks)} records in "
               f"{len({w[0] for w in chunks})} bands of {bands.of}, {len(chunks)} chunks")
    by_band = {}
    for b, c, path, n in (w for part in written for w in part):
        by_band.setdefault(b, []).append(path)
    # Each chunk against itself, the later chunks of its band and those of
    # the next band; one near for up to three of those at a time, so a task
    # holds at most four chunks, and the first also pairs within the chunk.
    jobs = []
    for b, paths in by_band.items():
        paths.sort()
        following = sorted(by_band.get(b + 1, []))
        for i, a in enumerate(paths):
            others = paths[i + 1:] + following
            jobs.append((a, others[:3], True))
            jobs.extend((a, others[k:k + 3], False) for k in range(3, len(others), 3))
    # The largest comparisons first, so that the phase does not end waiting
    # on one begun last; any order gives the same files.
    size = {path: os.path.getsize(path) for paths in by_band.values() for path in paths}
    jobs.sort(key=lambda job: -size[job[0]] * (size[job[0]] * job[2]
                                               + sum(size[p] for p in job[1])))
    # Each pair both ways round, sorted into files per block of its first
    # compound, as the blocks read them.
    pairs = each(client, lambda i, job: tasks.near_to_blocks(
        o.exe, measure, job[0], job[1], job[2], pair_stage, o.block, f"{i:09d}"),
        range(len(jobs)), jobs)
    tasks.remove(path for paths in by_band.values() for path in paths)
    phase.done(f"near: {len(jobs)} comparisons of chunks, {sum(pairs)} pairs to blocks of "
               f"{o.block} compounds")
    met = each(client, lambda _: tasks.leaders(o.exe, pair_stage, work, o.block, similar),
               [0])[0]
    phase.done(f"leaders: the clusters of {met} compounds in a pair")


def write_outputs(outputs: Sequence[tuple[str, str, Optional[str]]], work: str,
                  files: Sequence[str], stamps: Sequence[tuple[int, int, int]]) -> None:
    """Joins the blocks' files of each kind into its output (path, kind,
    header). Every file goes to a temporary name beside it first; when one
    fails, or an input has changed since the run started, the temporaries
    are removed and the outputs stay as they were. Standard output ("-")
    comes last, when nothing else can fail."""
    temporaries = {}
    try:
        for path, kind, header in outputs:
            if path == "-":
                continue
            # Beside the output, so the rename stays in one file system; made
            # with the usual mode, as the output would be.
            temporary = os.path.join(os.path.dirname(os.path.abspath(path)),
                                     f".{os.path.basename(path)}.{tasks.attempt()}.part")
            handle = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
            temporaries[path] = temporary
            with tasks.naming(temporary), os.fdopen(handle, "wb") as out:
                write_joined(out, work, kind, header)
        for path, stamp in zip(files, stamps):
            if changed(path, stamp):
                raise inputs.InputError(tasks.changed_message(path))
        for path, kind, header in outputs:
            if path == "-":
                write_joined(sys.stdout.buffer, work, kind, header)
                sys.stdout.buffer.flush()
        for path, temporary in list(temporaries.items()):
            os.replace(temporary, path)
            del temporaries[path]
    finally:
        tasks.remove(temporaries.values())


def write_joined(out: Any, work: str, kind: str, header: Optional[str]) -> None:
    names = sorted(n for n in os.listdir(work) if n.startswith("block-") and n.endswith("." + kind))
    if header:
        out.write(header.encode())
    for name in names:
        with open(os.path.join(work, name), "rb") as block:
            shutil.copyfileobj(block, out, 1 << 20)


def count_pairs(work: str) -> tuple[int, int]:
    pairs = groups = 0
    for name in os.listdir(work):
        if name.endswith(".table"):
            with open(os.path.join(work, name), "rb") as rows:
                pairs += sum(1 for _ in rows)
        elif name.endswith(".groups"):
            with open(os.path.join(work, name), "rb") as rows:
                groups += sum(1 for row in rows if row.split(b"\t")[3].rstrip(b"\n") == b"1")
    return pairs, groups


def main(argv: Optional[Sequence[str]] = None) -> int:
    """The command `korvane-dask` (and `python3 -m korvane_dask`): runs `find`
    with the options of `argv` (default: this process's arguments); returns
    0, 1 when an input, a worker or korvane-dupes fails, 2 on a usage error."""
    args = sys.argv[1:] if argv is None else list(argv)
    try:
        given = parse(args)
        command = given.pop("command", "find")
        if command != "find":
            from korvane_dask import collection
            return getattr(collection, command)(**given)
        return find(**given)
    except UsageError as e:
        sys.stderr.write(f"korvane-dask: {e}\n{USAGE}")
        return 2
    except (inputs.InputError, tasks.ToolError, WorkerError, FileError) as e:
        sys.stderr.write(f"{e}\n")
        return 1
    except KeyboardInterrupt:
        sys.stderr.write("korvane-dask find: stopped; its tasks were cancelled, its work "
                         "folder removed and no output written\n")
        return 130
