#!/usr/bin/env bash
# Builds the Debian package from a build folder as `cpack -G DEB` does, checks
# what it holds, that lintian finds no error or warning in it, that its
# copyright file is machine-readable and that its desktop entry and AppStream
# metainfo are valid,
# unpacks it with dpkg-deb -x into a temporary root and starts the unpacked
# program there, offscreen: it must load the device component from that root
# and keep running, where a program without its component says so and ends.
# Usage: package.sh BUILD_FOLDER CPACK_COMMAND
set -euo pipefail

build=$1
cpack=$2

for tool in dpkg-deb dpkg-shlibdeps appstreamcli desktop-file-validate lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 \
  || fail "cpack failed: $(cat "$work/cpack.log")"
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single package: $(ls "$work/out")"
deb=${packages[0]}

dpkg-deb --field "$deb" Package | grep -qx orvandel || fail "the package is not named orvandel"
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt's widgets"
dpkg-deb --field "$deb" Recommends | grep -qw 'libqt6sql6-psql' \
  || fail "the package does not recommend Qt's PostgreSQL driver"

root=$work/root
dpkg-deb -x "$deb" "$root"
metainfo=usr/share/metainfo/org.orvandel.orvandel.metainfo.xml
copyright=usr/share/doc/orvandel/copyright
for file in usr/bin/orvandel usr/bin/orvandel-export usr/lib/orvandel/liborvandel-devicesim.so \
            usr/share/applications/orvandel.desktop usr/share/icons/hicolor/scalable/apps/orvandel.svg \
            "$metainfo" "$copyright"; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
[ -x "$root/usr/bin/orvandel" ] || fail "usr/bin/orvandel is not executable"
[ -x "$root/usr/bin/orvandel-export" ] || fail "usr/bin/orvandel-export is not executable"
head -n 1 "$root/$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in Debian's machine-readable format"
grep -qx 'License: GPL-3.0-or-later' "$root/$copyright" || fail "the copyright file does not name GPL-3.0-or-later"
# Errors and warnings only; the notes lintian gives on running as root are neither.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
! grep -E '^[EW]: ' "$work/lintian.log" || fail "lintian: $(cat "$work/lintian.log")"
desktop-file-validate "$root/usr/share/applications/orvandel.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$root/$metainfo" >"$work/appstream.log" 2>&1 \
  || fail "the metainfo is not valid: $(cat "$work/appstream.log")"

# The unpacked program, with its own settings folder and the component's built-in bus.
export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DEVICESIM_BUS
component=$root/usr/lib/orvandel/liborvandel-devicesim.so
"$root/usr/bin/orvandel" >"$work/program.log" 2>&1 &
pid=$!
for ((tenth = 0; tenth < 200; tenth++)); do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    pid=
    fail "the unpacked program ended with status $status: $(cat "$work/program.log")"
  fi
  if grep -qF "$component" "/proc/$pid/maps" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
grep -qF "$component" "/proc/$pid/maps" || fail "the unpacked program did not load $component"
# Running with the component loaded, and said nothing of a missing one.
sleep 1
kill -0 "$pid" || fail "the unpacked program ended: $(cat "$work/program.log")"
! grep -q 'could not be loaded' "$work/program.log" || fail "$(cat "$work/program.log")"
echo "$(basename "$deb"): unpacked, the program loaded $component from the package and runs"
