"""The package as a Dask user installs it: pip puts a copy of python/ into a
virtual environment that sees the system's dask and distributed, with no
network, and the command `korvane-dask` then runs from another folder with
no PYTHONPATH, its workers importing the installed package.

Needs korvane-dupes ($KORVANE_DUPES, as ctest sets it) and Debian's
python3-venv, python3-setuptools and python3-wheel (scripts/setup-deps)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = os.path.dirname(HERE)
ROOT = os.path.dirname(PYTHON)
DATA = os.path.join(ROOT, "tests", "data")
EXE = os.environ.get("KORVANE_DUPES", os.path.join(ROOT, "build", "src", "cli", "korvane-dupes"))


def run(args, **kwargs):
    """Runs args; fails the test with their output when they fail."""
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} exited with {result.returncode}:\n"
                             f"{result.stdout.decode(errors='replace')}"
                             f"{result.stderr.decode(errors='replace')}")
    return result.stdout


class Installed(unittest.TestCase):
    def test_the_installed_command_writes_what_find_writes(self):
        with tempfile.TemporaryDirectory(prefix="korvane-dask-install-") as d:
            # A copy, so that the build leaves nothing in the checkout.
            source = os.path.join(d, "source")
            os.mkdir(source)
            shutil.copy(os.path.join(PYTHON, "pyproject.toml"), source)
            shutil.copytree(os.path.join(PYTHON, "korvane_dask"),
                            os.path.join(source, "korvane_dask"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            # Only what the environment installs: not the checkout, not a
            # user's own site-packages.
            env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
            env["PYTHONNOUSERSITE"] = "1"
            venv = os.path.join(d, "venv")
            run([sys.executable, "-m", "venv", "--system-site-packages", venv], env=env)
            bin_dir = os.path.join(venv, "bin")
            run([os.path.join(bin_dir, "pip"), "install", "--no-index", "--no-build-isolation",
                 "--quiet", source], env=env, cwd=d)
            shutil.rmtree(source)
            where = run([os.path.join(bin_dir, "python"), "-c",
                         "import korvane_dask; print(korvane_dask.__file__)"], env=env, cwd=d)
            self.assertTrue(where.decode().startswith(venv + os.sep), where)

            inputs = [os.path.join(DATA, n) for n in ("frag_duplicates.sdf", "find_pair_3_8.sdf")]
            whole = os.path.join(d, "whole.sdf")
            with open(whole, "wb") as out:
                for path in inputs:
                    with open(path, "rb") as f:
                        out.write(f.read())
            expected = run([EXE, "find", whole, "--threshold", "1", "--quiet",
                            "--table", os.path.join(d, "find.table")], env=env, cwd=d)
            got = run([os.path.join(bin_dir, "korvane-dask"), "find"] + inputs + [
                "--threshold", "1", "--quiet", "--table", os.path.join(d, "dask.table"),
                "--workers", "2", "--exe", EXE], env=env, cwd=d)
            self.assertEqual(got, expected)
            self.assertGreater(expected.count(b"\n"), 10)
            with open(os.path.join(d, "find.table"), "rb") as f, \
                    open(os.path.join(d, "dask.table"), "rb") as g:
                self.assertEqual(g.read(), f.read())


if __name__ == "__main__":
    unittest.main()
