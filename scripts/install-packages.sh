#!/bin/sh
# Installs the Debian 12 packages that building and testing Wobblecrank needs.
set -eu

packages="juce-modules-source fst-dev nlohmann-json3-dev cmake ninja-build g++ pkg-config
 libgtest-dev libgmock-dev libbenchmark-dev ccache xvfb xauth x11-apps netpbm libxtst-dev
 fonts-hack fonts-roboto-unhinted valgrind clang libclang-rt-14-dev"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
