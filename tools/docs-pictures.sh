#!/bin/sh
# The pictures of docs/: every page of the window on the simulated receiver, at 1280x800 and
# 1920x1080, each from a fresh demo folder whose search sweeps the 2 m band.
#   usage: tools/docs-pictures.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to docs)
# Run it under a display (Xvfb: xvfb-run -s "-screen 0 1920x1080x24" tools/docs-pictures.sh …)
# or with QT_QPA_PLATFORM=offscreen.
set -eu
build=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-docs}" && cd "${2:-docs}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name  page-that-runs>page-shown  delay-ms
pictures='tune Tune 1500
freqs Freqs 1500
scan Scan 6000
search Search 9000
console Console 1500
activity Search>Activity 20000
about About 1500
ar8000 AR8000 1500'

for size in 1280x800 1920x1080; do
    echo "$pictures" | while read -r name page delay; do
        demo="$work/$name-$size"
        mkdir -p "$demo"
        # The search sweeps 144-146 MHz from the first showing of its page, hunting at 60 %.
        printf '[General]\nPort=%s\nSpeed=9600\nLineFeed=1\n[Search]\nMinFreq=144000000\nMaxFreq=146000000\nStep=12500\nModulation=1\nHunt=38\nEnabled=1\n' \
            "$demo/ar8000" >"$demo/Tunerix.ini"
        scan=
        [ "$name" = scan ] && scan=TUNERIX_SCREENSHOT_SCAN=Repeaters
        env $scan "$here/demo/run-demo.sh" "$build" "$demo" \
            "$build/ui/tunerix-screenshot" "$out/$name-$size.png" "$delay" "$page" "$size" >/dev/null
        echo "$out/$name-$size.png"
    done
done
