#!/bin/sh
# Starts the stand-alone app on a screen of its own, checks that its window holds the
# 730 x 757 editor and saves screenshots of the screen and of the editor.
# Usage: standalone-screenshot.sh APP OUTPUT_FOLDER
set -eu

if [ -z "${WOBBLE_OWN_SCREEN:-}" ]; then
    WOBBLE_OWN_SCREEN=1 exec xvfb-run -a -s "-screen 0 1024x900x24" sh "$0" "$@"
fi

app=$1
out=$2
mkdir -p "$out"

# A fresh home, so that no saved audio settings or window position come into play.
home=$(mktemp -d)
HOME=$home "$app" >"$home/app.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$home"' EXIT

window_geometry() {
    xwininfo -root -tree | sed -n 's/.*"Wobblecrank": ("Wobblecrank" "Wobblecrank") *\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\1/p' | head -n 1
}

# JUCE's own window chrome around the editor: a 1-pixel border, a 26-pixel title bar and
# the 30-pixel notice that the input is muted.
border=1
titleBar=26
notice=30
expected="$((730 + 2 * border))x$((757 + 2 * border + titleBar + notice))"

# Until the window shows at the editor's size: on a busy machine it can take long to
# start and first show at a default size. A generous bound, for an app that never does.
geometry=
tries=0
while [ $tries -lt 240 ]; do
    geometry=$(window_geometry)
    [ "${geometry%%+*}" = "$expected" ] && break
    sleep 0.5
    tries=$((tries + 1))
done

if [ -z "$geometry" ]; then
    echo "no Wobblecrank window appeared"
    cat "$home/app.log"
    exit 1
fi

# Time to paint and for its timers to mirror the parameters, for the screenshots only.
sleep 2
geometry=$(window_geometry)

if [ -z "$geometry" ]; then
    echo "the window went away"
    cat "$home/app.log"
    exit 1
fi

width=${geometry%%x*}
rest=${geometry#*x}
height=${rest%%+*}
rest=${rest#*+}
left=${rest%%+*}
top=${rest#*+}
echo "window $width x $height at $left, $top"

editorWidth=$((width - 2 * border))
editorHeight=$((height - 2 * border - titleBar - notice))
echo "editor $editorWidth x $editorHeight"

xwd -root -silent | xwdtopnm 2>/dev/null > "$home/screen.pnm"
pnmtopng < "$home/screen.pnm" > "$out/standalone-screen.png"
pamcut -left $((left + border)) -top $((top + border + titleBar + notice)) -width "$editorWidth" -height "$editorHeight" \
    < "$home/screen.pnm" | pnmtopng > "$out/standalone-editor.png"

if [ "$editorWidth" -ne 730 ] || [ "$editorHeight" -ne 757 ]; then
    echo "the editor should be 730 x 757"
    exit 1
fi

if ! kill -0 $pid 2>/dev/null; then
    echo "the app quit early"
    cat "$home/app.log"
    exit 1
fi
