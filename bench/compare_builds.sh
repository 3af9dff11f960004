#!/usr/bin/env bash
# The engine of two builds against each other on the same generated trees, in pairs:
# what a change of the engine costs or saves.
#
#   bench/compare_builds.sh <old build dir> <new build dir>   (Release builds of both)
#
# Environment: SHAPE of the tree (deep: 20 x 10 nested directories, the default; wide: a
# photo library's 1,080 directories four levels deep), FILES (small files, default 20000
# deep and 100000 wide), CASES (the numbers of the cases below to run, default all, e.g.
# "3 5"), REPEAT (timed pairs per figure after one warm-up pair, default 7), BENCH_DIR
# (where the trees go, default /tmp).
#
# Every figure is the engine's own time inside its process (run_backup_bench and
# check_bench without windows), the two builds one right after the other in alternating
# order, `sync` before each run. The median time of each build, the median of the
# pairs' ratios (new / old) and every pair's ratio are printed with the machine's load;
# on a shared machine only the ratios mean anything.
#
#  1. full backup into a fresh target (without the flush to disk, which only measures
#     the disk);
#  2. full backup over the previous backup: every file is replaced;
#  3. supplementary backup with nothing changed;
#  4. check of a complete backup;
#  5. completion of a backup that lacks every tenth file.
set -euo pipefail

[[ $# == 2 ]] || { echo "usage: $0 <old build dir> <new build dir>" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
for build in "$old" "$new"; do
  for program in run_backup_bench check_bench; do
    [[ -x $build/bench/$program ]] ||
      { echo "missing $build/bench/$program: build the bench targets first" >&2; exit 1; }
  done
done

shape=${SHAPE:-deep}
case $shape in
  deep) generate=generate-small files=${FILES:-20000} ;;
  wide) generate=generate-wide files=${FILES:-100000} ;;
  *) echo "SHAPE is deep or wide" >&2; exit 1 ;;
esac
cases=${CASES:-1 2 3 4 5}
repeat=${REPEAT:-7}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"

source=$work/src/Daten

# One timed run of a case with a build; each prepares what it needs, then syncs.
full_fresh() {
  rm -rf "$work/fresh" && mkdir "$work/fresh" && sync
  figure engine_seconds "$1/bench/run_backup_bench" run full "$source" "$work/fresh" --no-flush
}
full_over() {
  sync
  figure engine_seconds "$1/bench/run_backup_bench" run full "$source" "$work/backup" --no-flush
}
no_change() {
  sync
  figure engine_seconds "$1/bench/run_backup_bench" run supplementary "$source" "$work/backup"
}
check() {
  sync
  figure check_seconds "$1/bench/check_bench" check "$source" "$work/backup" --no-window
}
completion() {
  # A fresh copy of the lacking backup (hard links: nothing is changed in place).
  rm -rf "$work/target" && cp -al "$work/lacking" "$work/target" && sync
  figure completion_seconds "$1/bench/check_bench" complete "$source" "$work/target" --no-window
}

# pair NUMBER LABEL CASE: one warm-up pair, then REPEAT pairs in alternating order; only
# the cases named in CASES.
pair() {
  local number=$1 label="$1. $2" case=$3
  [[ " $cases " == *" $number "* ]] || return 0
  local old_times=() new_times=() ratios=() i o n
  for ((i = 0; i <= repeat; i++)); do
    if ((i % 2 == 0)); then
      o=$($case "$old"); n=$($case "$new")
    else
      n=$($case "$new"); o=$($case "$old")
    fi
    ((i > 0)) || continue
    old_times+=("$o"); new_times+=("$n"); ratios+=("$(ratio "$n" "$o")")
  done
  printf '  %-34s old %8s s  new %8s s  new/old %s  (pairs: %s)\n' "$label" \
    "$(median "${old_times[@]}")" "$(median "${new_times[@]}")" \
    "$(median "${ratios[@]}")" "${ratios[*]}"
}

"$new/bench/run_backup_bench" "$generate" "$source" "$files" >/dev/null
mkdir "$work/backup" "$work/lacking"
cp -a "$source" "$work/backup/"
cp -a "$source" "$work/lacking/"
(cd "$work/src" && find Daten -type f | sort | awk 'NR % 10 == 0' | tr '\n' '\0') |
  (cd "$work/lacking" && xargs -0 rm)

echo "== $files small files, $shape; old: $old; new: $new"
echo "   load before: $(uptime | sed 's/.*load average: //')"
pair 1 "full, fresh target" full_fresh
pair 2 "full over the previous backup" full_over
pair 3 "supplementary, nothing changed" no_change
pair 4 "check, complete backup" check
pair 5 "completion, every tenth missing" completion
echo "   load after:  $(uptime | sed 's/.*load average: //')"
