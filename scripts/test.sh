#!/bin/sh
# Builds everything the tests need and runs every test: the Release build with all of
# them, then two sanitizer builds, each in its own folder with only the targets it
# needs: AddressSanitizer with UndefinedBehaviorSanitizer (clang, with the libFuzzer
# targets, each fuzzed for a bounded time) over the dsp, cart, engine, parser and
# real-time tests, and ThreadSanitizer over the thread tests and the plug-in formats
# under our host's threads. First installs the packages that the tests add to those of
# the set-up, where they are missing.
set -eu
cd "$(dirname "$0")/.."

scripts/install-packages.sh --tests

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# JUCE's LV2 helper, run by the build, asks gsettings for the desktop's theme and scale;
# outside a desktop session gsettings would leave a cache in ~/.cache/dconf.
export GSETTINGS_BACKEND=memory
export CCACHE_BASEDIR="$PWD"
jobs=$(nproc)

# Tests get a home of their own: nothing they do may touch the user's Documents folder.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT

# The set-up configures the same folder without the tests.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWOBBLE_TESTS=ON
cmake --build build --parallel "$jobs"

# A display of their own for the tests that open windows (a free number, as others may
# hold :99), from a script that waits for the server without xvfb-run's race.
own_screen="$PWD/tests/support/own-screen.sh"
(cd build && HOME=$test_home "$own_screen" 1280x1024x24 ctest --output-on-failure --parallel "$jobs")

# The sanitizer builds reuse the painter the Release build made.
painter=$(find "$PWD/build/tools/skin-painter" -type f -name WobblecrankSkinPainter -perm -u+x | head -n 1)

# The targets among the wanted ones that this checkout defines (areas land one by one).
existing_targets() {
    folder=$1
    shift
    for target in "$@"; do
        if ninja -C "$folder" -t query "$target" >/dev/null 2>&1; then
            printf '%s ' "$target"
        fi
    done
}

# Builds the given targets in a folder and runs the tests of the same names.
sanitized_run() {
    folder=$1
    shift
    targets=$(existing_targets "$folder" "$@")
    # shellcheck disable=SC2086
    cmake --build "$folder" --parallel "$jobs" --target $targets
    pattern=$(echo $targets | sed 's/ /$|^/g')
    (cd "$folder" && HOME=$test_home "$own_screen" 1280x1024x24 \
        ctest --output-on-failure --parallel "$jobs" -R "^${pattern}\$")
}

# The longest numeric sweeps (every cart, rate and parameter for minutes of audio, fine
# frequency responses, every float through the vector arctangent, sine and cosine) only repeat arithmetic
# under the sanitizers, ten times slower; the Release run above covers them.
long_sweeps="EllipticalBrickwall.HighPassResponse:EllipticalBrickwall.EquirippleBandsAndBothEdgesWhereTheDesignPutsThem:PinkNoiseGen.SpectrumFallsThreeDecibelsPerOctave"
long_sweeps="$long_sweeps:Robustness.EveryParameterAutomatedAtRandom:Robustness.EveryKindInEverySlotAndRouting"
long_sweeps="$long_sweeps:Robustness.EveryRateAndHostBlockSize:EffectCarts.FiniteAndBoundedAtEveryRateAndMacroExtreme"
long_sweeps="$long_sweeps:FactoryPresets.EachRendersAFiniteAudibleSaneSoundOfItsOwn:RenderHashes.PlainBuildsMatchTheReferencesToo"
long_sweeps="$long_sweeps:Arctangents.EqualTheLibraryForEveryFloat:Arctangents.EqualTheLibraryWithDenormalsFlushed"
long_sweeps="$long_sweeps:SinesCosines.EqualTheLibraryForEveryFloat:SinesCosines.EqualTheLibraryWithDenormalsFlushed"
export GTEST_FILTER="-$long_sweeps"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DWOBBLE_SANITIZE=address,undefined -DWOBBLE_FUZZ=ON -DWOBBLE_SKIN_PAINTER="$painter"
sanitized_run build-asan dsp_tests carts_tests engine_tests ui_tests presets_tests realtime_tests \
    fuzz_state fuzz_state_json fuzz_layout fuzz_preset fuzz_help

unset GTEST_FILTER
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DWOBBLE_SANITIZE=thread \
    -DWOBBLE_SKIN_PAINTER="$painter"
sanitized_run build-tsan realtime_tests
# The picture store's test again in a process of its own, where the pictures are decoded
# (tests/CMakeLists.txt); its target is built above.
(cd build-tsan && HOME=$test_home "$own_screen" 1280x1024x24 \
    ctest --output-on-failure -R '^realtime_picture_store$')

# The plug-in formats and our host, all under ThreadSanitizer: the wrappers' threads.
cmake --build build-tsan --parallel "$jobs" --target host_tests
(cd build-tsan && HOME=$test_home ctest --output-on-failure --parallel "$jobs" -R '^host_threads_')
