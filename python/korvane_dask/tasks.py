"""What the workers do. Every function here runs on a worker and reads or
writes files in the run's work folder, which all machines must see at the
same path; what travels through the scheduler stays small (counts, paths).

Dask runs a task again when the worker running it, or holding its result, is
lost, and the lost attempt may have got anywhere, or may even go on (a tool
it started outlives it). So every task here can run twice, also at once:
it never removes what it read (the driver removes a stage's inputs once
every task of the stage has returned), it writes each file under a name of
its own attempt and renames it into place when whole, and what it appends
to is that attempt's file, so a second attempt never adds to the first's.
Two attempts write the same bytes, so either rename may come last. Nor does
a task create the run's folders: when the driver has removed the work
folder (a failed or stopped run), a late task fails instead of making it
again."""

from __future__ import annotations

import bisect
import contextlib
import heapq
import math
import os
import resource
import subprocess
import tempfile
import uuid
import zlib
from typing import Iterable, Iterator, Optional, Sequence, Union

from korvane_dask.inputs import InputError, changed, stamp_of


class ToolError(Exception):
    """korvane-dupes failed on a worker; the message is its stderr."""


def run_tool(exe: str, args: list[str], watch: str, output: bool = False) -> str:
    """Runs the tool; returns its messages (stderr), or with `output` what
    it printed (stdout). While it runs, the folder `watch` must stay: the
    driver removes the work folder when the run fails or is stopped, and the
    tool is then stopped too, on whatever machine it runs."""
    with tempfile.TemporaryFile() as messages, tempfile.TemporaryFile() as printed:
        tool = subprocess.Popen([exe] + args, stdin=subprocess.DEVNULL,
                                stdout=printed if output else subprocess.DEVNULL,
                                stderr=messages)
        try:
            while True:
                try:
                    status = tool.wait(timeout=0.5)
                    break
                except subprocess.TimeoutExpired:
                    if not os.path.isdir(watch):
                        raise ToolError(f"{exe} {args[0]} stopped: the work folder {watch} "
                                        "was removed")
        finally:
            if tool.poll() is None:
                tool.kill()
                tool.wait()
        messages.seek(0)
        text = messages.read().decode("utf-8", "replace")
        printed.seek(0)
        result = printed.read().decode("utf-8", "replace")
    if status != 0:
        raise ToolError(text.strip() or f"{exe} {args[0]} failed with status {status}")
    return result if output else text


def keys_of_range(exe: str, path: str, start: int, end: int, out: str,
                  options: list[str], stamp: Optional[tuple[int, int, int]] = None,
                  texts: bool = True) -> tuple[int, str]:
    """Runs `keys` on one byte range into `out`; returns the number of
    records and the messages the tool gave (normalization warnings, skipped
    records). `stamp` is the input's stamp_of when the run started: a file
    rewritten since would give rows of two different files. `texts` also
    writes the range's fragment texts beside `out` (texts_path)."""
    if stamp is not None and changed(path, stamp):
        raise InputError(changed_message(path))
    try:
        messages = run_tool(
            exe,
            ["keys", path, "--range", f"{start}:{end}", "--out", out]
            + (["--texts", texts_path(out)] if texts else []) + options,
            os.path.dirname(out),
        )
    except ToolError:
        # A file cut short under the tool reads as a broken record.
        if stamp is not None and changed(path, stamp):
            raise InputError(changed_message(path)) from None
        raise
    if stamp is not None and changed(path, stamp):
        raise InputError(changed_message(path))
    records = 0
    with open(out, "rb") as rows:
        for _ in rows:
            records += 1
    return records, messages


def changed_message(path: str) -> str:
    return (f"{path}: the file changed during the run (its size, time or identity is not what "
            "it was when the run started); nothing was written")


def texts_path(out: str) -> str:
    return out + ".texts"


def read_texts(out: str) -> list[bytes]:
    """The distinct fragment texts of one range, as bytes."""
    with open(texts_path(out), "rb") as texts:
        return [line.rstrip(b"\n") for line in texts]


def partition_texts(out: str, task: int, stage: str, partitions: int) -> dict[int, int]:
    """Map: the texts of one range to the partition of their folded text,
    so that spellings differing only in case meet in one partition."""
    rows = PartitionWriter(stage, task)
    for text in read_texts(out):
        # crc32, not hash(): the partition must not depend on the process.
        rows.add(zlib.crc32(text.upper()) % partitions,
                 text.decode("utf-8", "surrogateescape") + "\n")
    return rows.close()


