#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a scratch folder, its files are where they
# belong, its programs run from there (version, image, a whole write into its own virtual radio),
# and lintian finds no error in it.
set -euo pipefail

build=${1:-build}
deb=$(ls -1 "$build"/qr5820-updater_*.deb | head -n 1)
root=$(mktemp -d)
radio_pid=""
cleanup() {
  [ -n "$radio_pid" ] && kill "$radio_pid" 2>/dev/null && wait "$radio_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
for file in usr/bin/qr5820 usr/bin/qr5820-updater usr/bin/qr5820-virtual-radio \
            usr/share/applications/qr5820-updater.desktop \
            usr/share/icons/hicolor/48x48/apps/qr5820-updater.png \
            usr/share/icons/hicolor/256x256/apps/qr5820-updater.png \
            usr/share/man/man1/qr5820.1.gz usr/share/man/man1/qr5820-updater.1.gz \
            usr/share/man/man1/qr5820-virtual-radio.1.gz \
            usr/share/doc/qr5820-updater/README.md usr/share/doc/qr5820-updater/json-schema.md \
            usr/share/doc/qr5820-updater/copyright \
            usr/share/doc/qr5820-updater/changelog.gz; do
  [ -s "$root/$file" ] || fail "$file is missing"
done
echo "files: all there"

guide="$root/usr/share/doc/qr5820-updater/README.md"
head -n 1 "$guide" | grep -qx "# QR-5820 Updater: user's guide" || fail "the installed README.md is not the user's guide"
# The help names the guide where this copy of the program keeps it.
"$root/usr/bin/qr5820" --help | grep -qF "The user's guide: $guide" || fail "qr5820 --help does not name $guide"
"$root/usr/bin/qr5820" write --help | grep -qF "(described in $root/usr/share/doc/qr5820-updater/json-schema.md)" ||
  fail "qr5820 write --help does not name the installed json-schema.md"
echo "the user's guide is the installed README.md, and the help names it"

"$root/usr/bin/qr5820" --version | grep -q "qr5820" || fail "qr5820 --version printed nothing useful"
"$root/usr/bin/qr5820" image >"$root/image.out" || fail "qr5820 image failed"
grep -q "V1.00.00" "$root/image.out" || fail "qr5820 image did not show the main version"
echo "qr5820 --version and image: fine"

# An older boot program in the radio, so that the write replaces both ranges.
"$root/usr/bin/qr5820-virtual-radio" --entry-baud 9600 --boot-version B0.90.00 --dump "$root/flash.bin" >"$root/radio.out" &
radio_pid=$!
for _ in $(seq 100); do [ -s "$root/radio.out" ] && break; sleep 0.05; done
port=$(head -n 1 "$root/radio.out")
[ -n "$port" ] || fail "the unpacked virtual radio did not start"
status=0
export QR5820_HISTORY="$root/history.sqlite"  # the write's record stays in the scratch folder
timeout 300 "$root/usr/bin/qr5820" write --port "$port" --boot --yes >"$root/write.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$root/write.out" >&2; fail "qr5820 write exited $status"; }
grep -q "Writing completed." "$root/write.out" || fail "no \"Writing completed.\""
kill "$radio_pid"; wait "$radio_pid" || true; radio_pid=""
srec=$(find "$build" -name sample-firmware.srec -print -quit)
scripts/flash-matches-srec "$root/flash.bin" "$srec" || fail "the radio's flash differs from the firmware"
"$root/usr/bin/qr5820" history | grep -q "completed" || fail "qr5820 history shows no completed write"
echo "a whole write from the unpacked programs: Writing completed., flash equal to the firmware, recorded"

lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"
echo "lintian: no errors"
