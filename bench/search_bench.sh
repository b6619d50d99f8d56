#!/usr/bin/env bash
# The search files' cost, side by side in one run: the generated log of 99,999 postings (seed 1)
# converted in mode 0 with and without --search (best of RUNS, peak memory as /usr/bin/time
# gives it), the sizes of the archive and of the search files, and in headless Chromium over
# file:// the time to the first page of results for 50 queries sampled from the log. With
# --site, then a site of 100 rooms of 10,000 postings each (1,000,000 postings) converted with
# --search and searched as a whole. Measures only; asserts nothing.
#   bench/search_bench.sh BUILD-DIR [--site] [RUNS]
# BUILD-DIR holds cli/quorvan-convert and bench/quorvan-genlog (a Release build). Chromium and
# the browser tests' node packages as tests/browser/browser_setup.sh installs them.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD-DIR [--site] [RUNS]" >&2
    exit 2
fi
build=$(realpath -- "$1")
site=0
if [ "${2:-}" = --site ]; then
    site=1
    shift
fi
runs=${2:-3}
bench=$(cd "$(dirname "$0")" && pwd)
# The browser lane's setup: checks the converter and Chromium, installs the pinned packages.
source "$bench/../tests/browser/browser_setup.sh" "$build/cli/quorvan-convert"
genlog=$build/bench/quorvan-genlog
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvan-search-bench.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

# Seconds, peak KiB and processor seconds (user + system, every thread) of one run, as
# "SECONDS KIB CPU". The seconds are the clock's around the run, to the millisecond (time's own
# are in hundredths, too coarse for a run of a tenth of a second).
timed() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >/dev/null 2>&1 </dev/null
    end=$(date +%s%N)
    read -r _ kib user system <"$work/time"
    echo "$(echo "scale=3; ($end - $start) / 1000000000" | bc | sed 's/^\./0./') $kib $(echo "$user + $system" | bc)" >"$work/time"
    cat "$work/time"
}
best() { sort -n | head -1; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), commit $(git -C "$bench" rev-parse --short HEAD)"
"$genlog" 99999 "$work/room.log" 1 >/dev/null 2>&1
# Each run into an empty folder, after the writes of the one before reached the disk: a run over
# an earlier archive deletes it first, which times the disk more than the run.
fresh() {
    rm -rf -- "$1"
    mkdir -p -- "$1"
    sync
}
: >"$work/plain.times"
: >"$work/search.times"
for _ in $(seq "$runs"); do
    fresh "$work/plain"
    timed "$convert" --yes -- F G 1 R "$work/room.log" "$work/plain" 0 0 >>"$work/plain.times"
    fresh "$work/with"
    timed "$convert" --yes --search -- F G 1 R "$work/room.log" "$work/with" 0 0 \
        >>"$work/search.times"
done
plain=$(cut -d' ' -f1 "$work/plain.times" | best)
with=$(cut -d' ' -f1 "$work/search.times" | best)
echo "conversion, mode 0, 99,999 postings (best of $runs; every time: $(cut -d' ' -f1 "$work/plain.times" | tr '\n' ' ')/ $(cut -d' ' -f1 "$work/search.times" | tr '\n' ' '))"
plainCpu=$(cut -d' ' -f3 "$work/plain.times" | best)
withCpu=$(cut -d' ' -f3 "$work/search.times" | best)
echo "  without --search: $plain s, peak $(cut -d' ' -f2 "$work/plain.times" | sort -n | tail -1) KiB, processor $plainCpu s"
echo "  with --search:    $with s, peak $(cut -d' ' -f2 "$work/search.times" | sort -n | tail -1) KiB, processor $withCpu s" \
     "($(echo "scale=2; $with / $plain" | bc)x the time, $(echo "scale=2; $withCpu / $plainCpu" | bc)x the processor)"
plainMedian=$(cut -d' ' -f1 "$work/plain.times" | median)
withMedian=$(cut -d' ' -f1 "$work/search.times" | median)
echo "  medians: $plainMedian s and $withMedian s ($(echo "scale=2; $withMedian / $plainMedian" | bc)x)"
echo "sizes: archive $(du -sb "$work/plain" | cut -f1) bytes; search files" \
     "$(du -sb "$work/with/search" | cut -f1) bytes (index $(du -sb "$work/with/search/i" | cut -f1)," \
     "text $(du -sb "$work/with/search/t" | cut -f1), meta.js $(stat -c %s "$work/with/search/meta.js"))"

QUORVAN_CHROMIUM="$chromium" NODE_PATH="$here/node_modules" \
    node "$bench/search_bench.mjs" "$work/with/search/find.html" "$work/room.log" 50

if [ "$site" = 1 ]; then
    : >"$work/rooms.tsv"
    for room in $(seq 1 100); do
        "$genlog" 10000 "$work/room$room.log" "$room" >/dev/null 2>&1
        printf 'F\tG\t%d\t部屋%d\t%s\n' "$room" "$room" "$work/room$room.log" >>"$work/rooms.tsv"
    done
    rm -rf "$work/plain" "$work/with"
    fresh "$work/site"
    read -r seconds peak cpu < <(timed "$convert" --yes --search --site "$work/site" "$work/rooms.tsv" 0 0)
    echo "site of 100 rooms, 1,000,000 postings, with --search: $seconds s, peak $peak KiB, processor $cpu s"
    echo "sizes: site $(du -sb "$work/site" | cut -f1) bytes; search files" \
         "$(du -cb "$work"/site/G/*/search "$work/site/search" | tail -1 | cut -f1) bytes"
    QUORVAN_CHROMIUM="$chromium" NODE_PATH="$here/node_modules" \
        node "$bench/search_bench.mjs" "$work/site/search/find.html" "$work/room1.log" 50
fi