def variants_of_partition(stage: str, partition: int) -> list[list[bytes]]:
    """Reduce: case_variants of one partition's texts, as sorted lists."""
    folder = partition_folder(stage, partition)
    texts = set()
    for path in files_of(folder):
        with open(path, "rb") as rows:
            texts.update(line.rstrip(b"\n") for line in rows)
    return [sorted(v) for v in case_variants(texts).values()]


def case_variants(texts: Iterable[bytes]) -> dict[bytes, set[bytes]]:
    """{folded text: {texts}} of the texts that differ only in letter case,
    folded as the vocabulary compares names (the ASCII letters only)."""
    spellings = {}
    for t in texts:
        spellings.setdefault(t.upper(), set()).add(t)
    return {k: v for k, v in spellings.items() if len(v) > 1}


def read_keys(out: str, first: int) -> Iterator[tuple[int, str, str, float, str]]:
    """The rows of one keys file as (compound, title, key, norm, vector),
    compounds numbered from `first`. Skipped records (key "-") are left
    out: they take part in no pair."""
    with open(out, encoding="utf-8", errors="surrogateescape", newline="\n") as rows:
        for n, line in enumerate(rows, first):
            # Without --vectors (exact mode) the rows have no fifth field.
            offset, title, key, norm, vector = (line.rstrip("\n").split("\t") + [""])[:5]
            if key == "-":
                continue
            yield n, title, key, float(norm), vector


# Shuffle through files -------------------------------------------------------
#
# A stage's map tasks write their rows into <stage>/<partition>/<task>.tsv
# and its reduce tasks, one per partition, read only their partition's
# folder; nothing but counts and paths goes through the scheduler, and no
# worker holds more than its own task's share.


def partition_folder(stage: str, partition: int) -> str:
    return os.path.join(stage, f"{partition:09d}")


def partitions_of(stage: str) -> list[int]:
    """The partitions that some map task wrote to, in order."""
    if not os.path.isdir(stage):
        return []
    return sorted(int(name) for name in os.listdir(stage) if name.isdigit())


def files_of(folder: str) -> list[str]:
    """The finished files of one partition (a file is renamed into place
    when whole, so a .part is never read); none when no task wrote to it."""
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".tsv"))


def attempt() -> str:
    """A name part that no other attempt of any task uses, on any machine."""
    return uuid.uuid4().hex


def part_name(path: str, token: str) -> str:
    """The temporary name of `path` for one attempt."""
    return f"{path}.{token}.part"


@contextlib.contextmanager
def naming(path: str) -> Iterator[None]:
    """Gives an OSError without a file name (a write that found the disk
    full, say) the name of the file or folder being written, so that the
    driver's one line can say where."""
    try:
        yield
    except OSError as e:
        if e.filename is None:
            e.filename = path
        raise


def make_folder(folder: str) -> None:
    """Makes `folder` in a folder that must exist: a task never makes the
    work folder or a stage again once the driver has removed them."""
    try:
        os.mkdir(folder)
    except FileExistsError:
        pass


class PartitionWriter:
    """One map task's rows for many partitions. Buffered, and appended to a
    temporary name of this attempt per partition when the buffers grow, so
    the task holds at most `limit` characters of them; `close` renames every
    file into place."""

    def __init__(self, stage: str, task: int, limit: int = 1 << 22) -> None:
        self.stage, self.name, self.limit = stage, f"{task:09d}", limit
        self.buffers, self.rows, self.size = {}, {}, 0
        self.token = attempt()

    def add(self, partition: int, row: str) -> None:
        self.buffers.setdefault(partition, []).append(row)
        self.rows[partition] = self.rows.get(partition, 0) + 1
        self.size += len(row)
        if self.size > self.limit:
            self.flush()

    def final(self, partition: int) -> str:
        return os.path.join(partition_folder(self.stage, partition), self.name + ".tsv")

    def temporary(self, partition: int) -> str:
        return part_name(self.final(partition), self.token)

    def flush(self) -> None:
        for partition, rows in self.buffers.items():
            make_folder(partition_folder(self.stage, partition))
            with naming(self.temporary(partition)), \
                    open(self.temporary(partition), "a", encoding="utf-8",
                         errors="surrogateescape", newline="\n") as out:
                out.writelines(rows)
        self.buffers, self.size = {}, 0

    def close(self) -> dict[int, int]:
        """Returns {partition: rows}."""
        self.flush()
        for partition in self.rows:
            os.replace(self.temporary(partition), self.final(partition))
        return self.rows


