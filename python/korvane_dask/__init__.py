"""Duplicate search over many SD files on a Dask cluster.

Run as ``python3 -m korvane_dask find <sdf or folder>...``; see the README.
The workers run ``korvane-dupes keys`` and ``korvane-dupes near``; this
package only cuts the inputs, moves rows between workers with Dask's shuffle
and writes the results in the order the single-machine ``find`` writes them.
"""
