import sys

from korvane_dask.driver import main

sys.exit(main(sys.argv[1:]))
