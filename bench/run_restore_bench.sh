#!/usr/bin/env bash
# Restore against rsync and cp -a on the same generated trees.
#
#   bench/run_restore_bench.sh [build dir]     (a Release build gives the fair figures)
#
# Environment: FILES (the wide tree of the search, default 100000), RESTORE_FILES (the
# deep tree of the restore, default 20000, of which every second file is restored),
# REPEAT (timed pairs per figure after one warm-up pair, default 5), BENCH_DIR (where
# the trees go, default /tmp).
#
# Every comparison is made of pairs: ours and the other run one right after the other,
# in alternating order; each pair's ratio is taken, and the median of the ratios is
# printed beside the median times. `sync` runs before every timed run.
#
#  1. The search of a complete backup of the wide tree (nothing to restore), in the
#     restore dialog (whole process, offscreen), against `rsync -an --ignore-existing`
#     from the backup to the source (whole process). Goal: at most 0.5.
#  2. A source that lost every second file of the deep tree: the restore of them in the
#     dialog (its time inside the process, the search not counted) against
#     `cp -a --parents` of exactly these files from the backup (whole process). Goal: at
#     most 1.0. For information the command line's `--wiederherstellen` (search and
#     restore, whole process) against `rsync -a --ignore-existing`, which does the same.
#  3. What the dialog adds: the search and the restore in the dialog against the engine
#     alone, both timed inside the process. Goal: at most 10 % more.
# The machine's load (uptime) and the dialog's peak memory are printed with the figures.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bin=$build/bench/restore_bench
generator=$build/bench/run_backup_bench
for program in "$bin" "$generator" "$build/arkivo"; do
  [[ -x $program ]] || { echo "missing $program: build arkivo and the bench targets first" >&2; exit 1; }
done

files=${FILES:-100000}
restore_files=${RESTORE_FILES:-20000}
repeat=${REPEAT:-5}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/arkivo-restore-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# shellcheck source=bench/common.sh
source "$here/common.sh"

inside() { figure "$1" "$bin" "${@:2}"; }
inside_with_processor() { figures "$1" "${1%_seconds}_cpu_seconds" "$bin" "${@:2}"; }


# 1. The wide tree and its complete backup.
wide=$work/wide/Daten
"$generator" generate-wide "$wide" "$files" >/dev/null
mkdir "$work/wide-backup"
cp -a "$wide" "$work/wide-backup/"
search_dialog() { timed "$bin" search "$wide" "$work/wide-backup"; }
rsync_search() { timed rsync -an --ignore-existing "$work/wide-backup/Daten/" "$wide/"; }
search_in_dialog() { inside_with_processor search_seconds search "$wide" "$work/wide-backup"; }
search_engine() {
  inside_with_processor search_seconds search "$wide" "$work/wide-backup" --no-window
}

# 2. The deep tree, its complete backup, and a source that lost every second file (in
#    name order).
deep=$work/deep/Daten
"$generator" generate-small "$work/full/Daten" "$restore_files" >/dev/null
mkdir "$work/backup"
cp -a "$work/full/Daten" "$work/backup/"
(cd "$work/backup" && find Daten -type f | sort | awk 'NR % 2 == 0') >"$work/restored.list"
lost=$(wc -l <"$work/restored.list")
# A fresh source that lacks them (hard links: quick, and nothing is changed in place).
fresh_source() {
  rm -rf "$work/deep"
  mkdir "$work/deep"
  cp -al "$work/full/Daten" "$deep"
  (cd "$work/deep" && tr '\n' '\0' <"$work/restored.list" | xargs -0 rm)
}
restore_dialog() { inside restore_seconds restore "$deep" "$work/backup"; }
cp_restored() {
  timed sh -c 'cd "$1" && tr "\n" "\0" <"$2" | xargs -0 cp -a --parents -t "$3"' \
    sh "$work/backup" "$work/restored.list" "$work/deep"
}
# The command line on a definition "Bench" of the deep source and the backup, in a copy
# of the program with a data folder of its own.
mkdir "$work/prog"
cp "$build/arkivo" "$work/prog/"
"$generator" define "$work/prog" Bench "$work/backup" "$deep" >/dev/null
command_line() { timed "$work/prog/arkivo" --wiederherstellen Bench; }
rsync_restore() { timed rsync -a --ignore-existing "$work/backup/Daten/" "$deep/"; }
restore_in_dialog() { inside_with_processor restore_seconds restore "$deep" "$work/backup"; }
restore_engine() {
  inside_with_processor restore_seconds restore "$deep" "$work/backup" --no-window
}

echo "== search: $files small files, wide; restore: $lost of $restore_files small files, deep"
echo "   load before: $(uptime)"
pair "1. search, complete backup / rsync -an --ign.-ex." search_dialog rsync_search nothing
pair "2. restore (dialog) / cp -a of the lost files" restore_dialog cp_restored fresh_source
pair "   --wiederherstellen / rsync -a --ignore-existing" command_line rsync_restore fresh_source
pair "3. search: dialog / engine alone" search_in_dialog search_engine nothing
pair "   restore: dialog / engine alone" restore_in_dialog restore_engine fresh_source
fresh_source
"$bin" restore "$deep" "$work/backup" >/dev/null 2>"$work/err" || fail "restore"
diff -r "$work/full/Daten" "$deep" >/dev/null || { echo "restored source differs" >&2; exit 1; }
fresh_source
echo "   peak memory in the dialog: search $(peak_mib "$bin" search "$wide" "$work/wide-backup") MiB," \
  "restore $(peak_mib "$bin" restore "$deep" "$work/backup") MiB"
echo "   load after:  $(uptime)"
