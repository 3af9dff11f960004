#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with the prefix /usr and checks what
# lands there: exactly the expected files, desktop entries that desktop-file-validate
# passes without a remark and whose program and icon are installed, AppStream metainfo
# that appstreamcli validates and that launches that entry and provides that program,
# manual pages that
# man renders without a warning, the handbook's pictures beside it, programs without
# a build-tree run path, and systemd user units that systemd-analyze accepts, that hand
# an escaped definition's or synchronisation's name to the installed program whole, and
# whose failure unit hands the failed unit's name to the installed notice script.
#   install_test.sh <build-dir>
set -uo pipefail
build=$1
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$destdir cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

expected=(
  usr/bin/arkivo
  usr/bin/fegro
  usr/lib/systemd/user/arkivo-meldung@.service
  usr/lib/systemd/user/arkivo-sichern@.service
  usr/lib/systemd/user/arkivo-sichern@.timer
  usr/lib/systemd/user/arkivo-synchronisieren@.service
  usr/lib/systemd/user/arkivo-synchronisieren@.timer
  usr/share/applications/arkivo.desktop
  usr/share/applications/fegro.desktop
  usr/share/doc/arkivo/arkivo-definieren.png
  usr/share/doc/arkivo/arkivo-ergaenzen.png
  usr/share/doc/arkivo/arkivo-info.png
  usr/share/doc/arkivo/arkivo-neue-synchronisation.png
  usr/share/doc/arkivo/arkivo-sichern.png
  usr/share/doc/arkivo/arkivo-sicherungslauf-fertig.png
  usr/share/doc/arkivo/arkivo-sicherungslauf.png
  usr/share/doc/arkivo/arkivo-sicherungsueberpruefung.png
  usr/share/doc/arkivo/arkivo-synchronisationslauf-fertig.png
  usr/share/doc/arkivo/arkivo-synchronisationslauf.png
  usr/share/doc/arkivo/arkivo-synchronisieren.png
  usr/share/doc/arkivo/arkivo-ueberpruefen.png
  usr/share/doc/arkivo/arkivo-wiederherstellen-sicherung.png
  usr/share/doc/arkivo/arkivo-wiederherstellen.png
  usr/share/doc/arkivo/arkivo-zeitplan.png
  usr/share/doc/arkivo/changelog.gz
  usr/share/doc/arkivo/copyright
  usr/share/doc/arkivo/fegro.png
  usr/share/doc/arkivo/handbuch.html
  usr/share/icons/hicolor/scalable/apps/arkivo.svg
  usr/share/icons/hicolor/scalable/apps/fegro.svg
  usr/share/lintian/overrides/arkivo
  usr/share/man/man1/arkivo.1.gz
  usr/share/man/man1/fegro.1.gz
  usr/libexec/arkivo/fehlermeldung
  usr/share/metainfo/org.example.arkivo.metainfo.xml
  usr/share/metainfo/org.example.fegro.metainfo.xml
)
actual=$(cd "$destdir" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$actual" != "$(printf '%s\n' "${expected[@]}" | sort)" ]; then
  fail "installed files differ from the expected list:"
  diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$actual") >&2
fi

for program in arkivo fegro; do
  binary=$destdir/usr/bin/$program
  [ -x "$binary" ] || fail "$program is not executable"
  if readelf -d "$binary" 2>/dev/null | grep -qE 'RPATH|RUNPATH'; then
    fail "$program keeps a run path: $(readelf -d "$binary" | grep -E 'RPATH|RUNPATH')"
  fi

  entry=$destdir/usr/share/applications/$program.desktop
  # Hints count too: one names, for example, a missing main category.
  report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] ||
    fail "$program.desktop is not valid: $report"
  exec_line=$(grep -m1 '^Exec=' "$entry" | cut -d= -f2- | cut -d' ' -f1)
  [ -x "$destdir/usr/bin/$exec_line" ] || fail "$program.desktop starts '$exec_line', which is not installed"
  icon=$(grep -m1 '^Icon=' "$entry" | cut -d= -f2-)
  [ -f "$destdir/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "$program.desktop shows icon '$icon', which is not installed"
  grep -q '<svg' "$destdir/usr/share/icons/hicolor/scalable/apps/$program.svg" ||
    fail "$program.svg is no SVG image"

  metainfo=$destdir/usr/share/metainfo/org.example.$program.metainfo.xml
  if command -v appstreamcli >/dev/null; then
    report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
      fail "org.example.$program.metainfo.xml is not valid: $report"
  else
    fail "appstreamcli is needed (Debian package appstream)"
  fi
  grep -qx "  <launchable type=\"desktop-id\">$program.desktop</launchable>" "$metainfo" ||
    fail "org.example.$program.metainfo.xml does not launch $program.desktop"
  grep -qx "    <binary>$program</binary>" "$metainfo" ||
    fail "org.example.$program.metainfo.xml does not provide the program $program"
  for lang in en de; do
    selector='<summary>'
    [ "$lang" = de ] && selector='<summary xml:lang="de">'
    grep -qF "$selector" "$metainfo" || fail "org.example.$program.metainfo.xml has no $lang summary"
  done
  grep -q '<p xml:lang="de">' "$metainfo" && grep -q '<p>' "$metainfo" ||
    fail "org.example.$program.metainfo.xml lacks the German or the English description"

  page=$destdir/usr/share/man/man1/$program.1.gz
  gzip -t "$page" || fail "$program.1.gz is not gzip data"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $program.1: $warnings"
  zcat "$page" | grep -q "^\\.TH $(echo "$program" | tr a-z A-Z) 1 " || fail "$program.1 has no title line"
done

# Every picture the handbook shows lies beside it.
docdir=$destdir/usr/share/doc/arkivo
pictures=$(grep -o '<img src="[^"]*"' "$docdir/handbuch.html" | cut -d'"' -f2)
[ -n "$pictures" ] || fail "the handbook shows no picture"
for picture in $pictures; do
  [ "$(head -c 8 "$docdir/$picture" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the handbook shows $picture, which is no PNG image installed beside it"
done

# The user units. systemd-analyze checks that the programs of ExecStart exist, so it
# verifies copies whose ExecStart names the programs in the install folder; the manual
# page is found there too. The instance is a name with a blank, umlauts and "&", escaped
# as the manual page tells the user to; the units' dumps show the programs' arguments.
units=$destdir/usr/lib/systemd/user
for unit in sichern synchronisieren; do
  grep -qx "ExecStart=/usr/bin/arkivo --unbeaufsichtigt --$unit \"%I\"" "$units/arkivo-$unit@.service" ||
    fail "arkivo-$unit@.service does not start the installed /usr/bin/arkivo --unbeaufsichtigt --$unit"
done
grep -qx 'ExecStart=/usr/libexec/arkivo/fehlermeldung %i' "$units/arkivo-meldung@.service" ||
  fail "arkivo-meldung@.service does not start the installed notice script"
[ -x "$destdir/usr/libexec/arkivo/fehlermeldung" ] || fail "the notice script is not executable"
if command -v systemd-analyze >/dev/null && command -v systemd-escape >/dev/null; then
  check=$destdir/unit-check
  mkdir -p "$check/units" "$check/run"
  chmod 700 "$check/run"
  for unit in arkivo-sichern@.service arkivo-synchronisieren@.service arkivo-meldung@.service; do
    sed "s|^ExecStart=/usr/|ExecStart=$destdir/usr/|" "$units/$unit" >"$check/units/$unit"
  done
  cp "$units/arkivo-sichern@.timer" "$units/arkivo-synchronisieren@.timer" "$check/units/"
  verify() {
    MANPATH=$destdir/usr/share/man XDG_RUNTIME_DIR=$check/run \
      systemd-analyze verify --user "$@"
  }
  command_line() {
    SYSTEMD_LOG_LEVEL=debug verify "$1" 2>&1 | grep -m1 'Command Line:' | sed 's/^[[:space:]]*//'
  }
  for command in sichern synchronisieren; do
    instance=arkivo-$command@$(systemd-escape 'Grüße & Fotos')
    notice=arkivo-meldung@$instance.service.service
    report=$(verify "$check/units/$instance.service" "$check/units/$instance.timer" \
      "$check/units/$notice" 2>&1) && [ -z "$report" ] || fail "systemd-analyze verify: $report"
    line=$(command_line "$check/units/$instance.service")
    [ "$line" = "Command Line: $destdir/usr/bin/arkivo --unbeaufsichtigt --$command \"Grüße & Fotos\"" ] ||
      fail "the $command service does not start arkivo with the name as one argument: $line"
    # The dump writes each backslash of the escaped unit name twice.
    line=$(command_line "$check/units/$notice")
    [ "$line" = "Command Line: $destdir/usr/libexec/arkivo/fehlermeldung \"$(echo "$instance" | sed 's/\\/\\\\/g').service\"" ] ||
      fail "the failure unit does not hand the failed unit's name to the notice script: $line"
    failure_unit=$(SYSTEMD_LOG_LEVEL=debug verify "$check/units/$instance.service" 2>&1 |
      grep -m1 'OnFailure:' | sed 's/^[[:space:]]*//')
    [ "$failure_unit" = "OnFailure: $notice (origin-file)" ] ||
      fail "the $command service does not name its failure unit: $failure_unit"
  done
  rm -rf "$check"
else
  fail "systemd-analyze and systemd-escape are needed (Debian package systemd)"
fi

zcat "$destdir/usr/share/doc/arkivo/changelog.gz" | head -1 | grep -q '^arkivo (' ||
  fail "changelog.gz does not start with an arkivo entry"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install layout: all checks passed"
