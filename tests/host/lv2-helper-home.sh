#!/bin/sh
# JUCE's LV2 helper, as the build runs it after linking the LV2 (it makes the plug-in's
# editor to ask whether it resizes), on a copy of the built library with an empty home:
# an editor that is never shown leaves that home as it was.
# Usage: lv2-helper-home.sh HELPER LIBRARY
set -eu

helper=$1
library=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/runtime" "$scratch/bundle"
cp "$library" "$scratch/bundle/"

# The runtime folder that a login session has: JUCE asks gsettings for the desktop's theme
# where the X server publishes none (or there is no display), and gsettings keeps its
# settings cache there, or under HOME/.cache without one (the README names that).
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME \
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
    "$helper" "$scratch/bundle/$(basename "$library")"

# ui.ttl is written from an editor the helper made.
if ! grep -q "ui:noUserResize" "$scratch/bundle/ui.ttl"; then
    echo "the helper made no editor: ui.ttl does not say that the window keeps its size"
    exit 1
fi

left=$(cd "$scratch/home" && find . -mindepth 1)

if [ -n "$left" ]; then
    echo "the helper left this in the empty home:"
    echo "$left"
    exit 1
fi

echo "the home is as empty as before"
