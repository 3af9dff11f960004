#!/usr/bin/env bash
# The failure unit's script (packaging/fehlermeldung) on a session bus of its own with a
# listener, and a stand-in for systemctl that reports the failed unit's end: a failure
# that arkivo reported itself (one of its exit codes) gives no second notification;
# a program that did not start or crashed gives one that names the unit and its journal.
#   failure_notice_test.sh <source-dir>
set -uo pipefail
script=$1/packaging/fehlermeldung
# A missing tool skips (77), or fails where ARKIVO_REQUIRE_CAPABILITIES is set, as the
# GoogleTest programs do.
for tool in dbus-run-session dbus-monitor busctl; do
  command -v "$tool" >/dev/null && continue
  echo "SKIP: $tool is not installed"
  [ -n "${ARKIVO_REQUIRE_CAPABILITIES:-}" ] && exit 1
  exit 77
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$work/bin"
cat >"$work/bin/systemctl" <<'FAKE'
#!/bin/sh
# systemctl --user show --property=NAME --value -- UNIT
[ "$1 $2 $4 $5" = "--user show --value --" ] || { echo "unexpected call: $*" >&2; exit 1; }
echo "$6" >>"$FAKE_UNITS"
case $3 in
  --property=Result) echo "$FAKE_RESULT" ;;
  --property=ExecMainCode) echo "$FAKE_CODE" ;;
  --property=ExecMainStatus) echo "$FAKE_STATUS" ;;
  --property=Description) echo 'Arkivo-Datensicherung "Grüße & Fotos"' ;;
esac
FAKE
chmod +x "$work/bin/systemctl"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=$work</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
# Runs the script with the listener ready; waits for a call only when one is expected.
cat >"$work/listen.sh" <<'LISTEN'
log=$1 expect=$2; shift 2
dbus-monitor --session "interface='org.freedesktop.Notifications'" >"$log" 2>&1 &
monitor=$!
for i in $(seq 1000); do grep -q NameLost "$log" && break; sleep 0.01; done
"$@"; code=$?
if [ "$expect" = yes ]; then
  for i in $(seq 1000); do grep -q 'member=Notify' "$log" && break; sleep 0.01; done
fi
kill $monitor; wait $monitor
exit $code
LISTEN

unit='arkivo-sichern@Gr\xc3\xbc\xc3\x9fe\x20\x26\x20Fotos.service'
# notice RESULT CODE STATUS EXPECT: runs the script for the unit's end; the listener's log
# in $work/log.
notice() {
  : >"$work/units"
  PATH=$work/bin:$PATH FAKE_UNITS=$work/units FAKE_RESULT=$1 FAKE_CODE=$2 FAKE_STATUS=$3 \
    dbus-run-session --config-file="$work/bus.conf" -- \
    bash "$work/listen.sh" "$work/log" "$4" sh "$script" "$unit" 2>"$work/err"
}

for status in 1 3 4 5 129 130 143; do
  notice exit-code 1 "$status" no || fail "the script failed after arkivo's own code $status"
  ! grep -q 'member=Notify' "$work/log" || fail "a second notification after arkivo's code $status"
done
grep -qxF "$unit" "$work/units" || fail "the script asked about another unit: $(cat "$work/units")"

check_call() {
  local what=$1
  grep -q 'member=Notify' "$work/log" || { fail "$what: no notification"; return; }
  for part in 'string "Arkivo-Datensicherung "Grüße & Fotos" fehlgeschlagen"' \
    "string \"Arkivo konnte nicht selbst melden, warum ($2)." \
    "Ausgabe: journalctl --user -u '$unit'\"" 'byte 2'; do
    grep -qF "$part" "$work/log" || fail "$what: the notification lacks: $part"
  done
}
# No notification service answers on the test's bus: the script says so and fails.
notice exit-code 1 203 yes
check_call "program not started" "Rückgabewert 203, Ergebnis: exit-code"
grep -q "keine Desktop-Benachrichtigung möglich" "$work/err" ||
  fail "without a notification service the script does not say so: $(cat "$work/err")"
notice core-dump 3 11 yes
check_call "crash" "abgestürzt mit dem Signal 11, Ergebnis: core-dump"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "failure notice: all checks passed"
