#!/usr/bin/env bash
# The order-independent mode on a real-like set, and what it costs.
#
#   bench/twins/run_twins.sh [build-dir] [work-dir] [bulk-records]
#
# 1. Twin set: the ring compounds of ring_compounds.smi (drug-like, with
#    rings), each written once as the toolkit numbers it and once more with
#    its atoms shuffled and, where a ring allows, in its other Kekule form.
#    `find` in exact mode with and without --normalize: how many twins each
#    mode finds, and how many pairs it finds whose canonical SMILES (without
#    stereo) differ, with examples.
# 2. Cost: the normalization benchmark on the twin set, then `find` and
#    `find --normalize` timed on one file of bulk-records records (default
#    50000: distinct generated compounds plus 10% shuffled copies).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=${2:-$(mktemp -d /tmp/korvane-twins.XXXXXX)}
bulk=${3:-50000}
mkdir -p "$work"
cmake --build "$build" --target make_twins korvane-dupes korvane-bench -j2 >/dev/null
twins="$build/bench/twins/make_twins"
dupes="$build/src/cli/korvane-dupes"
cd "$work"
echo "work folder: $work"

# --- 1. twin set ------------------------------------------------------------
"$twins" pairs "$root/bench/twins/ring_compounds.smi" twins.sdf 7
records=$(grep -c '^\$\$\$\$$' twins.sdf)
n=$((records / 2))
awk '/^>  <SMILES>/ { getline s; smiles[++k] = s } END { for (i = 1; i <= k; i++) print smiles[i] }' \
  twins.sdf > smiles.txt

report() {  # report <label> <pair lines>
  awk -v n="$n" -v label="$1" '
    FNR == NR { smiles[FNR] = $0; next }
    {
      a = ""; b = ""
      for (i = 1; i <= NF; i++) if ($i ~ /^CPD=/) { v = substr($i, 5) + 0; if (a == "") a = v; else b = v }
      if (a == "" || b == "" || a >= b) next
      pairs++
      if (b == a + n) twins++
      else if (smiles[a] != smiles[b]) {
        differ++
        if (differ <= 5) examples = examples sprintf("    %d %s  ~  %d %s\n", a, smiles[a], b, smiles[b])
      }
    }
    END {
      printf "%s: %d pairs; twins found %d of %d; pairs whose SMILES differ %d\n", label, pairs, twins, n, differ
      if (differ > 0) printf "  examples:\n%s", examples
    }' smiles.txt "$2"
}

"$dupes" find twins.sdf > pairs_default.txt 2> default.err || { cat default.err; exit 1; }
"$dupes" find twins.sdf --normalize > pairs_normalized.txt 2> normalized.err || {
  cat normalized.err; exit 1; }
echo "twin set: $n compounds with rings, $records records"
report "default mode" pairs_default.txt
report "order-independent mode" pairs_normalized.txt
tr '\r' '\n' < normalized.err | grep -a "Order-independent" | tail -1

# --- 2. cost ----------------------------------------------------------------
KORVANE_BENCH_SDF="$work/twins.sdf" "$build/bench/korvane-bench" \
  --benchmark_filter=Normalize --benchmark_min_time=1 2>/dev/null | grep -E "^BM_|^Bench"

distinct=$((bulk - bulk / 10))
"$twins" generate "$distinct" 11 bulk.smi 2>/dev/null
"$twins" bulk bulk.smi bulk.sdf "$bulk" $((bulk / 10)) 13
timed() {  # timed <label> <find arguments...>: wall and CPU seconds of one find
  local label=$1
  shift
  local TIMEFORMAT='%R %U %S'
  { time "$dupes" find bulk.sdf "$@" > "pairs_$label.txt" 2> "err_$label.txt"; } 2> time.txt
  awk -v label="$label" -v pairs="$(wc -l < "pairs_$label.txt")" \
    '{ printf "%-16s wall %7.2f s  cpu %7.2f s  pair lines %d\n", label, $1, $2 + $3, pairs }' time.txt
}
echo "bulk file: $bulk records"
for round in 1 2; do
  timed find
  timed find-normalize --normalize
done

# What each mode found in the bulk file, judged by canonical SMILES without
# stereo: the duplicate pairs there are, those found, and pairs of different
# SMILES (descriptor collisions, tautomers drawn with their hydrogen on
# another atom).
awk '/^>  <SMILES>/ { getline s; print s }' bulk.sdf > bulk_smiles.txt
awk '{ c[$0]++ } END { for (k in c) s += c[k] * (c[k] - 1) / 2; printf "bulk file: %d duplicate pairs by SMILES\n", s }' \
  bulk_smiles.txt
for label in find find-normalize; do
  awk -v label="$label" '
    FNR == NR { smiles[FNR] = $0; next }
    {
      a = ""; b = ""
      for (i = 1; i <= NF; i++) if ($i ~ /^CPD=/) { v = substr($i, 5) + 0; if (a == "") a = v; else b = v }
      if (a == "" || b == "" || a >= b) next
      if (smiles[a] == smiles[b]) same++
      else { differ++; if (differ <= 3) examples = examples sprintf("    %d %s  ~  %d %s\n", a, smiles[a], b, smiles[b]) }
    }
    END { printf "%s: same SMILES %d, different SMILES %d\n%s", label, same, differ, examples }' \
    bulk_smiles.txt "pairs_$label.txt"
done
