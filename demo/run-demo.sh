#!/bin/sh
# The demo: the simulated AR8000 on a pseudo-terminal, paced as a 9600 baud line, and Tunerix
# connected to it in a demo folder. Closing the window ends the simulator too.
#   usage: run-demo.sh BUILD_DIR DEMO_DIR [PROGRAM ARGS...]
# PROGRAM defaults to BUILD_DIR/ui/tunerix.
set -eu
build=$(cd "$1" && pwd)
mkdir -p "$2"
demo=$(cd "$2" && pwd)
shift 2
here=$(cd "$(dirname "$0")" && pwd)
link="$demo/ar8000"

rm -f "$link" "$demo/sim.out"
"$build/sim/ar8000-sim" --baud 9600 --link "$link" --memory "$demo/ar8000-memory.txt" \
    --log "$demo/sim.log" >"$demo/sim.out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT INT TERM HUP

# The simulator prints its device first, once the link is in place.
tries=0
until [ -s "$demo/sim.out" ] && [ -e "$link" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$sim" 2>/dev/null; then
        echo "run-demo: ar8000-sim did not start" >&2
        exit 1
    fi
    sleep 0.1
done
echo "Simulated AR8000 on $(head -n 1 "$demo/sim.out") (linked as $link)"

# The settings point at the link, which stays the same from run to run; the rest of the
# settings and the frequency file are the user's after the first run.
if [ -f "$demo/Tunerix.ini" ] && grep -q '^Port=' "$demo/Tunerix.ini"; then
    sed -i "s|^Port=.*|Port=$link|" "$demo/Tunerix.ini"
else
    printf '[General]\nPort=%s\nSpeed=9600\nLineFeed=1\n' "$link" >"$demo/Tunerix.ini"
fi
[ -f "$demo/Tunerix.frq" ] || cp "$here/Tunerix.frq" "$demo/Tunerix.frq"

cd "$demo"
if [ "$#" -gt 0 ]; then
    "$@"
else
    "$build/ui/tunerix"
fi
