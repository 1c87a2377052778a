#!/bin/sh
# Renders the README's picture of the editor from the built VST3, as our own host opens it
# (default skin, carts in all three slots), into docs/editor.png.
set -eu
cd "$(dirname "$0")/.."

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWOBBLE_TESTS=ON
cmake --build build --target host_tests

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
rm -f build/screenshots/editor-VST3-loaded.png

HOME=$home tests/support/own-screen.sh 1024x900x24 build/tests/host/host_tests_artefacts/Release/host_tests \
    --format=VST3 --gtest_filter=HostEditor.OpensAtItsFixedSizeInAWindowAndFollowsTheHost

mkdir -p docs
cp build/screenshots/editor-VST3-loaded.png docs/editor.png
echo "docs/editor.png"
