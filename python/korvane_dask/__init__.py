"""Duplicate search over many SD files on a Dask cluster.

Run as ``korvane-dask find <sdf or folder>...`` (or ``python3 -m korvane_dask
find ...``), or call ``korvane_dask.find([...], threshold=1, client=client)``
from Python; see the README. The workers run ``korvane-dupes keys`` and
``korvane-dupes near``; this package only cuts the inputs, moves rows between
workers through files in a shared work folder and writes the results in the
order the single-machine ``find`` writes them. Every worker imports this
package, so it is installed wherever a worker runs.
"""

from korvane_dask.driver import FileError, UsageError, WorkerError, find, main
from korvane_dask.inputs import InputError
from korvane_dask.tasks import ToolError

__all__ = ["FileError", "InputError", "ToolError", "UsageError", "WorkerError", "find", "main"]
