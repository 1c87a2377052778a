#!/bin/sh
# Fresh Debian 12 machine: installs the packages that building the plug-ins needs, builds
# them in Release and installs them into ~/.vst3, ~/.lv2 and ~/.vst. The test targets are
# left out (GoogleTest is not installed); scripts/test.sh turns them on in the same folder.
set -eu
cd "$(dirname "$0")/.."

scripts/install-packages.sh

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# JUCE's LV2 helper, run by the build, asks gsettings for the desktop's theme and scale;
# outside a desktop session gsettings would leave a cache in ~/.cache/dconf.
export GSETTINGS_BACKEND=memory
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWOBBLE_TESTS=OFF
cmake --build build --target Wobblecrank_VST3 Wobblecrank_LV2 Wobblecrank_VST Wobblecrank_Standalone

artefacts=build/Wobblecrank_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst"
rm -rf "$HOME/.vst3/Wobblecrank.vst3" "$HOME/.lv2/Wobblecrank.lv2"
cp -R "$artefacts/VST3/Wobblecrank.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Wobblecrank.lv2" "$HOME/.lv2/"
cp "$artefacts/VST/Wobblecrank.so" "$HOME/.vst/"
echo "Installed into ~/.vst3, ~/.lv2 and ~/.vst; the stand-alone app is $PWD/$artefacts/Standalone/Wobblecrank"
