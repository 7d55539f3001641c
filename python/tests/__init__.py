"""Tests of korvane_dask, run from the folder above with the package on sys.path."""
