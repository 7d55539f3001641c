"""The driver against single-machine find on the concatenation of its inputs.

Needs korvane-dupes ($KORVANE_DUPES, as ctest sets it) and korvane_dask on
sys.path: ctest runs `python3 -m unittest discover -s python/tests -t python`."""

import contextlib
import io
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

from korvane_dask import driver, inputs, tasks
from korvane_dask.split_sdf import split

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "tests", "data")
EXE = os.environ.get("KORVANE_DUPES", os.path.join(ROOT, "build", "src", "cli", "korvane-dupes"))


class ByteRanges(unittest.TestCase):
    def test_ranges_tile_each_file_in_input_order(self):
        with tempfile.TemporaryDirectory() as d:
            sizes = {"a.sdf": 10, "b.sdf": 0, "c.sdf": 7}
            for name, size in sizes.items():
                with open(os.path.join(d, name), "wb") as f:
                    f.write(b"x" * size)
            files = [os.path.join(d, n) for n in ("c.sdf", "a.sdf", "b.sdf")]
            for width in (1, 3, 7, 10, 64):
                pieces = inputs.byte_ranges(files, width)
                order = [p[0] for k, p in enumerate(pieces) if k == 0 or pieces[k - 1][0] != p[0]]
                self.assertEqual(order, files)
                for path in files:
                    mine = [(s, e) for p, s, e in pieces if p == path]
                    self.assertEqual(mine[0][0], 0)
                    self.assertEqual(mine[-1][1], sizes[os.path.basename(path)])
                    for (s1, e1), (s2, e2) in zip(mine, mine[1:]):
                        self.assertEqual(e1, s2)
                        self.assertLessEqual(e1 - s1, width)

    def test_a_folder_gives_its_sd_files_sorted_by_name(self):
        with tempfile.TemporaryDirectory() as d:
            for name in ("b.SDF", "a.sdf", "notes.txt", "c.sd"):
                open(os.path.join(d, name), "w").close()
            os.mkdir(os.path.join(d, "sub.sdf"))
            self.assertEqual([os.path.basename(f) for f in inputs.list_inputs([d])],
                             ["a.sdf", "b.SDF", "c.sd"])
            with self.assertRaises(inputs.InputError):
                inputs.list_inputs([os.path.join(d, "missing.sdf")])

    def test_a_pipe_is_refused_as_what_it_is(self):
        with tempfile.TemporaryDirectory() as d:
            fifo = os.path.join(d, "in.sdf")
            os.mkfifo(fifo)
            with self.assertRaisesRegex(inputs.InputError, "in.sdf: not a regular file"):
                inputs.list_inputs([fifo])

    def test_an_output_onto_an_input_is_refused_before_anything_runs(self):
        with tempfile.TemporaryDirectory() as d:
            sdf = os.path.join(d, "in.sdf")
            shutil.copy(os.path.join(DATA, "find_four.sdf"), sdf)
            with open(sdf, "rb") as f:
                before = f.read()
            for option in ("--out", "--table", "--groups"):
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    status = driver.main(["find", d, option, os.path.join(d, ".", "in.sdf"),
                                          "--exe", EXE, "--work", d])
                self.assertEqual(status, 1, option)
                self.assertIn("Refused to write", err.getvalue())
                with open(sdf, "rb") as f:
                    self.assertEqual(f.read(), before, option)


class Options(unittest.TestCase):
    def test_options_that_cannot_be_used_are_refused_before_anything_is_written(self):
        sdf = os.path.join(DATA, "find_four.sdf")
        cases = [
            ("no input", [], {}),
            ("one name, not a list", sdf, {}),
            ("a block of no compound", [sdf], {"block": 0}),
            ("a chunk of no record", [sdf], {"chunk": 0}),
            ("a range of no byte", [sdf], {"range_mb": 0}),
            ("a threshold that is no number", [sdf], {"threshold": "one"}),
            ("a negative threshold, which find refuses too", [sdf], {"threshold": "-1"}),
            ("a similarity of 0", [sdf], {"similarity": "0"}),
            ("a similarity above 1", [sdf], {"similarity": 1.5}),
            ("a similarity that is no number", [sdf], {"similarity": "most"}),
            ("a threshold and a similarity", [sdf], {"threshold": 1, "similarity": 0.9}),
            ("no korvane-dupes on the PATH", [sdf], {"exe": "no-such-korvane-dupes"}),
            ("a client and a scheduler", [sdf], {"client": object(), "scheduler": "tcp://x:1"}),
        ]
        with tempfile.TemporaryDirectory() as d:
            for label, given, options in cases:
                options = {"exe": EXE, "work": d, "out": os.path.join(d, "out"), **options}
                with self.assertRaises(driver.UsageError, msg=label):
                    driver.find(given, **options)
            self.assertEqual(os.listdir(d), [])

    def test_the_command_gives_status_2_and_the_usage_for_an_option_it_cannot_use(self):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            status = driver.main(["find", os.path.join(DATA, "find_four.sdf"), "--block", "0",
                                  "--exe", EXE])
        self.assertEqual(status, 2)
        self.assertIn("--block and --chunk must be positive", err.getvalue())
        self.assertIn("usage: korvane-dask find", err.getvalue())


