#!/usr/bin/env bash
# Synchronisation against rsync -au run in both directions, on the same generated trees.
#
#   bench/run_sync_bench.sh [build dir]     (a Release build gives the fair figures)
#
# Environment: FILES (small files per tree, default 20000), CHANGED (changed files on
# each side, default 2000), REPEAT (timed pairs per figure after one warm-up pair,
# default 5), STATE_FILES (files of the tree whose state is measured, default 100000),
# BENCH_DIR (where the trees go, default /tmp).
#
# Every figure is a whole process: the engine alone (sync_bench, no Qt) against
# `rsync -au first/ second/` followed by `rsync -au second/ first/`. The engine reads the
# pair's state and writes the new one in every run it times. Every comparison is made
# of pairs: the engine and rsync run one right after the other, in alternating order,
# each on trees prepared alike; each pair's ratio is taken, and the median of the
# ratios is printed beside the median times. `sync` runs before every timed run.
#
#  1. Nothing to do: two equal trees that were synchronised before (goal: at most 0.5).
#  2. CHANGED files changed on each side, different ones, since the pair was last
#     synchronised: the engine flushes both trees before it stores the pair's state, so
#     rsync is followed by `sync -f` on both (goal: at most 1.0); and both without the
#     flush.
#  3. The size of the state file of a tree of STATE_FILES files (goal: at most 16 MiB
#     at 100,000 files).
# The trees of each run are checked to be equal afterwards. The machine's load (uptime)
# is printed with the figures.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bench/sync_bench
[[ -x $bin ]] || { echo "missing $bin: build the target sync_bench first" >&2; exit 1; }

files=${FILES:-20000}
changed=${CHANGED:-2000}
repeat=${REPEAT:-5}
state_files=${STATE_FILES:-100000}
every=$((files / changed))
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-sync-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/common.sh
source "$here/common.sh"

# The commands compared, on $work/eins and $work/zwei.
engine() { "$bin" run "$work/eins" "$work/zwei" "$work/daten"; }
engine_no_flush() { "$bin" run "$work/eins" "$work/zwei" "$work/daten" --no-flush; }
rsync_both() { rsync -au "$work/eins/" "$work/zwei/" && rsync -au "$work/zwei/" "$work/eins/"; }
rsync_both_sync() { rsync_both && sync -f "$work/eins" && sync -f "$work/zwei"; }

# The two trees as the figure needs them: equal and synchronised; or equal, brought
# together once (the pair's state, untimed), and then changed on each side.
keep() { :; }
fresh_changed() {
  rm -rf "$work/eins" "$work/zwei"
  cp -a "$work/basis" "$work/eins"
  cp -a "$work/basis" "$work/zwei"
  "$bin" run "$work/eins" "$work/zwei" "$work/daten" --no-flush >/dev/null 2>"$work/err" ||
    fail "the untimed run before the changes"
  "$bin" change "$work/eins" "$every" 0
  "$bin" change "$work/zwei" "$every" $((every / 2))
}
# The state files differ (each holds its own side's times); the rest must be equal.
same_trees() {
  diff -r -x '.arkivo-sync-*' "$work/eins" "$work/zwei" >/dev/null || fail "the trees differ after a run"
}

# pair LABEL ENGINE TOOL PREPARE: one warm-up pair, then REPEAT pairs in alternating order.
pair() {
  local label=$1 ours=$2 tool=$3 prepare=$4
  local our_times=() tool_times=() ratios=() i o t
  for ((i = 0; i <= repeat; i++)); do
    if ((i % 2 == 0)); then
      $prepare; sync; o=$(timed $ours); same_trees
      $prepare; sync; t=$(timed $tool); same_trees
    else
      $prepare; sync; t=$(timed $tool); same_trees
      $prepare; sync; o=$(timed $ours); same_trees
    fi
    ((i > 0)) || continue
    our_times+=("$o"); tool_times+=("$t"); ratios+=("$(ratio "$o" "$t")")
  done
  printf '  %-46s engine %8s s  rsync %8s s  ratio %s  (pairs: %s)\n' "$label" \
    "$(median "${our_times[@]}")" "$(median "${tool_times[@]}")" \
    "$(median "${ratios[@]}")" "${ratios[*]}"
}

mkdir -p "$work/daten"
"$bin" generate "$work/basis" "$files"
echo "== $files small files (1-16 KiB) in each tree    load: $(uptime | sed 's/.*load average: //')"
cp -a "$work/basis" "$work/eins"
cp -a "$work/basis" "$work/zwei"
# The first run compares the contents and records the state.
"$bin" run "$work/eins" "$work/zwei" "$work/daten" >/dev/null 2>"$work/err" || fail "the first run"
pair "nothing to do / rsync -au both ways" engine rsync_both keep
pair "$changed changed on each side / + sync -f" engine rsync_both_sync fresh_changed
pair "  the same, --no-flush / rsync -au both ways" engine_no_flush rsync_both fresh_changed
# What one run with changes copies: each changed file once, nothing kept beside it.
fresh_changed
copied=$("$bin" run "$work/eins" "$work/zwei" "$work/daten")
[[ $copied == *" copied=$((2 * changed)) "* && $copied == *"complete=1"* ]] ||
  fail "unexpected run: $copied"
echo "   load after: $(uptime | sed 's/.*load average: //')"

# The state of a large tree: empty files of the photo library's shape on both sides.
rm -rf "$work/eins" "$work/zwei" "$work/daten" "$work/basis"
mkdir -p "$work/daten"
"$bin" generate "$work/eins" "$state_files" empty
cp -a "$work/eins" "$work/zwei"
line=$("$bin" run "$work/eins" "$work/zwei" "$work/daten" --no-flush 2>"$work/err") ||
  fail "the run of $state_files files ($line)"
[[ $line =~ state_bytes=([0-9]+) ]] || fail "no state_bytes in: $line"
awk -v b="${BASH_REMATCH[1]}" -v n="$state_files" \
  'BEGIN { printf "== the state of %d files: %.2f MiB (%.1f bytes a file)\n", n, b / 1048576, b / n }'
