#!/usr/bin/env bash
# Installs the built tree into a temporary prefix, moves it elsewhere, and
# there builds the consumer example both ways (pkg-config and find_package),
# runs each, runs the installed velt-host with no library path set, and
# builds and runs the platform conformance suite on its own against the
# installed virtual TV, as an integrator does against their platform.
# usage: consumer-test.sh BUILD_DIR SOURCE_DIR CXX [FLAGS]
# FLAGS go to the consumer's compile and link (the sanitizers of the build).
set -euo pipefail
build=$1 source=$2 cxx=$3 flags=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-consumer-XXXXXX")
trap 'rm -rf "$work"' EXIT
step() { echo "-- $*"; }

step "install into $work/staged"
cmake --install "$build" --prefix "$work/staged" >"$work/install.log"
# The installed tree must work wherever it ends up.
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
pcfile=$(find "$prefix" -name velt-app-fwk.pc)
[ -f "$(dirname "$pcfile")/velt-platform-emu.pc" ] || { echo "velt-platform-emu.pc not installed"; exit 1; }
[ -f "$prefix/include/velt-platform-emu/VirtualTV.h" ] || { echo "VirtualTV.h not installed"; exit 1; }
libdir=$(dirname "$(dirname "$pcfile")")

# The virtual TV keeps its files in this run's folder.
mkdir -p "$work/root"
printf '{"paths": {"root": "%s/root"}}\n' "$work" >"$work/profile.json"
unset LD_LIBRARY_PATH

step "pkg-config: velt-app-fwk velt-platform-emu"
export PKG_CONFIG_PATH=$(dirname "$pcfile")
grep -q '^License: Apache-2.0' "$pcfile"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 $flags "$source/examples/consumer/main.cpp" -o "$work/consumer-pc" \
  $(pkg-config --cflags --libs velt-app-fwk velt-platform-emu) -Wl,-rpath,"$libdir"
"$work/consumer-pc" "$work/profile.json" 2>"$work/consumer-pc.log" | tee "$work/consumer-pc.out"
grep -q '^model: ' "$work/consumer-pc.out"

step "find_package(velt-app-fwk CONFIG)"
cmake -S "$source/examples/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  >"$work/cmake-configure.log" 2>&1 || { cat "$work/cmake-configure.log"; exit 1; }
cmake --build "$work/cmake-build" >"$work/cmake-build.log" 2>&1 || { cat "$work/cmake-build.log"; exit 1; }
"$work/cmake-build/consumer" "$work/profile.json" 2>"$work/consumer-cmake.log" | tee "$work/consumer-cmake.out"
grep -q '^model: ' "$work/consumer-cmake.out"

step "the installed velt-host starts from the moved prefix"
readelf -d "$prefix/bin/velt-host" | grep -q 'RUNPATH.*\$ORIGIN/'
echo '{"call": "device", "request": {"func": "getModelInfo"}}' |
  "$prefix/bin/velt-host" --profile "$work/profile.json" --log "$work/host.log" | tee "$work/host.out"
grep -q '"answer"' "$work/host.out"
step "the conformance suite on its own, against the installed virtual TV"
# pkg-config's words as a CMake list
as_list() { echo $* | tr ' ' ';'; }
# The folders of pkg-config's -I words (only a word's leading -I: the
# temporary folder's own name may hold "-I").
include_dirs() { for word in "$@"; do echo "${word#-I}"; done; }
cmake -S "$source/tests/conformance" -B "$work/conformance" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DVELT_PLATFORM_INCLUDE_DIR="$prefix/include/velt-app-fwk/platform" \
  -DVELT_PLATFORM_LIBRARIES="$(as_list $(pkg-config --libs velt-platform-emu) -Wl,-rpath,"$libdir")" \
  -DVELT_CONFORMANCE_ADAPTER="$source/tests/conformance/virtual-tv/VirtualTvAdapter.cpp" \
  -DVELT_CONFORMANCE_ADAPTER_INCLUDE_DIRS="$(as_list $(include_dirs $(pkg-config --cflags-only-I velt-platform-emu)))" \
  >"$work/conformance-configure.log" 2>&1 || { cat "$work/conformance-configure.log"; exit 1; }
cmake --build "$work/conformance" >"$work/conformance-build.log" 2>&1 || { cat "$work/conformance-build.log"; exit 1; }
"$work/conformance/velt-platform-conformance" --gtest_brief=1
echo "consumer: built and run both ways; the conformance suite passes on the installed virtual TV"
