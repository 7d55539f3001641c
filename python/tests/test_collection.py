"""korvane-dask index and find --against against their single-machine
commands: the same index, row for row, and the same pairs.

Needs korvane-dupes ($KORVANE_DUPES, as ctest sets it) and korvane_dask on
sys.path, as test_driver."""

import os
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

from korvane_dask import collection, driver
from korvane_dask.split_sdf import split

from tests.test_driver import DATA, EXE, RerunningClient


def dump(path):
    with sqlite3.connect(path) as db:
        return list(db.iterdump())


class OnTheCluster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from dask.distributed import Client, LocalCluster

        cls.work = tempfile.mkdtemp(prefix="korvane-dask-test-")
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None, silence_logs=40)
        cls.client = Client(cls.cluster)
        # The new records: the first half of one fixture; the collection: the
        # other half and two more fixtures, three files.
        halves = split(os.path.join(DATA, "relation_pairs.sdf"), 2, os.path.join(cls.work, "p"))
        cls.new = halves[0]
        cls.files = [halves[1], os.path.join(DATA, "frag_duplicates.sdf"),
                     os.path.join(DATA, "find_pair_3_8.sdf")]

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def single_index(self, level):
        out = self.path(f"single-{level}.kdx")
        subprocess.run([EXE, "index"] + self.files + ["--out", out, "--quiet"]
                       + collection.LEVEL_FLAGS[level], check=True)
        return out

    def test_the_index_is_the_single_machine_index_and_answers_alike(self):
        for level in (None, "as-written", "parent"):
            single = self.single_index(level)
            cluster = self.path(f"cluster-{level}.kdx")
            self.assertEqual(driver.main(
                ["index"] + self.files + ["--out", cluster, "--exe", EXE, "--work", self.work,
                                          "--quiet", "--scheduler", self.cluster.scheduler_address]
                + collection.LEVEL_FLAGS[level]), 0)
            self.assertEqual(dump(cluster), dump(single), level)
            matched = 0
            for measure in ([], ["--threshold", "3", "--relation"], ["--similarity", "0.7"]):
                expected = subprocess.run(
                    [EXE, "find", self.new, "--against", single, "--table", self.path("s.tsv")]
                    + measure + collection.LEVEL_FLAGS[level], check=True,
                    stderr=subprocess.DEVNULL)
                status = driver.main(
                    ["find", self.new, "--against", cluster, "--table", self.path("d.tsv"),
                     "--out", self.path("d.rows"), "--exit-status", "--exe", EXE, "--work",
                     self.work, "--quiet", "--scheduler", self.cluster.scheduler_address]
                    + measure + collection.LEVEL_FLAGS[level])
                with open(self.path("s.tsv"), "rb") as s, open(self.path("d.tsv"), "rb") as d, \
                        open(self.path("d.rows"), "rb") as rows:
                    table, got = s.read(), d.read()
                    self.assertEqual(got, table, f"{level} {measure}")
                    self.assertEqual(rows.read(), table.split(b"\n", 1)[1])
                pairs = table.count(b"\n") - 1
                self.assertEqual(status, 3 if pairs else 0)
                matched += pairs
            self.assertGreater(matched, 0, level)

    def test_tasks_run_again_after_a_lost_attempt_give_the_same_index(self):
        single = self.single_index(None)
        out = self.path("rerun.kdx")
        status = collection.index(self.files, out=out, client=RerunningClient(), exe=EXE,
                                  work=self.work, quiet=True)
        self.assertEqual(status, 0)
        self.assertEqual(dump(out), dump(single))
        self.assertEqual([n for n in os.listdir(self.work) if n.startswith("korvane-dask-work-")],
                         [])

    def test_a_changed_source_is_refused_when_checked(self):
        source = self.path("changing.sdf")
        shutil.copyfile(self.files[0], source)
        out = self.path("changing.kdx")
        self.assertEqual(driver.main(["index", source, "--out", out, "--exe", EXE, "--work",
                                      self.work, "--quiet", "--scheduler",
                                      self.cluster.scheduler_address]), 0)
        with open(source, "ab") as f:
            f.write(b"\n")
        status = driver.main(["find", self.new, "--against", out, "--table", self.path("x.tsv"),
                              "--exe", EXE, "--work", self.work, "--quiet", "--scheduler",
                              self.cluster.scheduler_address])
        self.assertEqual(status, 1)
        self.assertFalse(os.path.exists(self.path("x.tsv")))


if __name__ == "__main__":
    unittest.main()
