#!/bin/sh
# Starts the stand-alone app on a screen of its own, waits until its window holds the
# 730 x 757 editor, painted, and saves screenshots of the screen and of the editor.
# Usage: standalone-screenshot.sh APP OUTPUT_FOLDER
set -eu

if [ -z "${WOBBLE_OWN_SCREEN:-}" ]; then
    WOBBLE_OWN_SCREEN=1 exec sh "$(dirname "$0")/../support/own-screen.sh" 1024x900x24 sh "$0" "$@"
fi

app=$1
out=$2
mkdir -p "$out"

# A fresh home, so that no saved audio settings or window position come into play.
home=$(mktemp -d)
HOME=$home "$app" >"$home/app.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$home"' EXIT

# JUCE's own window chrome around the editor: a 1-pixel border, a 26-pixel title bar and
# the 30-pixel notice that the input is muted.
border=1
titleBar=26
notice=30
width=$((730 + 2 * border))
height=$((757 + 2 * border + titleBar + notice))

# The app's windows as "ID WIDTHxHEIGHT+LEFT+TOP", one a line. It first shows one at a
# default size (128 x 128) and only then at the editor's.
app_windows() {
    xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Wobblecrank": ("Wobblecrank" "Wobblecrank") *\([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\).*/\1 \2/p'
}

# The window of this app's process at the editor's size, if it has one.
editor_window() {
    app_windows | while read -r id geometry; do
        if [ "${geometry%%+*}" = "${width}x${height}" ] \
            && xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then
            echo "$geometry"
            break
        fi
    done
}

# The number of colours in a part of a picture.
colours() {
    pamcut -left "$1" -top "$2" -width "$3" -height "$4" <"$5" | ppmhist -noheader | wc -l
}

# Until the window is at the editor's size and the editor in it painted: slot I's cart
# picture has hundreds of colours once the editor shows the processor's state, an
# unpainted window one or two. On a busy machine the app takes long to start; the
# bound only keeps an app that never shows its editor from hanging the test.
bound=180
started=$(date +%s)
painted=0

while :; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the app quit early"
        cat "$home/app.log"
        exit 1
    fi

    geometry=$(editor_window)

    if [ -n "$geometry" ]; then
        rest=${geometry#*+}
        left=${rest%%+*}
        top=${rest#*+}
        xwd -root -silent | xwdtopnm 2>/dev/null >"$home/screen.pnm"
        pamcut -left $((left + border)) -top $((top + border + titleBar + notice)) -width 730 -height 757 \
            <"$home/screen.pnm" >"$home/editor.pnm"

        if [ "$(colours 335 35 110 56 "$home/editor.pnm")" -gt 300 ]; then
            painted=1
            break
        fi
    fi

    [ $(($(date +%s) - started)) -ge $bound ] && break
    sleep 0.2
done

if [ "$painted" -ne 1 ]; then
    echo "no painted 730 x 757 editor in a ${width} x ${height} window of the app within $bound s; its windows:"
    app_windows
    echo "its threads:"
    for task in /proc/"$pid"/task/*; do
        echo "  $(cat "$task/comm") $(cat "$task/wchan")"
    done
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/standalone-screen.png"
    cat "$home/app.log"
    exit 1
fi

echo "window ${width} x ${height} at $left, $top, the editor painted after $(($(date +%s) - started)) s"
pnmtopng <"$home/screen.pnm" >"$out/standalone-screen.png"
pnmtopng <"$home/editor.pnm" >"$out/standalone-editor.png"
