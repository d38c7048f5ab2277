#!/usr/bin/env bash
# The game's performance figures, one per line: boot, game step, speed against real time, draw calls,
# peak memory, a screenshot of stage 1 in play and the bot's results over the authored stages.
#
#   bash bench/game/figures.sh [BUILD_DIR]     (default build/bench; builds nothing)
#
# Needs haultown, bench_game and bench_game_window in BUILD_DIR (cmake --preset bench && cmake --build
# --preset bench), jq, and /usr/bin/time for the window's memory (skipped without it). Window runs use
# SDL's offscreen driver unless SDL_VIDEODRIVER or a display says otherwise. Files go to FIGURES_DIR
# (default /tmp/figures); RUNS (default 5) is the number of separate processes behind each memory and
# whole-run figure. Figures are medians over runs unless the line says otherwise.
set -u

BUILD=${1:-build/bench}
OUT=${FIGURES_DIR:-/tmp/figures}
RUNS=${RUNS:-5}
GAME=$BUILD/game/haultown
BENCH_GAME=$BUILD/bench/bench_game
BENCH_WINDOW=$BUILD/bench/bench_game_window

for f in "$GAME" "$BENCH_GAME" "$BENCH_WINDOW"; do
    if [ ! -x "$f" ]; then
        echo "figures: $f is missing; build the bench preset first" >&2
        exit 2
    fi
done
if ! command -v jq >/dev/null; then
    echo "figures: jq is needed to read the benchmarks' JSON" >&2
    exit 2
fi
if [ -z "${SDL_VIDEODRIVER:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=offscreen
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$OUT"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

median() {
    sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2];
        else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
maximum() { sort -g | tail -n 1; }
round() { awk -v x="$1" -v d="${2:-2}" 'BEGIN {printf "%.*f\n", d, x}'; }

# A fresh data folder; from stage 2 on with a save that opens that stage, tutorial done.
data_dir() {
    local dir=$SCRATCH/data-$1-$RANDOM$RANDOM
    mkdir -p "$dir"
    if [ "$1" -gt 1 ]; then
        "$GAME" save write "$dir/playInfo.fun" "openStage=$1" tutorialDone=true >/dev/null || return 1
    fi
    echo "$dir"
}

# bench_json FILE RUN_PREFIX FIELD: the median aggregate's field of the runs whose name starts so.
bench_median() {
    jq -r --arg p "$2" --arg f "$3" '.benchmarks[] | select(.run_type == "aggregate" and
        .aggregate_name == "median" and (.run_name | startswith($p))) | .[$f]' "$1" | head -n 1
}
# The field of every repetition (for maxima over all runs).
bench_runs() {
    jq -r --arg p "$2" --arg f "$3" '.benchmarks[] | select(.run_type == "iteration" and
        (.run_name | startswith($p))) | .[$f]' "$1"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# Headless benchmarks: boot, and stage 1 and 10 played by the bot.
HJ=$OUT/bench_game.json
if "$BENCH_GAME" --benchmark_out="$HJ" --benchmark_out_format=json >"$SCRATCH/bench_game.txt" 2>&1; then
    echo "boot_headless_ms median=$(round "$(bench_median "$HJ" BM_BootToMainScreen real_time)")" \
        "frames=$(bench_median "$HJ" BM_BootToMainScreen frames)"
    for s in 1 10; do
        p="BM_StageHeadless/$s/"
        echo "stage${s}_headless_step_ms p50=$(round "$(bench_median "$HJ" "$p" step_ms_p50)" 3)" \
            "p99=$(round "$(bench_median "$HJ" "$p" step_ms_p99)" 3)" \
            "max=$(round "$(bench_runs "$HJ" "$p" step_ms_max | maximum)" 3)" \
            "play_frames=$(bench_median "$HJ" "$p" play_frames)"
        echo "stage${s}_headless_x_realtime stage=$(round "$(bench_median "$HJ" "$p" stage_x_realtime)" 1)" \
            "play=$(round "$(bench_median "$HJ" "$p" play_x_realtime)" 1)" \
            "stage_game_s=$(round "$(bench_median "$HJ" "$p" stage_game_s)" 1) goal>=200"
    done
else
    echo "bench_game failed: $(tail -n 3 "$SCRATCH/bench_game.txt" | tr '\n' ' ')"
fi

