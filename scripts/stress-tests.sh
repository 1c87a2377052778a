#!/bin/sh
# Runs the tests on a machine kept as busy as it gets, to show that no test depends on
# how fast a thread is scheduled. Not part of CI: it takes as long as several test runs.
#
#   scripts/stress-tests.sh [--suite-runs N] [--pinned-runs N] [--core C] [--release-only]
#                           [--pin-suite] [--loops-per-core L]
#
# 1. The README's test command (scripts/test.sh) N times in a row (default 3), with a busy
#    loop on every core meanwhile. --release-only runs only the Release build's ctest
#    instead (the first step of the test command, built already), which is much quicker;
#    with --pin-suite that ctest runs pinned to the one core as well.
# 2. realtime_tests from the Release build N times (default 20) pinned to one core
#    (default 0), with the busy loops still running, one of them on that core.
# --loops-per-core L (default 1) runs L busy loops per core, for a load of L times the
# cores and more.
# Each run's output goes to a log folder, named at the end with a line per run and a
# count of the runs that passed and failed. Exits non-zero when any run failed.
set -eu
cd "$(dirname "$0")/.."

suite_runs=3
pinned_runs=20
core=0
release_only=0
pin_suite=0
loops_per_core=1

while [ $# -gt 0 ]; do
    case $1 in
        --suite-runs) suite_runs=$2; shift 2 ;;
        --pinned-runs) pinned_runs=$2; shift 2 ;;
        --core) core=$2; shift 2 ;;
        --release-only) release_only=1; shift ;;
        --pin-suite) pin_suite=1; shift ;;
        --loops-per-core) loops_per_core=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/wobble-stress.XXXXXX")
busy_pids=

stop_busy_loops() {
    for pid in $busy_pids; do
        kill "$pid" 2>/dev/null || true
    done
    busy_pids=
}
trap stop_busy_loops EXIT
trap 'exit 130' INT TERM

# Busy loops, each a process of its own.
for _ in $(seq $(($(nproc) * loops_per_core))); do
    sh -c 'while :; do :; done' &
    busy_pids="$busy_pids $!"
done
echo "$loops_per_core busy loop(s) on each of $(nproc) cores; logs in $logs"

passed=0
failed=0
summary=

note() {
    name=$1
    status=$2
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        summary="$summary
passed  $name"
    else
        failed=$((failed + 1))
        summary="$summary
FAILED  $name (see $logs/$name.log)"
    fi
    echo "$(date +%T) $name: $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
}

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"

run=1
while [ "$run" -le "$suite_runs" ]; do
    if [ "$release_only" -eq 1 ]; then
        name=release-ctest-$run
        status=0
        (
            test_home=$(mktemp -d)
            trap 'rm -rf "$test_home"' EXIT
            cmake --build build --parallel "$(nproc)" >/dev/null
            pin=
            [ "$pin_suite" -eq 1 ] && pin="taskset -c $core"
            # shellcheck disable=SC2086
            cd build && HOME=$test_home $pin ../tests/support/own-screen.sh 1280x1024x24 \
                ctest --output-on-failure --parallel "$(nproc)"
        ) >"$logs/$name.log" 2>&1 || status=$?
    else
        name=test-command-$run
        status=0
        scripts/test.sh >"$logs/$name.log" 2>&1 || status=$?
    fi
    note "$name" "$status"
    run=$((run + 1))
done

if [ ! -x build/tests/realtime_tests ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWOBBLE_TESTS=ON >/dev/null
    cmake --build build --parallel "$(nproc)" --target realtime_tests >/dev/null
fi

run=1
while [ "$run" -le "$pinned_runs" ]; do
    name=realtime-pinned-$run
    status=0
    taskset -c "$core" build/tests/realtime_tests >"$logs/$name.log" 2>&1 || status=$?
    if grep -q -E "JUCE Assertion failure|Leaked objects detected" "$logs/$name.log"; then
        status=1
    fi
    note "$name" "$status"
    run=$((run + 1))
done

stop_busy_loops
echo "$summary"
echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