def remove(paths: Iterable[str]) -> None:
    for path in paths:
        try:
            os.remove(path)
        except FileNotFoundError:
            pass


# The compound numbers of a pair row, zero-padded to this many digits, so
# that rows sort and merge as plain text in the order of (k, m).
PAIR_DIGITS = 10


def pair_row(k: int, m: int, distance: str, group: Union[int, str], title_k: str,
             title_m: str) -> str:
    """One pair on its way to the block of k; the group is "-" when the
    block takes it from the labels."""
    return f"{k:010d}\t{m:010d}\t{distance}\t{group}\t{title_k}\t{title_m}\n"


# Exact mode -----------------------------------------------------------------


def partition_exact(keys_file: str, first: int, task: int, stage: str,
                    partitions: int) -> dict[int, int]:
    """Map: the rows of one range to the partition of their key."""
    out = PartitionWriter(stage, task)
    for n, title, key, _, _ in read_keys(keys_file, first):
        # An integer's remainder, not hash(): a string's hash differs from
        # process to process.
        out.add(int(key, 16) % partitions, f"{key}\t{n}\t{title}\n")
    return out.close()


def exact_pairs(stage: str, partition: int, pair_stage: str, block_size: int) -> int:
    """Reduce: the groups of one partition's keys. Every ordered pair of
    distinct members goes to the block of its first compound, the group
    known by its smallest compound; exact pairs are at distance 0, written
    as find's tables write it. Returns the number of pairs."""
    folder = partition_folder(stage, partition)
    members = {}
    for path in files_of(folder):
        with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as rows:
            for line in rows:
                key, n, title = line.rstrip("\n").split("\t")
                members.setdefault(key, []).append((int(n), title))
    # A group of g members makes g * (g - 1) rows: the members are sorted,
    # not the rows. Each member's partners are its group's other members in
    # order, so the rows come out sorted by (k, m) as pair_row's would.
    groups, by_block = [], {}
    for group in members.values():
        if len(group) < 2:
            continue
        group.sort()
        first = group[0][0]
        # What every row to a partner m holds after k: "m 0 group title_k title_m".
        groups.append([(m, f"{m:010d}\t0\t{first}\t", f"\t{tm}\n") for m, tm in group])
        g = len(groups) - 1
        for k, tk in group:
            by_block.setdefault((k - 1) // block_size, []).append((k, g, tk))
    name = f"{partition:09d}.tsv"
    rows = 0
    for block, firsts in by_block.items():
        firsts.sort()
        folder = partition_folder(pair_stage, block)
        make_folder(folder)
        write_text(os.path.join(folder, name),
                   (f"{k:010d}\t" + head + tk + tail
                    for k, g, tk in firsts for m, head, tail in groups[g] if m != k))
        rows += sum(len(groups[g]) - 1 for _, g, _ in firsts)
    return rows


# Threshold mode -------------------------------------------------------------


def band_width(threshold: float) -> float:
    """Bands of this width in norm: two records at distance <= t have norms
    at most t apart (|norm(a) - norm(b)| <= distance(a, b)), so they fall in
    one band or two neighbouring ones. The margin covers the rounding of the
    norms and of the distance, a few units in the last place."""
    return threshold * (1.0 + 1e-9) + 1e-9


def band_of(norm: float, width: float) -> int:
    return int(math.floor(norm / width))


class NormBands:
    """Bands of norm for a distance threshold (band_width)."""

    of = "norm"

    def __init__(self, threshold: float) -> None:
        self.width = band_width(threshold)

    def band(self, norm: float, vector: str) -> Optional[int]:
        return band_of(norm, self.width)


class SumBands:
    """Bands of the sum of the counts for a similarity s. Two records of
    sums a <= b with similarity >= s have b <= a / s (what they share is at
    most a, what either has at least b). Band k holds the sums from
    bounds[k] up to bounds[k + 1] - 1, each bound at least 1/s times the one
    before, so such a pair falls in one band or two neighbouring ones. The
    bounds are worked out with s lowered by a relative 1e-12, which only
    widens the bands. A record without counts is similar to nothing: no
    band."""

    of = "sums of counts"

    def __init__(self, s: float) -> None:
        self.step = 1.0 / (s * (1.0 - 1e-12))
        self.bounds = [1]

    def band(self, norm: float, vector: str) -> Optional[int]:
        total = sum_of_counts(vector)
        if total <= 0:
            return None
        while self.bounds[-1] <= total:
            last = self.bounds[-1]
            self.bounds.append(max(last + 1, math.ceil(last * self.step)))
        return bisect.bisect_right(self.bounds, total) - 1


def sum_of_counts(vector: str) -> int:
    """The sum of the counts of a vector as keys --vectors writes it
    ("<hash>:<count>,...")."""
    return sum(int(cell[17:]) for cell in vector.split(",")) if vector else 0


def partition_bands(keys_file: str, first: int, task: int, stage: str, partitions: int,
                    bands: Union[NormBands, SumBands]) -> dict[int, int]:
    """Map: the rows of one range, with their vectors, to the partition of
    their band (every band whole in one partition)."""
    out = PartitionWriter(stage, task)
    for n, title, _, norm, vector in read_keys(keys_file, first):
        band = bands.band(norm, vector)
        if band is None:
            continue
        # The id carries the title, so the pairs need no second lookup.
        out.add(band % partitions, f"{band}\t{n} {title}\t{norm!r}\t{vector}\n")
    return out.close()


def write_chunks(stage: str, partition: int, work: str, chunk: int,
                 limit: int = 1 << 22) -> list[tuple[int, int, str, int]]:
    """Reduce: each band of one partition cut into `near` input files of
    `chunk` records, streamed: any cut of a band gives the same pairs, so
    rows go to their band's current chunk as they come, buffered up to
    `limit` characters. Returns [(band, chunk, path, rows)]."""
    folder = partition_folder(stage, partition)
    rows_in = {}  # band: rows so far
    buffers, size = {}, 0
    token = attempt()

    def path_of(band: int, c: int) -> str:
        return os.path.join(work, f"band-{band}-{c:06d}.vectors")

    def flush() -> None:
        for (band, c), rows in buffers.items():
            with naming(part_name(path_of(band, c), token)), \
                    open(part_name(path_of(band, c), token), "a", encoding="utf-8",
                      errors="surrogateescape", newline="\n") as out:
                out.writelines(rows)
        buffers.clear()

    for path in files_of(folder):
        with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as rows:
            for line in rows:
                band, row = line.split("\t", 1)
                band = int(band)
                n = rows_in.get(band, 0)
                rows_in[band] = n + 1
                buffers.setdefault((band, n // chunk), []).append(row)
                size += len(row)
                if size > limit:
                    flush()
                    size = 0
    flush()
    written = []
    for band, n in rows_in.items():
        for c in range((n + chunk - 1) // chunk):
            os.replace(part_name(path_of(band, c), token), path_of(band, c))
            written.append((band, c, path_of(band, c), min(chunk, n - c * chunk)))
    return written


def near_to_blocks(exe: str, measure: list[str], a: str, others: Sequence[str], within: bool,
                   pair_stage: str, block_size: int, name: str) -> int:
    """`near` between the chunk file `a` and the `others`, and within `a`
    when `within`, with `measure` (["--threshold", t] or ["--similarity",
    s]): each pair both ways round, sorted into the file <name>.tsv of the
    block of its first compound in pair_stage. Returns the number of pairs."""
    args = (["near", a] + list(others) + (["--within"] if within and others else [])
            + measure + ["--pair-blocks", pair_stage, "--block-size", str(block_size),
                         "--name", name])
    return int(run_tool(exe, args, pair_stage, output=True))


def leaders(exe: str, pair_stage: str, work: str, block_size: int, similar: bool) -> int:
    """The leader clusters of every pair in pair_stage, as clean
    --keep-first --threshold makes them and find's groups show them, into
    the work folder's labels files (all_labels); returns the number of
    compounds in a pair. One task: a compound's cluster depends on those of
    every compound before it."""
    args = (["leaders", pair_stage, "--labels", work, "--block-size", str(block_size)]
            + (["--similarity"] if similar else []))
    return int(run_tool(exe, args, pair_stage, output=True))


def pair_block(exe: str, work: str, pair_stage: str, block: int, block_size: int,
               member_stage: str) -> int:
    """Reduce: one block of compounds' pair lines and pair-table rows of a
    threshold run, from the sorted files near_to_blocks wrote, the groups
    from the labels; each clustered compound's group-table row goes on to
    the block of its group."""
    run_tool(exe, ["pair-block", pair_stage, "--block", str(block), "--block-size",
                   str(block_size), "--out", os.path.join(work, f"block-{block:09d}"),
                   "--labels", work, "--members", member_stage], pair_stage)
    return block


# Output blocks --------------------------------------------------------------


def write_pair_block(work: str, pair_stage: str, block: int, block_size: int,
                     member_stage: str) -> int:
    """Reduce: one block of compounds' pair lines and pair-table rows of an
    exact run, in order, merged as streams from the sorted files of the
    block's partition; each compound's group-table row goes on to the block
    of its group."""
    folder = partition_folder(pair_stage, block)
    sources = files_of(folder)
    members = PartitionWriter(member_stage, block)
    base = os.path.join(work, f"block-{block:09d}")
    token = attempt()
    digits = PAIR_DIGITS
    with naming(work), open(part_name(base + ".lines", token), "w", encoding="utf-8",
              errors="surrogateescape", newline="\n") as lines, \
            open(part_name(base + ".table", token), "w", encoding="utf-8",
                 errors="surrogateescape", newline="\n") as table, \
            contextlib.ExitStack() as opened:
        runs = [opened.enter_context(open(path, encoding="utf-8", errors="surrogateescape",
                                          newline="\n")) for path in sources]
        previous = None
        write_line, write_row = lines.write, table.write
        for row in heapq.merge(*runs):
            k, m = int(row[:digits]), int(row[digits + 1:2 * digits + 1])
            write_line(f"CPD={k}  PROP=  CPD={m}  PROP=\n")
            if m < k and k == previous:
                continue  # a pair line only: the table has the pair from its other row
            distance, group, tk, tm = row[2 * digits + 2:].rstrip("\n").split("\t")
            if m > k:
                write_row(f"{k}\t{m}\t{tk}\t{tm}\t{distance}\t{group}\n")
            if k != previous:
                members.add((int(group) - 1) // block_size, f"{group}\t{k}\t{tk}\n")
                previous = k
    os.replace(part_name(base + ".lines", token), base + ".lines")
    os.replace(part_name(base + ".table", token), base + ".table")
    members.close()
    return block


def write_group_block(work: str, member_stage: str, block: int) -> tuple[int, int]:
    """Reduce: one block of groups' rows of the group table."""
    folder = partition_folder(member_stage, block)
    members = []
    for path in files_of(folder):
        with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as rows:
            for line in rows:
                g, k, t, *distance = line.rstrip("\n").split("\t")
                members.append((int(g), int(k), t, distance))
    members.sort()
    rows = [f"{g}\t{k}\t{t}\t{1 if g == k else 0}" + "".join("\t" + d for d in distance) + "\n"
            for g, k, t, distance in members]
    write_text(os.path.join(work, f"block-{block:09d}.groups"), rows)
    return block, len(rows)


def write_text(path: str, rows: Iterable[str]) -> None:
    """Writes to a temporary name of this attempt, then renames: a reader
    never sees half a file, nor two attempts' rows in one."""
    temporary = part_name(path, attempt())
    with naming(temporary), open(temporary, "w", encoding="utf-8", errors="surrogateescape",
                                 newline="\n") as out:
        out.writelines(rows)
    os.replace(temporary, path)


def all_labels(work: str) -> list[str]:
    """The labels files `leaders` wrote into the work folder."""
    return sorted(os.path.join(work, name) for name in os.listdir(work)
                  if name.startswith("labels-") and name.endswith(".tsv"))


def peak_memory() -> tuple[float, float]:
    """The worker's own peak resident memory and that of the largest
    korvane-dupes it ran, in MB."""
    own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    tools = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return own / 1024.0, tools / 1024.0
