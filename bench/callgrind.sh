#!/bin/sh
# Instructions per stereo frame of the whole chain, per measured state, from callgrind.
# Usage: bench/callgrind.sh [build folder [three cart names]]   (configured with -DWOBBLE_BENCHMARKS=ON)
# Without names, the heavy states use the three kinds measured to be heaviest.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
cmake --build "$build" --target wobble_callgrind >/dev/null
out=$(mktemp -d)
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
    "$build/bench/wobble_callgrind" "$@" > "$out/log" 2>&1
cat "$out/log" | grep -E '^(Heaviest|frames)'
frames=$(sed -n 's/^frames per state: //p' "$out/log")
for f in "$out"/cg.out.*; do
    state=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    ir=$(sed -n 's/^totals: //p' "$f" | cut -d' ' -f1)
    [ -n "$state" ] && echo "$state: $((ir / frames)) instructions per stereo frame"
done
rm -rf "$out"
