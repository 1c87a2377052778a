#!/bin/sh
# Runs a command on an X server of its own and exits with the command's status:
#
#   tests/support/own-screen.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENTS...]
#
# The server picks a free display itself and writes its number to a pipe once it takes
# connections (-displayfd): nothing waits a fixed time, two runs started together never
# share a display, and no signal can come too early. xvfb-run waits for a signal from
# its server that, on a loaded single core, can arrive before the wait begins; it then
# hangs for good.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENTS...]" >&2
    exit 2
fi

screen=$1
shift

scratch=$(mktemp -d "${TMPDIR:-/tmp}/own-screen.XXXXXX")
server=

stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=
    fi
    rm -rf "$scratch"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The server reads every cookie in its file, whatever display an entry names; a client
# looks for its display's, added once the number is known.
cookie=$(mcookie)
auth=$scratch/Xauthority
: >"$auth"
xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$auth" \
    3>"$scratch/display" >"$scratch/server.log" 2>&1 &
server=$!

# Blocks until the server is ready, or has ended without a display.
number=
read -r number <"$scratch/display" || true

if [ -z "$number" ]; then
    echo "$0: the X server did not start:" >&2
    cat "$scratch/server.log" >&2
    exit 1
fi

xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"

status=0
DISPLAY=":$number" XAUTHORITY=$auth "$@" || status=$?
exit "$status"
