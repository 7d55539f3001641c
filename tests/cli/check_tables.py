"""Reads the pair and group tables of `korvane-dupes find` back with the csv
module, as a user's script would, and checks them against the SD file and the
pair lines: one row per pair, the right titles, groups that follow the pairs
(connected groups for exact duplicates; with a threshold, leader clusters:
every member paired with its leader, no two leaders paired).

usage: check_tables.py <sdf> <pair-lines> <table.tsv> <groups.tsv> [threshold]
Prints "tables ok" and exits 0, or names the first fault and exits 1.
"""
import csv
import re
import sys


def fail(message):
    print(message)
    sys.exit(1)


def titles_of(sdf):
    titles, start = [], True
    with open(sdf, newline="") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if start:
                titles.append(line)
                start = False
            if line == "$$$$":
                start = True
    return titles


def read_tsv(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    return rows[0], [dict(zip(rows[0], r)) for r in rows[1:]]


def unescape(field):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), field)


def main():
    sdf, lines_path, table_path, groups_path = sys.argv[1:5]
    threshold = float(sys.argv[5]) if len(sys.argv) > 5 else None
    titles = titles_of(sdf)
    with open(lines_path) as f:
        expected = set()
        for line in f:
            a, b = (int(x) for x in re.findall(r"CPD=(\d+)", line))
            expected.add((min(a, b), max(a, b)))

    header, pairs = read_tsv(table_path)
    if header[:6] != ["cpd1", "cpd2", "title1", "title2", "distance", "group"]:
        fail("pair table header: %r" % header)
    seen = set()
    parent = {}

    def root(n):
        while parent.setdefault(n, n) != n:
            n = parent[n]
        return n

    for row in pairs:
        a, b = int(row["cpd1"]), int(row["cpd2"])
        if a >= b or (a, b) in seen:
            fail("pair row out of order or twice: %d %d" % (a, b))
        seen.add((a, b))
        for n, key in ((a, "title1"), (b, "title2")):
            if unescape(row[key]) != titles[n - 1]:
                fail("title of %d: %r, the SD file has %r" % (n, row[key], titles[n - 1]))
        float(row["distance"])
        ra, rb = root(a), root(b)
        parent[max(ra, rb)] = min(ra, rb)
    if seen != expected:
        fail("pairs differ from the pair lines: %r" % sorted(seen ^ expected))
    header, members = read_tsv(groups_path)
    if header != ["group", "cpd", "title", "kept"] + (["distance"] if threshold else []):
        fail("group table header: %r" % header)
    for r in members:
        cpd = int(r["cpd"])
        if unescape(r["title"]) != titles[cpd - 1]:
            fail("group title of %d" % cpd)
        if r["kept"] != ("1" if cpd == int(r["group"]) else "0"):
            fail("kept of %r" % r)
    group_of = {int(r["cpd"]): int(r["group"]) for r in members}

    if not threshold:
        for row in pairs:
            if int(row["group"]) != root(int(row["cpd1"])):
                fail("group of pair %s %s: %s, expected %d" % (row["cpd1"], row["cpd2"], row["group"], root(int(row["cpd1"]))))
        if set(group_of) != set(parent):
            fail("group members differ from the compounds in pairs")
        for r in members:
            cpd, group = int(r["cpd"]), int(r["group"])
            if group != root(cpd):
                fail("group row %r" % r)
    else:
        leaders = sorted(set(group_of.values()))
        for r in members:
            cpd, group = int(r["cpd"]), int(r["group"])
            if cpd != group and ((group, cpd) not in seen or group > cpd):
                fail("member %d is not paired with its leader %d" % (cpd, group))
            if float(r["distance"]) > threshold:
                fail("member %d is %s from its leader" % (cpd, r["distance"]))
        for i, a in enumerate(leaders):
            for b in leaders[i + 1:]:
                if (a, b) in seen:
                    fail("leaders %d and %d are a pair: the groups chain" % (a, b))
        for row in pairs:
            a, b = int(row["cpd1"]), int(row["cpd2"])
            expected = group_of.get(a, group_of.get(b, ""))
            if row["group"] != str(expected):
                fail("group of pair %d %d: %r, expected %r" % (a, b, row["group"], expected))
    print("tables ok")


main()
