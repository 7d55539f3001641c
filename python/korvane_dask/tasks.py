"""What the workers do. Every function here runs on a worker and reads or
writes files in the run's work folder, which all machines must see at the
same path; what travels through the scheduler stays small (counts, paths)
or is one shuffle's share of rows."""

import math
import os
import resource
import subprocess


class ToolError(Exception):
    """korvane-dupes failed on a worker; the message is its stderr."""


def run_tool(exe, args):
    result = subprocess.run([exe] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode != 0:
        message = result.stderr.decode("utf-8", "replace").strip()
        raise ToolError(message or f"{exe} {args[0]} failed with status {result.returncode}")
    return result.stderr.decode("utf-8", "replace")


def keys_of_range(exe, path, start, end, out, options):
    """Runs `keys` on one byte range into `out`; returns the number of
    records and the messages the tool gave (normalization warnings, skipped
    records)."""
    messages = run_tool(
        exe,
        ["keys", path, "--range", f"{start}:{end}", "--out", out,
         "--texts", texts_path(out)] + options,
    )
    records = 0
    with open(out, "rb") as rows:
        for _ in rows:
            records += 1
    return records, messages


def texts_path(out):
    return out + ".texts"


def read_texts(out):
    """The distinct fragment texts of one range, as bytes."""
    with open(texts_path(out), "rb") as texts:
        return [line.rstrip(b"\n") for line in texts]


def case_variants(texts):
    """{folded text: {texts}} of the texts that differ only in letter case,
    folded as the vocabulary compares names (the ASCII letters only)."""
    spellings = {}
    for t in texts:
        spellings.setdefault(t.upper(), set()).add(t)
    return {k: v for k, v in spellings.items() if len(v) > 1}


def read_keys(out, first):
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


# Exact mode -----------------------------------------------------------------


def exact_pairs(group):
    """From one shuffle group (key, [(compound, title)...]): every ordered
    pair of distinct members as (k, title_k, m, title_m, distance, group),
    the group known by its smallest compound. Exact pairs are at distance 0,
    written as find's tables write it."""
    _, members = group
    if len(members) < 2:
        return []
    members = sorted(members)
    first = members[0][0]
    return [
        (k, tk, m, tm, "0", first)
        for k, tk in members
        for m, tm in members
        if k != m
    ]


# Threshold mode -------------------------------------------------------------


def band_width(threshold):
    """Bands of this width in norm: two records at distance <= t have norms
    at most t apart (|norm(a) - norm(b)| <= distance(a, b)), so they fall in
    one band or two neighbouring ones. The margin covers the rounding of the
    norms and of the distance, a few units in the last place."""
    return threshold * (1.0 + 1e-9) + 1e-9


def band_of(norm, width):
    return int(math.floor(norm / width))


def write_chunk(work, piece):
    """One (band, chunk) share of the records as a `near` input file; returns
    (band, chunk, path, rows)."""
    (band, chunk), rows = piece
    path = os.path.join(work, f"band-{band}-{chunk}.vectors")
    with open(path, "w", encoding="utf-8", errors="surrogateescape", newline="\n") as out:
        for n, title, norm, vector in sorted(rows):
            # The id carries the title, so the pairs need no second lookup.
            out.write(f"{n} {title}\t{norm!r}\t{vector}\n")
    return band, chunk, path, len(rows)


def near_pairs(exe, threshold, a, b, out):
    """`near` between two chunk files (or within one when b is None) into
    `out`; returns out."""
    args = ["near", a] + ([b] if b else []) + ["--threshold", threshold, "--out", out]
    run_tool(exe, args)
    return out


def read_near(path):
    """The pairs of one near file, both ways round, as (k, title_k, m,
    title_m, distance)."""
    with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as rows:
        for line in rows:
            a, b, distance = line.rstrip("\n").split("\t")
            k, tk = a.split(" ", 1)
            m, tm = b.split(" ", 1)
            k, m = int(k), int(m)
            yield k, tk, m, tm, distance
            yield m, tm, k, tk, distance


# Output blocks --------------------------------------------------------------


def write_pair_block(work, block_size, labels_of, piece):
    """Writes one block of compounds' pair lines and pair-table rows, and
    gives back the group-table rows of its compounds as (group, compound,
    title). `piece` is (block, [(k, title_k, m, title_m, distance[, group])
    ...]); `labels_of(block)` gives {compound: group} when the pairs do not
    carry their group."""
    block, pairs = piece
    labels = labels_of(block) if labels_of else None
    pairs.sort(key=lambda p: (p[0], p[2]))
    lines, table, members = [], [], []
    previous = None
    for p in pairs:
        k, tk, m, tm, distance = p[:5]
        group = p[5] if labels is None else labels[k]
        lines.append(f"CPD={k}  PROP=  CPD={m}  PROP=\n")
        if m > k:
            table.append(f"{k}\t{m}\t{tk}\t{tm}\t{distance}\t{group}\n")
        if k != previous:
            members.append((group, k, tk))
            previous = k
    base = os.path.join(work, f"block-{block:09d}")
    write_text(base + ".lines", lines)
    write_text(base + ".table", table)
    return members


def write_group_block(work, piece):
    """Writes one block of groups' rows of the group table."""
    block, members = piece
    members.sort()
    rows = [f"{g}\t{k}\t{t}\t{1 if g == k else 0}\n" for g, k, t in members]
    write_text(os.path.join(work, f"block-{block:09d}.groups"), rows)
    return block, len(rows)


def write_text(path, rows):
    with open(path, "w", encoding="utf-8", errors="surrogateescape", newline="\n") as out:
        out.writelines(rows)


def read_labels(work, block):
    """{compound: group} of one block, as the driver wrote it."""
    labels = {}
    path = os.path.join(work, f"labels-{block:09d}.tsv")
    if os.path.exists(path):
        with open(path, encoding="ascii") as rows:
            for line in rows:
                k, g = line.split("\t")
                labels[int(k)] = int(g)
    return labels


def peak_memory():
    """The worker's own peak resident memory and that of the largest
    korvane-dupes it ran, in MB."""
    own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    tools = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return own / 1024.0, tools / 1024.0