class CaseVariants(unittest.TestCase):
    def test_texts_differing_only_in_ascii_case_are_found(self):
        texts = [b"Ca(O'O')", b"CA(O'O')", b"C-C", b"Cl-C", b"C\xe9", b"C\xc9", b"c-o", b"C-N"]
        self.assertEqual(tasks.case_variants(texts), {b"CA(O'O')": {b"Ca(O'O')", b"CA(O'O')"}})


class ShuffleFiles(unittest.TestCase):
    def test_a_writer_flushing_often_keeps_every_row_in_order_and_no_part_file(self):
        with tempfile.TemporaryDirectory() as stage:
            rows = [(k % 3, f"row {k}\n") for k in range(50)]
            for limit in (1, 20, 1 << 22):
                os.mkdir(os.path.join(stage, str(limit)))
                for task in (0, 1):
                    out = tasks.PartitionWriter(os.path.join(stage, str(limit)), task, limit)
                    for partition, row in rows:
                        out.add(partition, row)
                    self.assertEqual(out.close(), {0: 17, 1: 17, 2: 16})
                for partition in tasks.partitions_of(os.path.join(stage, str(limit))):
                    folder = tasks.partition_folder(os.path.join(stage, str(limit)), partition)
                    self.assertEqual(sorted(os.listdir(folder)), ["000000000.tsv", "000000001.tsv"])
                    for path in tasks.files_of(folder):
                        with open(path) as f:
                            self.assertEqual(f.read(), "".join(r for p, r in rows if p == partition))

    def test_a_block_merges_sorted_runs_into_compound_order(self):
        with tempfile.TemporaryDirectory() as work:
            pairs, members = os.path.join(work, "pairs"), os.path.join(work, "members")
            os.mkdir(pairs)
            os.mkdir(members)
            runs = {0: [(1, 4), (3, 2), (4, 1)], 1: [(1, 2), (2, 1), (2, 3)], 2: [(3, 4), (4, 3)]}
            os.mkdir(tasks.partition_folder(pairs, 0))
            for task, run in runs.items():
                tasks.write_text(os.path.join(tasks.partition_folder(pairs, 0), f"{task:09d}.tsv"),
                                 sorted(tasks.pair_row(k, m, "0", 1, f"t{k}", f"t{m}")
                                        for k, m in run))
            tasks.write_pair_block(work, pairs, 0, 10, members)
            with open(os.path.join(work, "block-000000000.lines")) as f:
                order = [tuple(int(w[4:]) for w in line.split() if w.startswith("CPD="))
                         for line in f]
            self.assertEqual(order, sorted(p for run in runs.values() for p in run))
            self.assertEqual(tasks.write_group_block(work, members, 0), (0, 4))


def wrapped_tool(folder, before_exec):
    """A korvane-dupes that runs the shell text `before_exec` first (with
    the command line in "$@"), for faults in the middle of a run."""
    path = os.path.join(folder, "korvane-dupes-wrapped")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\n{before_exec}\nexec '{EXE}' \"$@\"\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def driver_command(args):
    """The command in a process of its own, importing this checkout."""
    env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "python"))
    return [sys.executable, "-m", "korvane_dask", "find"] + args, env


