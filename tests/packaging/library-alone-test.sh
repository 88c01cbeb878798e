#!/usr/bin/env bash
# Configures the library alone (-DVELT_BUILD_EMULATOR=OFF), as a port to a real
# TV does: nothing of the virtual TV, the host or the tests may be asked for,
# gettext's msgfmt included.
# usage: library-alone-test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-library-alone-XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake -S "$source" -B "$work/build" -DVELT_BUILD_EMULATOR=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
cache=$work/build/CMakeCache.txt
for option in VELT_BUILD_HOST VELT_BUILD_TESTS VELT_BUILD_BENCH VELT_BUILD_FUZZ; do
  if grep -q "^$option:.*=ON" "$cache"; then echo "$option is on in a library-only build"; exit 1; fi
done
if grep -qi '^VELT_MSGFMT\|^GTEST\|^LIBEDIT' "$cache"; then
  echo "a library-only build looked for what only the virtual TV, the host or the tests need:"
  grep -i '^VELT_MSGFMT\|^GTEST\|^LIBEDIT' "$cache"
  exit 1
fi
targets=$(cmake --build "$work/build" --target help)
echo "$targets" | grep -q 'velt-app-fwk' || { echo "no library target"; exit 1; }
if echo "$targets" | grep -q 'velt-platform-emu\|velt-host'; then echo "virtual TV or host configured"; exit 1; fi
echo "library alone: configured with only its own dependencies"