# Window benchmarks: boot, and stages 1 and 10 with draw calls.
WJ=$OUT/bench_game_window.json
if "$BENCH_WINDOW" --benchmark_out="$WJ" --benchmark_out_format=json >"$SCRATCH/bench_window.txt" 2>&1; then
    echo "boot_window_ms median=$(round "$(bench_median "$WJ" BM_WindowBootToMainScreen real_time)")" \
        "frames=$(bench_median "$WJ" BM_WindowBootToMainScreen frames)"
    for s in 1 10; do
        p="BM_WindowStage/$s/"
        echo "stage${s}_window_draw_calls p50=$(bench_median "$WJ" "$p" draw_calls_p50)" \
            "max=$(bench_runs "$WJ" "$p" draw_calls_max | maximum) goal<=60"
        echo "stage${s}_window_frame_ms p50=$(round "$(bench_median "$WJ" "$p" frame_ms_p50)" 3)" \
            "p99=$(round "$(bench_median "$WJ" "$p" frame_ms_p99)" 3)" \
            "x_realtime=$(round "$(bench_median "$WJ" "$p" stage_x_realtime)" 1)"
    done
    FIRST_PLAY=$(bench_median "$WJ" BM_WindowStage/1/ first_play_frame)
    RESULT=$(bench_median "$WJ" BM_WindowStage/1/ result_frame)
else
    echo "bench_game_window failed: $(tail -n 3 "$SCRATCH/bench_window.txt" | tr '\n' ' ')"
fi
FIRST_PLAY=$(printf '%.0f' "${FIRST_PLAY:-450}")
RESULT=$(printf '%.0f' "${RESULT:-3000}")

# The game binary headless, a process per run: stage 1 from boot to its end.
: >"$SCRATCH/headless"
for _ in $(seq "$RUNS"); do
    d=$(data_dir 1) && "$GAME" --headless --bot --seed 1 --stages 1 --quiet --data-dir "$d" 2>/dev/null |
        tail -n 1 >>"$SCRATCH/headless"
done
echo "peak_rss_headless_kb median=$(jq .peak_rss_kb "$SCRATCH/headless" | median)" \
    "(haultown --headless --bot --stages 1, $RUNS processes)"
echo "run_headless_x_realtime median=$(round "$(jq '.seconds * 1000 / .wall_ms' "$SCRATCH/headless" | median)" 1)" \
    "(boot and stage 1, as the summary line counts them)"

# The game binary in a window up to stage 1's result screen, fixed frame time: peak memory.
if [ -x /usr/bin/time ]; then
    : >"$SCRATCH/window"
    for _ in $(seq "$RUNS"); do
        d=$(data_dir 1) && /usr/bin/time -f '%M' -o "$SCRATCH/rss" "$GAME" --bot --data-dir "$d" --quiet \
            --screenshot "$SCRATCH/end.png" --at-frame "$RESULT" >/dev/null 2>&1 && cat "$SCRATCH/rss" >>"$SCRATCH/window"
    done
    echo "peak_rss_window_kb median=$(median <"$SCRATCH/window")" \
        "(haultown --bot --screenshot at frame $RESULT, stage 1's result screen; $RUNS processes)"
else
    echo "peak_rss_window_kb n/a (no /usr/bin/time); see peak_rss_kb in $WJ"
fi

# A picture of stage 1 five seconds into play.
SHOT_FRAME=$((FIRST_PLAY + 300))
d=$(data_dir 1)
if "$GAME" --bot --data-dir "$d" --quiet --screenshot "$OUT/stage1.png" --at-frame "$SHOT_FRAME" >/dev/null 2>&1; then
    echo "screenshot $OUT/stage1.png frame=$SHOT_FRAME (play starts at frame $FIRST_PLAY)"
else
    echo "screenshot failed (frame $SHOT_FRAME)"
fi

# The bot over the authored stages.
d=$(data_dir 1)
"$GAME" --headless --bot --seed 1 --stages 17 --quiet --data-dir "$d" >"$OUT/bot17.jsonl" 2>/dev/null
jq -r 'select(.stage != null) | "bot_stage stage=\(.stage) winner=\(.winner) seconds=\(.seconds)" +
    " delivered=\(.delivered) diamonds=\(.diamonds)"' "$OUT/bot17.jsonl"
jq -r 'select(.frames != null) | "bot_17_summary stages_won=\(.stages_won) stages_ended=\(.stages_ended)" +
    " next_stage=\(.next_stage) diamonds=\(.diamonds) game_s=\(.seconds) wall_ms=\(.wall_ms)" +
    " x_realtime=\(.seconds * 1000 / .wall_ms | floor)"' "$OUT/bot17.jsonl"
