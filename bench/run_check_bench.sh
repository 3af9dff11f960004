#!/usr/bin/env bash
# Backup check and completion against rsync and cp -a on the same generated trees.
#
#   bench/run_check_bench.sh [build dir]     (a Release build gives the fair figures)
#
# Environment: SHAPE of the tree (deep: 20 x 10 nested directories, the default; wide:
# a photo library's 1,080 directories four levels deep), FILES (small files, default
# 20000 deep and 100000 wide), REPEAT (timed pairs per figure after one warm-up pair,
# default 5), BENCH_DIR (where the trees go, default /tmp).
#
# Every comparison is made of pairs: ours and the other run one right after the other,
# in alternating order; each pair's ratio is taken, and the median of the ratios is
# printed beside the median times. `sync` runs before every timed run.
#
#  1. Check of a complete backup (whole process, dialog shown offscreen) against
#     `rsync -an` over the same pair (whole process).
#  2. A backup missing every tenth file: the automatic completion in the completion
#     dialog (its time inside the process) against `cp -a --parents` of exactly the
#     missing files (whole process); for information the check dialog's completion mode
#     as the main window starts it (whole process) against `rsync -a --ignore-existing`,
#     which does the same job.
#  3. What the dialogs add: the check and the completion in their dialogs against the
#     engine alone, both timed inside the process.
# The machine's load (uptime) and the peak memory (largest resident set) of the check
# and the completion in their dialogs are printed with the figures.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bench/check_bench
generator=$build/bench/run_backup_bench
for program in "$bin" "$generator"; do
  [[ -x $program ]] || { echo "missing $program: build the bench targets first" >&2; exit 1; }
done

shape=${SHAPE:-deep}
case $shape in
  deep) generate=generate-small files=${FILES:-20000} ;;
  wide) generate=generate-wide files=${FILES:-100000} ;;
  *) echo "SHAPE is deep or wide" >&2; exit 1 ;;
esac
repeat=${REPEAT:-5}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-check-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# shellcheck source=bench/common.sh
source "$here/common.sh"

# The figure KEY=<seconds> that a run of check_bench prints.
inside() { figure "$1" "$bin" "${@:2}"; }
# The same with the processor seconds beside it (KEY's name with _cpu before _seconds):
# "<s> <cpu s>".
inside_with_processor() { figures "$1" "${1%_seconds}_cpu_seconds" "$bin" "${@:2}"; }

source=$work/src/Daten
"$generator" "$generate" "$source" "$files" >/dev/null
# A complete backup, and one that lacks every tenth file (in name order).
mkdir "$work/full" "$work/lacking"
cp -a "$source" "$work/full/"
cp -a "$source" "$work/lacking/"
(cd "$work/src" && find Daten -type f | sort | awk 'NR % 10 == 0') >"$work/missing.list"
(cd "$work/lacking" && tr '\n' '\0' <"$work/missing.list" | xargs -0 rm)
missing=$(wc -l <"$work/missing.list")

# A fresh copy of the lacking backup (hard links: quick, and nothing is ever changed in
# place).
fresh_lacking() { rm -rf "$work/target"; cp -al "$work/lacking" "$work/target"; }

check_dialog() { timed "$bin" check "$source" "$work/full"; }
rsync_dry_run() { timed rsync -an "$source/" "$work/full/Daten/"; }
completion_dialog() { inside completion_seconds complete "$source" "$work/target"; }
cp_missing() {
  timed sh -c 'cd "$1" && tr "\n" "\0" <"$2" | xargs -0 cp -a --parents -t "$3"' \
    sh "$work/src" "$work/missing.list" "$work/target"
}
check_and_complete() { timed "$bin" check-and-complete "$source" "$work/target"; }
rsync_ignore_existing() { timed rsync -a --ignore-existing "$source/" "$work/target/Daten/"; }
check_in_dialog() { inside_with_processor check_seconds check "$source" "$work/full"; }
check_engine() { inside_with_processor check_seconds check "$source" "$work/full" --no-window; }
completion_in_dialog() { inside_with_processor completion_seconds complete "$source" "$work/target"; }
completion_engine() {
  inside_with_processor completion_seconds complete "$source" "$work/target" --no-window
}

echo "== $files small files (1-16 KiB), $shape; $missing missing in the second case"
echo "   load before: $(uptime)"
pair "1. check, complete backup / rsync -an" check_dialog rsync_dry_run nothing
pair "2. completion (dialog) / cp -a of the missing" completion_dialog cp_missing fresh_lacking
pair "   check + completion / rsync --ignore-existing" check_and_complete rsync_ignore_existing \
  fresh_lacking
pair "3. check: dialog / engine alone" check_in_dialog check_engine nothing
pair "   completion: dialog / engine alone" completion_in_dialog completion_engine fresh_lacking
diff -r "$source" "$work/target/Daten" >/dev/null || { echo "completed backup differs" >&2; exit 1; }
fresh_lacking
echo "   peak memory in the dialogs: check $(peak_mib "$bin" check "$source" "$work/full") MiB," \
  "completion $(peak_mib "$bin" complete "$source" "$work/target") MiB"
echo "   load after:  $(uptime)"
