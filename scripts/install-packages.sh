#!/bin/sh
# Installs the Debian 12 packages that Wobblecrank needs and the machine lacks:
#   scripts/install-packages.sh          building and using the plug-ins (scripts/setup.sh)
#   scripts/install-packages.sh --tests  that, and what the tests, the sanitizer and fuzz
#                                        builds and the benchmarks add (scripts/test.sh)
set -eu

# JUCE's headers, its build helpers and the Linux libraries it builds against come with
# juce-modules-source; the fonts the plug-in shows are in resources/fonts.
build_packages="juce-modules-source fst-dev nlohmann-json3-dev cmake ninja-build g++ pkg-config ccache"

# GoogleTest; Xvfb for the tests that open windows (tests/support/own-screen.sh needs
# xauth); xwininfo and xprop to find the stand-alone app's window, xwd and netpbm for the
# screenshots; XTest for the real
# pointer; clang and its runtimes for the sanitizers and libFuzzer; Google Benchmark and
# valgrind for bench/; lilv (with the LV2 headers) for our own LV2 host.
test_packages="libgtest-dev libgmock-dev xvfb xauth x11-utils x11-apps netpbm libxtst-dev
 clang libclang-rt-14-dev libbenchmark-dev valgrind liblilv-dev"

case "${1:-}" in
    "") packages=$build_packages ;;
    --tests) packages="$build_packages $test_packages" ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
