#!/usr/bin/env bash
# The window's processor use and peak memory while the bot plays the first stage, against a bare SDL + GL
# window (bench_window_bare) measured in the same run, runs interleaved; then all again pinned to two
# cores (taskset -c 2,3). GL is Mesa's software rasteriser: SDL's offscreen driver unless SDL_VIDEODRIVER
# or a display says otherwise. Each game run is a whole process (boot, main screen, stage 1, result
# screen); its processor use is (user + system time) / wall time, in cores, and per frame (user + system
# time) / the frames of its summary line.
#
#   bash bench/window_pacing/run.sh [BUILD_DIR]     (default build/bench; builds nothing)
#
# RUNS (default 5) runs of each; BARE_SECONDS (default 20) how long the bare window runs. VERSUS: other
# builds to measure in the same runs, interleaved run by run, as "LABEL=BUILD_DIR=CONTENT_DIR" separated by
# spaces (e.g. VERSUS="base=/work/base/build/bench=/work/base/content"); their medians come with their
# ratio to this build's. Prints one line per run and the medians, with the goals: at most 1.5 cores,
# peak memory at most the bare window's + 80 MB.
set -u

BUILD=${1:-build/bench}
RUNS=${RUNS:-5}
BARE_SECONDS=${BARE_SECONDS:-20}
BARE=$BUILD/bench/bench_window_bare
# Label, game binary and content folder (empty: the binary's own) of every build measured.
LABELS=(game)
GAMES=("$BUILD/game/haultown")
CONTENTS=("")
for v in ${VERSUS:-}; do
    IFS='=' read -r label dir content <<<"$v"
    LABELS+=("$label")
    GAMES+=("$dir/game/haultown")
    CONTENTS+=("${content:-}")
done
for f in "${GAMES[@]}" "$BARE" /usr/bin/time; do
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

# measure COMMAND...: "wall cores peak_mb ms_per_frame fps" of one process (frames from its summary line).
measure() {
    local times=$SCRATCH/time.txt
    /usr/bin/time -o "$times" -f "%e %U %S %M" "$@" >"$SCRATCH/out.txt" 2>"$SCRATCH/err.txt"
    local rc=$?
    if [ $rc -ne 0 ]; then
        echo "window_pacing: $* ended with $rc:" >&2
        tail -n 5 "$SCRATCH/err.txt" >&2
        return 1
    fi
    local frames
    frames=$(grep -o '"frames":[0-9]*' "$SCRATCH/out.txt" | tail -n 1 | cut -d: -f2)
    awk -v f="${frames:-0}" '{ms = f > 0 ? ($2 + $3) * 1000 / f : 0
        printf "%.1f %.2f %.1f %.2f %.1f\n", $1, ($2 + $3) / $1, $4 / 1024, ms, f / $1}' "$times"
}

column_median() { cut -d' ' -f"$2" "$1" | median; }

run_set() {
    local label=$1
    shift
    local pin=("$@")
    : >"$SCRATCH/bare.txt"
    for b in "${!LABELS[@]}"; do : >"$SCRATCH/game$b.txt"; done
    for i in $(seq 1 "$RUNS"); do
        for b in "${!LABELS[@]}"; do
            local data=$SCRATCH/data-$label-$b-$i content=()
            mkdir -p "$data"
            [ -n "${CONTENTS[$b]}" ] && content=(--content "${CONTENTS[$b]}")
            local g
            g=$(measure "${pin[@]}" "${GAMES[$b]}" --bot --stages 1 --quiet --data-dir "$data" "${content[@]}") ||
                exit 1
            echo "$g" >>"$SCRATCH/game$b.txt"
            echo "$label run $i: ${LABELS[$b]} wall ${g%% *} s, cores/peak MB/ms a frame/fps $(echo "$g" | cut -d' ' -f2-)"
        done
        local b
        b=$(measure "${pin[@]}" "$BARE" "$BARE_SECONDS") || exit 1
        echo "$b" >>"$SCRATCH/bare.txt"
        echo "$label run $i: bare window cores/peak MB $(echo "$b" | cut -d' ' -f2-3)"
    done
    local bc bm
    bc=$(column_median "$SCRATCH/bare.txt" 2)
    bm=$(column_median "$SCRATCH/bare.txt" 3)
    local gms0
    gms0=$(column_median "$SCRATCH/game0.txt" 4)
    for b in "${!LABELS[@]}"; do
        local gc gm gms gf
        gc=$(column_median "$SCRATCH/game$b.txt" 2)
        gm=$(column_median "$SCRATCH/game$b.txt" 3)
        gms=$(column_median "$SCRATCH/game$b.txt" 4)
        gf=$(column_median "$SCRATCH/game$b.txt" 5)
        awk -v l="$label" -v n="${LABELS[$b]}" -v gc="$gc" -v gm="$gm" -v gms="$gms" -v gf="$gf" -v bc="$bc" \
            -v bm="$bm" -v g0="$gms0" 'BEGIN {
            met = gc <= 1.5 ? "met" : "NOT met"
            printf "%s medians, %s: %.2f cores (goal <= 1.5: %s), %.2f ms a frame", l, n, gc, met, gms
            if (n != "game" && gms > 0) printf " (game / %s %.2f)", n, g0 / gms
            printf ", %.1f fps; bare window %.2f cores;", gf, bc
            met = gm - bm <= 80 ? "met" : "NOT met"
            printf " peak memory %.1f MB, bare window %.1f MB, %s - bare %.1f MB (goal <= 80: %s)\n",
                   gm, bm, n, gm - bm, met }'
    done
}

echo "video driver: ${SDL_VIDEODRIVER:-${DISPLAY:+x11 on $DISPLAY}}; $RUNS runs each"
run_set "all cores"
if command -v taskset >/dev/null; then
    run_set "two cores (taskset -c 2,3)" taskset -c 2,3
fi
