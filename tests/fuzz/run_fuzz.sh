#!/bin/sh
# Runs one libFuzzer target as a test:
#
#   run_fuzz.sh TARGET CORPUS SEEDS SECONDS
#
# for SECONDS on CORPUS (made when missing) and the seed corpus SEEDS when that exists,
# with a temporary folder of its own (TMPDIR). Fails when the target fails or leaves
# anything in that folder.
set -u
target=$1 corpus=$2 seeds=$3 seconds=$4
mkdir -p "$corpus" || exit 1
tmp=$(mktemp -d) || exit 1
if [ -d "$seeds" ]; then
    set -- "$corpus" "$seeds"
else
    set -- "$corpus"
fi
TMPDIR=$tmp "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$@"
status=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
if [ -n "$left" ]; then
    echo "left behind in its temporary folder: $left" >&2
    [ "$status" -eq 0 ] && status=1
fi
exit "$status"
