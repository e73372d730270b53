#!/bin/sh
# Runs every fuzz program of a fuzz build for the given seconds each, on its seeds and on the
# inputs it found before (kept in the build folder), with its dictionary in dict/ if any. A failure leaves its input in
# BUILD/fuzz/artifacts/ and ends the run with an error.
# usage: run-fuzzers.sh BUILD_DIR SECONDS
set -eu
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
for program in "$build"/fuzz/fuzz_*; do
    [ -x "$program" ] || continue
    name=${program##*/fuzz_}
    found="$build/fuzz/found/$name"
    artifacts="$build/fuzz/artifacts"
    mkdir -p "$found" "$artifacts"
    # A target without kept inputs has no regressions folder in a fresh clone.
    regressions="$here/regressions/$name"
    [ -d "$regressions" ] || regressions=
    # A dictionary of the bytes that matter to the reader, where the target has one.
    dict="$here/dict/$name.dict"
    [ -f "$dict" ] || dict=
    echo "fuzzing $name for ${seconds}s"
    "$program" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        ${dict:+-dict="$dict"} -artifact_prefix="$artifacts/$name-" "$found" "$here/corpus/$name" \
        ${regressions:+"$regressions"} 2>"$build/fuzz/$name.log" || {
        tail -n 60 "$build/fuzz/$name.log"
        echo "fuzz_$name failed; the input is in $artifacts/"
        exit 1
    }
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz/$name.log" | tr '\n' ' '
    echo
done
