#!/usr/bin/env bash
# Backup run against cp -a and rsync -a on the same generated trees.
#
#   bench/run_backup_bench.sh [build dir]     (a Release build gives the fair figures)
#
# Environment: FILES (small files, default 20000), BIG_FILES (default 3), BIG_MIB
# (default 200), REPEAT (timed pairs per figure after one warm-up pair, default 5),
# BENCH_DIR (where the trees go, default /tmp).
#
# Every figure is a whole process (the engine's includes starting the program) into a
# fresh target. The engine runs with the run dialog's display (run_backup_display_bench,
# which starts Qt as the program does) and, for the supplementary run, also alone
# (run_backup_bench, no Qt), so that the start of Qt is seen apart from the walk; and every comparison is made of pairs: the engine and the tool run one
# right after the other, in alternating order, each pair's ratio is taken, and the
# median of the pairs' ratios is printed beside the median times. `sync` runs before
# every timed run so that no run pays for the previous one's writes.
#
# The engine's full backup flushes its target (syncfs) before it ends, so it is
# compared with `cp -a` followed by `sync -f` on the target (the same promise); the
# engine with --no-flush is compared with `cp -a` alone. The supplementary run with
# nothing changed is compared with `rsync -a` with nothing to do. The command line
# (`arkivo --sichern NAME`, a full run and one with nothing changed, from a copy of the
# program whose data folder holds the definitions) is compared with the engine alone
# (goal: at most 1.05). The machine's load (uptime) is printed with the figures.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bench/run_backup_bench
display_bin=$build/bench/run_backup_display_bench
for program in "$bin" "$display_bin" "$build/arkivo"; do
  [[ -x $program ]] || { echo "missing $program: build the targets arkivo, run_backup_bench and run_backup_display_bench first" >&2; exit 1; }
done

files=${FILES:-20000}
big_files=${BIG_FILES:-3}
big_mib=${BIG_MIB:-200}
repeat=${REPEAT:-5}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Seconds of a command's whole run; the command fails the benchmark when it fails.
timed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The commands compared; each gets its target directory as the last argument.
cp_sync() { cp -a "$source" "$1/" && sync -f "$1"; }
cp_only() { cp -a "$source" "$1/"; }
engine_full() { "$display_bin" run full "$source" "$1"; }
engine_full_no_flush() { "$display_bin" run full "$source" "$1" --no-flush; }
rsync_noop() { rsync -a "$source" "$work/rsync/"; }
engine_noop() { "$display_bin" run supplementary "$source" "$work/supplementary"; }
engine_alone_noop() { "$bin" run supplementary "$source" "$work/supplementary"; }
engine_alone_full() { "$bin" run full "$source" "$1"; }
# The definitions' targets are fixed: "Voll" backs up into the fresh target, "Ergaenzung"
# into the kept one.
cli_full() { "$work/prog/arkivo" --sichern Voll --komplett; }
cli_noop() { "$work/prog/arkivo" --sichern Ergaenzung; }

# One timed run of a command into a fresh target (or the kept one when fresh is "no").
one_run() {
  local command=$1 fresh=$2 target=$work/target
  if [[ $fresh == yes ]]; then rm -rf "$target"; mkdir "$target"; fi
  sync
  timed "$command" "$target"
}

# pair LABEL ENGINE TOOL FRESH: one warm-up pair, then REPEAT pairs in alternating order.
pair() {
  local label=$1 engine=$2 tool=$3 fresh=$4
  local engine_times=() tool_times=() ratios=() i e t
  for ((i = 0; i <= repeat; i++)); do
    if ((i % 2 == 0)); then
      e=$(one_run "$engine" "$fresh"); t=$(one_run "$tool" "$fresh")
    else
      t=$(one_run "$tool" "$fresh"); e=$(one_run "$engine" "$fresh")
    fi
    ((i > 0)) || continue
    engine_times+=("$e"); tool_times+=("$t"); ratios+=("$(ratio "$e" "$t")")
  done
  printf '  %-36s engine %8s s  tool %8s s  ratio %s  (pairs: %s)\n' "$label" \
    "$(median "${engine_times[@]}")" "$(median "${tool_times[@]}")" \
    "$(median "${ratios[@]}")" "${ratios[*]}"
}

bench_case() {
  local label=$1
  source=$2
  echo "== $label    load: $(uptime | sed 's/.*load average: //')"
  pair "full / cp -a + sync -f" engine_full cp_sync yes
  pair "full --no-flush / cp -a" engine_full_no_flush cp_only yes
  "$bin" run full "$source" "$work/engine-check" >/dev/null 2>&1
  diff -r "$source" "$work/engine-check/$(basename "$source")" >/dev/null ||
    { echo "engine copy differs" >&2; exit 1; }
  rm -rf "$work/engine-check" "$work/rsync" "$work/supplementary"
  mkdir "$work/rsync" "$work/supplementary"
  rsync -a "$source" "$work/rsync/"
  "$bin" run full "$source" "$work/supplementary" >/dev/null 2>&1
  pair "supplementary / rsync -a, no change" engine_noop rsync_noop no
  pair "  the same, engine alone (no Qt)" engine_alone_noop rsync_noop no
  # The command line: its first run of "Ergaenzung" is full and stores the time after
  # which nothing has changed.
  rm -rf "$work/prog/AKDaten" "$work/cli-supplementary"
  mkdir "$work/cli-supplementary"
  "$bin" define "$work/prog" Voll "$work/target" "$source"
  "$bin" define "$work/prog" Ergaenzung "$work/cli-supplementary" "$source"
  "$work/prog/arkivo" --sichern Ergaenzung >/dev/null
  pair "command line full / engine alone" cli_full engine_alone_full yes
  pair "command line, no change / engine alone" cli_noop engine_alone_noop no
  echo "   load after: $(uptime | sed 's/.*load average: //')"
  rm -rf "$work/target" "$work/rsync" "$work/supplementary" "$work/cli-supplementary"
}

mkdir "$work/prog"
cp "$build/arkivo" "$work/prog/"

"$bin" generate-small "$work/small/Daten" "$files"
bench_case "$files small files (1-16 KiB)" "$work/small/Daten"
rm -rf "$work/small"

"$bin" generate-large "$work/large/Gross" "$big_files" "$big_mib"
bench_case "$big_files files of $big_mib MiB" "$work/large/Gross"
