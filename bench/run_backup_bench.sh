#!/usr/bin/env bash
# Backup run against cp -a and rsync -a on the same generated trees.
#
#   bench/run_backup_bench.sh [build dir]     (a Release build gives the fair figures)
#
# Environment: SHAPE of the small files' tree (deep: 20 x 10 nested directories, the
# default; wide: a photo library's 1,080 directories four levels deep), FILES (small
# files, default 20000 deep and 100000 wide), BIG_FILES (default 3; 0 leaves the large
# files out), BIG_MIB (default 200), REPEAT (timed pairs per figure after one warm-up
# pair, default 5), BENCH_DIR (where the trees go, default /tmp).
#
# Every figure against a tool is a whole process (the engine's includes starting the
# program) into a fresh target. The engine runs in the run dialog (run_backup_display_bench,
# which starts Qt as the program does) and, for the supplementary run, also alone
# (run_backup_bench, no Qt), so that the start of Qt is seen apart from the walk; what
# the dialog adds to the engine alone is also timed inside the processes, the run
# alone. Every comparison is made of pairs: the engine and the tool run one right after
# the other, in alternating order, each pair's ratio is taken, and the median of the
# pairs' ratios is printed beside the median times. `sync` runs before every timed run
# so that no run pays for the previous one's writes. The peak memory (largest resident
# set) of the dialog's runs is printed too.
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

shape=${SHAPE:-deep}
case $shape in
  deep) generate=generate-small files=${FILES:-20000} ;;
  wide) generate=generate-wide files=${FILES:-100000} ;;
  *) echo "SHAPE is deep or wide" >&2; exit 1 ;;
esac
big_files=${BIG_FILES:-3}
big_mib=${BIG_MIB:-200}
repeat=${REPEAT:-5}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# shellcheck source=bench/common.sh
source "$here/common.sh"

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

# The run alone inside the process, in the dialog and with the engine alone: "<s> <cpu s>".
inside() { figures engine_seconds cpu_seconds "$@"; }
dialog_full_inside() { inside "$display_bin" run full "$source" "$1"; }
engine_alone_full_inside() { inside "$bin" run full "$source" "$1"; }
dialog_noop_inside() { inside "$display_bin" run supplementary "$source" "$work/supplementary"; }
engine_alone_noop_inside() { inside "$bin" run supplementary "$source" "$work/supplementary"; }

# One timed run of a command into a fresh target (or the kept one when fresh is "no");
# commands named *_inside print their own seconds, the others are timed whole.
one_run() {
  local command=$1 fresh=$2 target=$work/target
  if [[ $fresh == yes ]]; then rm -rf "$target"; mkdir "$target"; fi
  sync
  if [[ $command == *_inside ]]; then "$command" "$target"; else timed "$command" "$target"; fi
}

# pair LABEL ENGINE TOOL FRESH: one warm-up pair, then REPEAT pairs in alternating order.
# Runs timed inside the process also give their processor seconds: what the engine
# takes more than the tool is then also printed as a share of the tool's time, a
# figure that a busy machine moves less than the clock's.
pair() {
  local label=$1 engine=$2 tool=$3 fresh=$4
  local engine_times=() tool_times=() ratios=() added=() i e t
  for ((i = 0; i <= repeat; i++)); do
    if ((i % 2 == 0)); then
      e=$(one_run "$engine" "$fresh"); t=$(one_run "$tool" "$fresh")
    else
      t=$(one_run "$tool" "$fresh"); e=$(one_run "$engine" "$fresh")
    fi
    ((i > 0)) || continue
    engine_times+=("${e% *}"); tool_times+=("${t% *}"); ratios+=("$(ratio "${e% *}" "${t% *}")")
    [[ $e == *" "* ]] && added+=("$(added_share "$e" "$t")")
  done
  printf '  %-42s engine %8s s  tool %8s s  ratio %s  (pairs: %s)\n' "$label" \
    "$(median "${engine_times[@]}")" "$(median "${tool_times[@]}")" \
    "$(median "${ratios[@]}")" "${ratios[*]}"
  ((${#added[@]} == 0)) ||
    printf '  %-42s added processor time / tool %s  (pairs: %s)\n' "" \
      "$(median "${added[@]}")" "${added[*]}"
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
  pair "full: dialog / engine alone (inside)" dialog_full_inside engine_alone_full_inside yes
  pair "no change: dialog / engine alone (inside)" dialog_noop_inside engine_alone_noop_inside no
  rm -rf "$work/target"; mkdir "$work/target"
  echo "  peak memory in the dialog: full $(peak_mib "$display_bin" run full "$source" \
    "$work/target") MiB, no change $(peak_mib "$display_bin" run supplementary "$source" \
    "$work/supplementary") MiB"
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

"$bin" "$generate" "$work/small/Daten" "$files"
bench_case "$files small files (1-16 KiB), $shape" "$work/small/Daten"
rm -rf "$work/small"

if ((big_files > 0)); then
  "$bin" generate-large "$work/large/Gross" "$big_files" "$big_mib"
  bench_case "$big_files files of $big_mib MiB" "$work/large/Gross"
fi
