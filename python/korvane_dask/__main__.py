"""python3 -m korvane_dask: the command korvane-dask, for an interpreter
whose scripts folder is not on the PATH."""
import sys

from korvane_dask.driver import main

sys.exit(main())
