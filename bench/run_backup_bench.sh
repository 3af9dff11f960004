#!/usr/bin/env bash
# Backup run against cp -a and rsync -a on the same generated trees.
#
#   bench/run_backup_bench.sh [build dir]     (a Release build gives the fair figures)
#
# Environment: FILES (small files, default 20000), BIG_FILES (default 3), BIG_MIB
# (default 200), REPEAT (timed runs per figure after one warm-up run, default 3),
# BENCH_DIR (where the trees go, default /tmp). Caches are not dropped; every tool is
# warmed once on its tree, and `sync` runs before every timed run so that no tool
# pays for the previous one's writes. Each figure is the median of the timed runs.
# The engine's figure is the time of the run itself (RunBackup), measured inside the
# program; the tools' figures are their whole process times.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bench/run_backup_bench
[[ -x $bin ]] || { echo "missing $bin: build the target run_backup_bench first" >&2; exit 1; }

files=${FILES:-20000}
big_files=${BIG_FILES:-3}
big_mib=${BIG_MIB:-200}
repeat=${REPEAT:-3}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Seconds of a command's whole run.
timed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# Seconds of one engine run, as the program measured it.
engine() {
  local line
  line=$("$bin" run "$@" 2>"$work/engine.err")
  [[ $line =~ engine_seconds=([0-9.]+) ]] ||
    { echo "engine run failed: $line" >&2; cat "$work/engine.err" >&2; exit 1; }
  echo "${BASH_REMATCH[1]}"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Runs "$@" once to warm up and REPEAT times timed; before each run `prepare` runs.
measure() {
  local prepare=$1; shift
  local times=() i
  for ((i = 0; i <= repeat; i++)); do
    $prepare
    sync
    local t
    t=$("$@")
    ((i > 0)) && times+=("$t")
  done
  median "${times[@]}"
}

bench_case() {
  local label=$1 source=$2
  local name
  name=$(basename "$source")
  fresh_cp() { rm -rf "$work/cp"; mkdir "$work/cp"; }
  fresh_engine() { rm -rf "$work/engine"; mkdir "$work/engine"; }
  nothing() { :; }

  local cp_full engine_full rsync_noop engine_noop
  cp_full=$(measure fresh_cp timed cp -a "$source" "$work/cp/")
  engine_full=$(measure fresh_engine engine full "$source" "$work/engine")
  diff -r "$source" "$work/engine/$name" >/dev/null || { echo "engine copy differs" >&2; exit 1; }

  rm -rf "$work/rsync"; mkdir "$work/rsync"
  rsync -a "$source" "$work/rsync/"
  rsync_noop=$(measure nothing timed rsync -a "$source" "$work/rsync/")
  engine_noop=$(measure nothing engine supplementary "$source" "$work/engine")

  echo "== $label"
  printf '  %-44s %8s s\n' "cp -a" "$cp_full" \
    "engine full backup" "$engine_full" \
    "rsync -a, nothing to do" "$rsync_noop" \
    "engine supplementary, nothing changed" "$engine_noop"
  printf '  %-44s %8s\n' "full backup / cp -a" "$(ratio "$engine_full" "$cp_full")" \
    "supplementary / rsync -a nothing to do" "$(ratio "$engine_noop" "$rsync_noop")"
  rm -rf "$work/cp" "$work/engine" "$work/rsync"
}

"$bin" generate-small "$work/small/Daten" "$files"
bench_case "$files small files (1-16 KiB)" "$work/small/Daten"
rm -rf "$work/small"

"$bin" generate-large "$work/large/Gross" "$big_files" "$big_mib"
bench_case "$big_files files of $big_mib MiB" "$work/large/Gross"
