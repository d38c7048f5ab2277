#!/usr/bin/env bash
# The window's processor use and peak memory while the bot plays the first stage, against a bare SDL + GL
# window (bench_window_bare) measured in the same run, runs interleaved; then both again pinned to two
# cores (taskset -c 2,3). GL is Mesa's software rasteriser: SDL's offscreen driver unless SDL_VIDEODRIVER
# or a display says otherwise. Each game run is a whole process (boot, main screen, stage 1, result
# screen); its processor use is (user + system time) / wall time, in cores.
#
#   bash bench/window_pacing/run.sh [BUILD_DIR]     (default build/bench; builds nothing)
#
# RUNS (default 5) runs of each; BARE_SECONDS (default 20) how long the bare window runs. Prints one line
# per run and the medians, with the goals: at most 1.5 cores, peak memory at most the bare window's + 80 MB.
set -u

BUILD=${1:-build/bench}
RUNS=${RUNS:-5}
BARE_SECONDS=${BARE_SECONDS:-20}
GAME=$BUILD/game/haultown
BARE=$BUILD/bench/bench_window_bare
for f in "$GAME" "$BARE" /usr/bin/time; do
    if [ ! -x "$f" ]; then
        echo "window_pacing: $f is missing (build the bench preset; /usr/bin/time is GNU time)" >&2
        exit 2
    fi
done
if [ -z "${SDL_VIDEODRIVER:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=offscreen
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

median() {
    sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2];
        else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# measure LABEL PREFIX... -- COMMAND...: "wall cores peak_mb" of one process.
measure() {
    local times=$SCRATCH/time.txt
    /usr/bin/time -o "$times" -f "%e %U %S %M" "$@" >"$SCRATCH/out.txt" 2>"$SCRATCH/err.txt"
    local rc=$?
    if [ $rc -ne 0 ]; then
        echo "window_pacing: $* ended with $rc:" >&2
        tail -n 5 "$SCRATCH/err.txt" >&2
        return 1
    fi
    awk '{printf "%.1f %.2f %.1f\n", $1, ($2 + $3) / $1, $4 / 1024}' "$times"
}

run_set() {
    local label=$1
    shift
    local pin=("$@")
    : >"$SCRATCH/game.txt"
    : >"$SCRATCH/bare.txt"
    for i in $(seq 1 "$RUNS"); do
        local data=$SCRATCH/data-$label-$i
        mkdir -p "$data"
        local g b
        g=$(measure "${pin[@]}" "$GAME" --bot --stages 1 --quiet --data-dir "$data") || exit 1
        b=$(measure "${pin[@]}" "$BARE" "$BARE_SECONDS") || exit 1
        echo "$g" >>"$SCRATCH/game.txt"
        echo "$b" >>"$SCRATCH/bare.txt"
        echo "$label run $i: game wall ${g%% *} s, cores/peak MB $(echo "$g" | cut -d' ' -f2-);" \
            "bare window cores/peak MB $(echo "$b" | cut -d' ' -f2-)"
    done
    local gc gm bc bm
    gc=$(cut -d' ' -f2 "$SCRATCH/game.txt" | median)
    gm=$(cut -d' ' -f3 "$SCRATCH/game.txt" | median)
    bc=$(cut -d' ' -f2 "$SCRATCH/bare.txt" | median)
    bm=$(cut -d' ' -f3 "$SCRATCH/bare.txt" | median)
    awk -v l="$label" -v gc="$gc" -v gm="$gm" -v bc="$bc" -v bm="$bm" 'BEGIN {
        printf "%s medians: game %.2f cores (goal <= 1.5: %s), bare window %.2f cores;", l, gc,
               gc <= 1.5 ? "met" : "NOT met", bc
        printf " peak memory game %.1f MB, bare window %.1f MB, game - bare %.1f MB (goal <= 80: %s),",
               gm, bm, gm - bm, gm - bm <= 80 ? "met" : "NOT met"
        printf " ratio %.2f\n", gm / bm }'
}

echo "video driver: ${SDL_VIDEODRIVER:-${DISPLAY:+x11 on $DISPLAY}}; $RUNS runs each"
run_set "all cores"
if command -v taskset >/dev/null; then
    run_set "two cores (taskset -c 2,3)" taskset -c 2,3
fi