class RerunningClient:
    """A client that runs every task three times in this process: once
    lost at its first rename (a worker killed in the middle of a task),
    then twice whole (a result lost with its worker and run again)."""

    class Lost(BaseException):
        pass

    class Done:
        status = "finished"

        def __init__(self, result):
            self.result = result

        def done(self):
            return True

    def run(self, function, *args):
        return {"in-process": function(*args)}

    def map(self, function, *iterables, pure=False):
        results = []
        for args in zip(*iterables):
            with mock.patch("os.replace", side_effect=self.Lost), \
                    contextlib.suppress(self.Lost):
                function(*args)
            function(*args)
            results.append(self.Done(function(*args)))
        return results

    def gather(self, results):
        return [r.result for r in results]

    def cancel(self, results, force=False):
        pass


class SameAsFind(unittest.TestCase):
    """Pair lines, pair table and group table are the bytes find writes for
    the concatenated inputs, with ranges that cut records anywhere, several
    output blocks and several chunks per band."""

    @classmethod
    def setUpClass(cls):
        from dask.distributed import Client, LocalCluster

        cls.work = tempfile.mkdtemp(prefix="korvane-dask-test-")
        # The workers are processes of this interpreter, started with its
        # sys.path: nothing else tells them where korvane_dask is.
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None, silence_logs=40)
        cls.client = Client(cls.cluster)
        # Three inputs: two fixtures and a fixture cut in two at a record.
        parts = split(os.path.join(DATA, "relation_pairs.sdf"), 2, os.path.join(cls.work, "p"))
        cls.inputs = [os.path.join(DATA, "frag_duplicates.sdf")] + parts + [
            os.path.join(DATA, "find_pair_3_8.sdf")]
        cls.whole = os.path.join(cls.work, "whole.sdf")
        with open(cls.whole, "wb") as out:
            for path in cls.inputs:
                with open(path, "rb") as f:
                    out.write(f.read())

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def find(self, options):
        out = os.path.join(self.work, "find")
        lines = subprocess.run(
            [EXE, "find", self.whole, "--quiet", "--table", out + ".table", "--groups",
             out + ".groups"] + options, check=True, stdout=subprocess.PIPE).stdout
        with open(out + ".table", "rb") as t, open(out + ".groups", "rb") as g:
            return lines, t.read(), g.read()

    def driver(self, options, scheduler=True):
        out = os.path.join(self.work, "dask")
        args = ["find"] + self.inputs + [
            "--exe", EXE, "--out", out + ".lines", "--table", out + ".table",
            "--groups", out + ".groups", "--work", self.work, "--quiet",
            "--range-mb", "0.004", "--block", "17", "--chunk", "5"] + options
        if scheduler:
            args += ["--scheduler", self.cluster.scheduler_address]
        else:
            args += ["--workers", "2"]
        self.assertEqual(driver.main(args), 0)
        return self.written(out)

    @staticmethod
    def written(out):
        with open(out + ".lines", "rb") as l, open(out + ".table", "rb") as t, \
                open(out + ".groups", "rb") as g:
            return l.read(), t.read(), g.read()

    def assertSame(self, options, scheduler=True):
        expected = self.find(options)
        got = self.driver(options, scheduler)
        for kind, e, g in zip(("lines", "table", "groups"), expected, got):
            self.assertEqual(g, e, f"{kind} with {options}")
        self.assertGreater(expected[0].count(b"\n"), 10)

    def test_exact_pairs_and_groups(self):
        self.assertSame([])

    def test_threshold_pairs_and_groups(self):
        for t in ("0", "1", "2.5"):
            self.assertSame(["--threshold", t])

    def test_similarity_pairs_and_groups(self):
        # 1: the exact duplicates; the others with near pairs whose leaders
        # are chosen by similarity, across chunks and neighbouring bands.
        for s in ("1", "0.9", "0.75"):
            self.assertSame(["--similarity", s])

    def test_smiles_and_table_inputs_give_find_s_bytes_for_their_rows(self):
        # A SMILES file and a CSV table, each cut in two with ranges inside
        # rows: the rows are records as find reads them, in input order.
        with open(os.path.join(DATA, "smiles_set.csv"), encoding="utf-8") as f:
            header, *rows = f.readlines()
        with open(os.path.join(DATA, "smiles_set.smi"), encoding="utf-8") as f:
            lines = f.readlines()
        sets = {
            "smi": [lines[:6], lines[6:]],
            "csv": [[header] + rows[:5], [header] + rows[5:]],
        }
        for kind, halves in sets.items():
            paths = []
            for i, half in enumerate(halves):
                paths.append(os.path.join(self.work, f"half-{i}.{kind}"))
                with open(paths[-1], "w", encoding="utf-8") as out:
                    out.writelines(half)
            whole = os.path.join(DATA, f"smiles_set.{kind}")
            for options in ([], ["--parent"], ["--similarity", "0.5"]):
                out = os.path.join(self.work, "find")
                subprocess.run([EXE, "find", whole, "--quiet", "--table", out + ".table",
                                "--groups", out + ".groups"] + options, check=True,
                               stdout=open(out + ".lines", "wb"))
                expected = self.written(out)
                got = os.path.join(self.work, "dask")
                self.assertEqual(driver.main(
                    ["find"] + paths + ["--exe", EXE, "--out", got + ".lines", "--table",
                                        got + ".table", "--groups", got + ".groups", "--work",
                                        self.work, "--quiet", "--range-mb", "0.0001", "--chunk",
                                        "3", "--scheduler", self.cluster.scheduler_address]
                    + options), 0)
                self.assertEqual(self.written(got), expected, f"{kind} {options}")
                self.assertGreater(expected[1].count(b"\n"), 1, f"{kind} {options}")

    def test_normalize_on_a_local_cluster_of_its_own(self):
        self.assertSame(["--normalize"], scheduler=False)

    def test_the_other_levels(self):
        self.assertSame(["--as-written", "--threshold", "1"])
        self.assertSame(["--parent"])

    def test_the_function_on_a_caller_s_client_leaves_it_open(self):
        expected = self.find(["--threshold", "2.5"])
        out = os.path.join(self.work, "function")
        status = driver.find(self.inputs, client=self.client, threshold=2.5, exe=EXE,
                             out=out + ".lines", table=out + ".table", groups=out + ".groups",
                             work=self.work, quiet=True, range_mb=0.004, block=17, chunk=5)
        self.assertEqual(status, 0)
        self.assertEqual(self.written(out), expected)
        self.assertEqual(self.client.submit(sum, [1, 2]).result(), 3)

    def test_a_negative_threshold_is_refused_as_find_refuses_it(self):
        # The driver refuses it too (test above, with the other usage errors).
        find = subprocess.run([EXE, "find", self.whole, "--threshold", "-1"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual((find.returncode, find.stdout), (2, b""))

    def test_tasks_run_again_after_a_lost_attempt_give_find_s_bytes(self):
        for options in ([], ["--threshold", "2.5"], ["--as-written"]):
            expected = self.find(options)
            out = os.path.join(self.work, "rerun")
            threshold = options[1] if options[:1] == ["--threshold"] else None
            level = "as-written" if options == ["--as-written"] else None
            status = driver.find(self.inputs, client=RerunningClient(), threshold=threshold,
                                 level=level, exe=EXE, out=out + ".lines",
                                 table=out + ".table", groups=out + ".groups", work=self.work,
                                 quiet=True, range_mb=0.004, block=17, chunk=5)
            self.assertEqual(status, 0)
            self.assertEqual(self.written(out), expected, options)
            self.assertEqual([n for n in os.listdir(self.work)
                              if n.startswith(driver.WORK_PREFIX)], [])

    def test_the_terminal_gets_one_line_per_phase_with_its_counts(self):
        err = io.StringIO()
        out = os.path.join(self.work, "phases")
        with contextlib.redirect_stderr(err):
            status = driver.main(["find"] + self.inputs + [
                "--exe", EXE, "--out", out, "--work", self.work, "--threshold", "1",
                "--range-mb", "0.004", "--scheduler", self.cluster.scheduler_address])
        self.assertEqual(status, 0)
        # Beside the tool's own messages.
        lines = [line for line in err.getvalue().splitlines()
                 if line.startswith("korvane-dask find: ")]
        records = subprocess.run([EXE, "find", self.whole], check=True,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True).stderr
        records = records.split(" records read")[0].rsplit(" ", 1)[1]
        phases = [line.split(": ")[1].split(" ")[0] for line in lines]
        self.assertEqual(phases, ["work", "keys", "bands", "near", "leaders", "blocks",
                                  str(len(self.inputs))])
        self.assertIn(f"keys: {records} records in ", lines[1])
        self.assertIn(os.path.join(self.work, driver.WORK_PREFIX), lines[0])

    def test_a_stopped_run_stops_its_tasks_and_removes_its_work_folder(self):
        with tempfile.TemporaryDirectory(dir=self.work) as d:
            # keys never ends: it waits in a process that says its id.
            tool = wrapped_tool(d, f'if [ "$1" = keys ]; then echo $$ >"{d}/pid.$$"; '
                                   'exec sleep 600; fi')
            out = os.path.join(d, "table")
            with open(out, "w") as f:
                f.write("old\n")
            command, env = driver_command(self.inputs + [
                "--exe", tool, "--work", d, "--table", out, "--out", out + ".lines",
                "--range-mb", "0.004", "--scheduler", self.cluster.scheduler_address])
            run = subprocess.Popen(command, env=env, stderr=subprocess.PIPE, text=True)
            pids = []
            while not pids and run.poll() is None:
                time.sleep(0.1)
                pids = [n for n in os.listdir(d) if n.startswith("pid.")]
            run.send_signal(signal.SIGINT)
            _, err = run.communicate(timeout=120)
            self.assertEqual(run.returncode, 130, err)
            self.assertEqual(err.splitlines()[-1], "korvane-dask find: stopped; its tasks were "
                             "cancelled, its work folder removed and no output written")
            self.assertEqual(sorted(n for n in os.listdir(d) if not n.startswith("pid.")),
                             ["korvane-dupes-wrapped", "table"])
            with open(out) as f:
                self.assertEqual(f.read(), "old\n")
            # Every keys that started is stopped, not left to run.
            for name in pids:
                pid = int(name[4:])
                for _ in range(300):
                    if not os.path.exists(f"/proc/{pid}"):
                        break
                    time.sleep(0.1)
                self.assertFalse(os.path.exists(f"/proc/{pid}"), f"keys {pid} still runs")

    def test_a_failing_range_names_the_file_and_fails_the_run(self):
        bad = os.path.join(DATA, "find_bad_atom.sdf")
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            status = driver.main(["find", bad, "--exe", EXE, "--work", self.work,
                                  "--scheduler", self.cluster.scheduler_address])
        self.assertEqual(status, 1)
        self.assertIn(bad + ": the record at byte", err.getvalue())


class FailedRuns(unittest.TestCase):
    """A run that cannot finish writes one line and exits 1, and every
    output stays as it was: no new file, no temporary beside an old one,
    no work folder left behind."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="korvane-dask-failed-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.inputs = [os.path.join(DATA, "frag_duplicates.sdf"),
                       os.path.join(DATA, "find_pair_3_8.sdf")]

    def run_in(self, script, args, setup=""):
        """The driver, on a local cluster of one worker, inside a mount
        namespace of its own where `setup` can mount file systems of any
        size or mode; afterwards `script` runs there too and its output is
        returned with the driver's status and messages."""
        command, env = driver_command(args + ["--workers", "1", "--range-mb", "0.004",
                                              "--block", "17", "--chunk", "5", "--quiet"])
        shell = (f"{setup}\n" + " ".join(f"'{c}'" for c in command) +
                 f" 2>'{self.dir}/err'\necho status $?\n{script}")
        try:
            done = subprocess.run(["unshare", "-rm", "sh", "-c", shell], env=env,
                                  stdout=subprocess.PIPE, text=True, timeout=300)
        except FileNotFoundError:
            self.skipTest("no unshare to make a read-only or small file system")
        if not done.stdout.startswith("status"):
            self.skipTest(f"mount namespaces are not allowed here: {done.stdout}")
        with open(os.path.join(self.dir, "err")) as f:
            err = f.read()
        status, rest = done.stdout.split("\n", 1)
        return int(status.split()[1]), err, rest

    def test_a_work_folder_or_output_folder_that_cannot_be_written(self):
        old = "cpd1\told table\n"
        cases = [
            # label, mount options of the work folder, of the output folder, message
            ("read-only work folder", "ro", "size=4m", "Read-only file system"),
            ("full work folder", "size=12k", "size=4m", "No space left on device"),
            ("full output folder", "size=4m", "size=8k", "No space left on device"),
        ]
        for label, work_mount, out_mount, message in cases:
            work, out = os.path.join(self.dir, "work"), os.path.join(self.dir, "out")
            os.makedirs(work, exist_ok=True)
            os.makedirs(out, exist_ok=True)
            setup = (f"set -e; mount -t tmpfs -o {work_mount} tmpfs '{work}'; "
                     f"mount -t tmpfs -o {out_mount} tmpfs '{out}'; "
                     f"printf '{old}' >'{out}/t.tsv'; set +e")
            status, err, listing = self.run_in(
                f"ls -A '{work}'; echo; ls -A '{out}'; cat '{out}/t.tsv'",
                self.inputs + ["--exe", EXE, "--work", work, "--threshold", "1",
                               "--out", f"{out}/lines", "--table", f"{out}/t.tsv",
                               "--groups", f"{out}/g.tsv"], setup)
            self.assertEqual(status, 1, f"{label}: {err}")
            self.assertEqual(len(err.splitlines()), 1, f"{label}: {err}")
            self.assertIn(message, err, label)
            self.assertRegex(err, f"^(korvane-dask find: )?({work}|{out})/", label)
            self.assertEqual(listing, f"\nt.tsv\n{old}", label)

    def test_an_input_rewritten_during_the_run(self):
        for label, command, options in [("while keys read it", "keys", []),
                                        ("after keys read it", "near", ["--threshold", "1"])]:
            with tempfile.TemporaryDirectory(dir=self.dir) as d:
                first, second = (os.path.join(d, n) for n in ("a.sdf", "b.sdf"))
                shutil.copy(self.inputs[0], first)
                shutil.copy(self.inputs[1], second)
                # The first call of the command rewrites b.sdf with fewer records.
                tool = wrapped_tool(d, f'if [ "$1" = {command} ] && mkdir "{d}/done" '
                                       f'2>/dev/null; then head -c 6000 "{self.inputs[1]}" '
                                       f'>"{second}.new"; mv "{second}.new" "{second}"; fi')
                with open(os.path.join(d, "t.tsv"), "w") as f:
                    f.write("old\n")
                command_line, env = driver_command(
                    [first, second, "--exe", tool, "--work", d, "--out", os.path.join(d, "lines"),
                     "--table", os.path.join(d, "t.tsv"), "--range-mb", "0.004", "--quiet",
                     "--workers", "1"] + options)
                done = subprocess.run(command_line, env=env, stderr=subprocess.PIPE, text=True,
                                      timeout=300)
                self.assertEqual(done.returncode, 1, f"{label}: {done.stderr}")
                self.assertEqual(done.stderr.splitlines()[-1], f"{second}: the file changed "
                                 "during the run (its size, time or identity is not what it "
                                 "was when the run started); nothing was written", label)
                self.assertEqual(sorted(os.listdir(d)), ["a.sdf", "b.sdf", "done",
                                                         "korvane-dupes-wrapped", "t.tsv"], label)
                with open(os.path.join(d, "t.tsv")) as f:
                    self.assertEqual(f.read(), "old\n", label)


class Workers(unittest.TestCase):
    def test_a_worker_that_cannot_import_the_package_is_named_before_any_task(self):
        from dask.distributed import Client, LocalCluster

        with tempfile.TemporaryDirectory() as d, \
                LocalCluster(n_workers=0, processes=False, protocol="tcp", host="127.0.0.1",
                             dashboard_address=None, silence_logs=40) as cluster:
            # A worker of its own process, started without this checkout on
            # its path: a machine where the package is not installed.
            env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
            env["PYTHONNOUSERSITE"] = "1"
            worker = subprocess.Popen(
                [sys.executable, "-m", "distributed.cli.dask_worker", cluster.scheduler_address,
                 "--no-nanny", "--nthreads", "1", "--no-dashboard", "--local-directory", d],
                cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                with Client(cluster) as client:
                    client.wait_for_workers(1, timeout=60)
                    worker_address = list(client.scheduler_info()["workers"])[0]
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    status = driver.main(["find", os.path.join(DATA, "find_four.sdf"), "--exe",
                                          EXE, "--work", d, "--scheduler",
                                          cluster.scheduler_address])
            finally:
                worker.terminate()
                worker.wait(timeout=60)
        self.assertEqual(status, 1)
        self.assertIn(f"the workers {worker_address} cannot import korvane_dask", err.getvalue())


if __name__ == "__main__":
    unittest.main()
