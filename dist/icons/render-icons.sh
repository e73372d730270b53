#!/bin/sh
# Renders the hicolor PNGs from the SVG. Run by hand after changing the drawing, and commit
# the PNGs: the build and the tests use them as they are and need no SVG renderer.
#   needs: rsvg-convert (Debian package librsvg2-bin)
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" org.tunerix.Tunerix.svg -o "${size}x${size}/org.tunerix.Tunerix.png"
done
