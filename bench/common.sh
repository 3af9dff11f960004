# shellcheck shell=bash disable=SC2154
# What the benchmark scripts share; sourced by them. Needs $work, a folder for the
# error output of the commands run.

fail() { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }

# Seconds of a command's whole run; the command fails the benchmark when it fails.
timed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/err" || fail "$*"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# The figure KEY=<seconds> that a run of a bench program prints: figure KEY PROGRAM ARGS.
figure() {
  local key=$1 line; shift
  line=$("$@" 2>"$work/err") || fail "$* ($line)"
  [[ $line =~ (^|\ )$key=([0-9.]+) ]] || fail "no $key in: $line"
  echo "${BASH_REMATCH[2]}"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The figures KEY=<seconds> and CPU_KEY=<processor seconds> that a run of a bench
# program prints, as "<seconds> <processor seconds>": figures KEY CPU_KEY PROGRAM ARGS.
figures() {
  local key=$1 cpu_key=$2 line seconds; shift 2
  line=$("$@" 2>"$work/err") || fail "$* ($line)"
  [[ $line =~ (^|\ )$key=([0-9.]+) ]] || fail "no $key in: $line"
  seconds=${BASH_REMATCH[2]}
  [[ $line =~ (^|\ )$cpu_key=([0-9.]+) ]] || fail "no $cpu_key in: $line"
  echo "$seconds ${BASH_REMATCH[2]}"
}

# The peak memory of a command in MiB (largest resident set).
peak_mib() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>"$work/err" || fail "$*"
  awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"
}

# What ours takes of the processor more than the other, as a share of the other's
# time: added_share "<s> <cpu s>" "<s> <cpu s>". A busy machine moves it less than the
# ratio of the clock's times.
added_share() {
  awk -v o="${1#* }" -v t="${2#* }" -v w="${2% *}" 'BEGIN { printf "%.2f", (o - t) / w }'
}

# pair LABEL OURS OTHER PREPARE (needs $repeat): one warm-up pair, then REPEAT pairs in alternating
# order; OURS and OTHER print seconds (or seconds and processor seconds); PREPARE runs
# before each of them. With processor seconds, what ours takes more than the other is
# also printed as a share of the other's time, a figure that a busy machine moves
# less than the clock's.
pair() {
  local label=$1 ours=$2 other=$3 prepare=$4
  local our_times=() other_times=() ratios=() added=() i o t
  for ((i = 0; i <= repeat; i++)); do
    if ((i % 2 == 0)); then
      $prepare; sync; o=$($ours); $prepare; sync; t=$($other)
    else
      $prepare; sync; t=$($other); $prepare; sync; o=$($ours)
    fi
    ((i > 0)) || continue
    our_times+=("${o% *}"); other_times+=("${t% *}"); ratios+=("$(ratio "${o% *}" "${t% *}")")
    [[ $o == *" "* ]] && added+=("$(added_share "$o" "$t")")
  done
  printf '  %-48s ours %8s s  other %8s s  ratio %s  (pairs: %s)\n' "$label" \
    "$(median "${our_times[@]}")" "$(median "${other_times[@]}")" \
    "$(median "${ratios[@]}")" "${ratios[*]}"
  ((${#added[@]} == 0)) ||
    printf '  %-48s added processor time / other %s  (pairs: %s)\n' "" \
      "$(median "${added[@]}")" "${added[*]}"
}

# A PREPARE that does nothing.
nothing() { :; }
