#!/usr/bin/env bash
# The stage-sized physics and query workload on our engine and on the peer engine (Godot 3.2.3 headless,
# Debian's godot3-server, Bullet inside), run in turn: ours, peer, ours, peer, ... RUNS times each. Prints
# every run's JSON line (with the start-up measured here), then both medians and the ratio ours/peer.
#
#   bench/peer/compare.sh [PEER_DIR]          PEER_DIR defaults to ../shared/bench/peer-workload
#   RUNS=5 OURS=build/bench/bench/bench_engine_peer bench/peer/compare.sh
#
# Ours is built with: cmake --preset bench && cmake --build --preset bench --target bench_engine_peer
# Needs bash >= 5 (EPOCHREALTIME), sed, awk, sort; installs godot3-server when it is missing (as root).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
PEER_DIR="$(cd "${1:-${PEER_DIR:-$ROOT/../shared/bench/peer-workload}}" && pwd)"
OURS="${OURS:-$ROOT/build/bench/bench/bench_engine_peer}"
LAYOUT="${LAYOUT:-$PEER_DIR/layout.json}"
RUNS="${RUNS:-5}"
GODOT="${GODOT:-godot3-server}"
export LANG=en_US.UTF-8 # Godot 3.2 complains about the 'C' locale otherwise

[ -f "$PEER_DIR/project/project.godot" ] || { echo "no peer project in $PEER_DIR" >&2; exit 1; }
[ -f "$LAYOUT" ] || { echo "no layout file $LAYOUT" >&2; exit 1; }
if [ ! -x "$OURS" ]; then
  echo "no $OURS; build it with: cmake --preset bench && cmake --build --preset bench --target bench_engine_peer" >&2
  exit 1
fi
if ! command -v "$GODOT" >/dev/null 2>&1; then
  echo "# installing godot3-server" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -o DPkg::Lock::Timeout=600 godot3-server >&2 ||
    { apt-get update >&2 && apt-get install -y -o DPkg::Lock::Timeout=600 godot3-server >&2; }
fi

field() { # field NAME JSON -> the number after "NAME":
  printf '%s\n' "$2" | sed -n "s/.*\"$1\":\(-\{0,1\}[0-9.e+-]*\).*/\1/p"
}
median() { sort -g | awk '{a[NR]=$1} END {printf "%.1f\n", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# run_once WHO: one run; prints its JSON line with startup_ms (process start -> first physics frame) and
# process_wall_ms (process start -> exit) added, both taken by this shell around exec.
run_once() {
  local who="$1" out t0 t1 json first
  if [ "$who" = ours ]; then
    out="$(t0=$EPOCHREALTIME; echo "T0 ${t0/./}"; exec "$OURS" "$LAYOUT" 2>&1)"
  else
    out="$(t0=$EPOCHREALTIME; echo "T0 ${t0/./}"; exec "$GODOT" --path "$PEER_DIR/project" --fixed-fps 60 2>&1)"
  fi
  t1=${EPOCHREALTIME/./}
  t0="$(printf '%s\n' "$out" | sed -n 's/^T0 \([0-9]*\)$/\1/p')"
  json="$(printf '%s\n' "$out" | grep '^{' | tail -1 || true)"
  if [ -z "$json" ]; then
    echo "no JSON from the $who run:" >&2
    printf '%s\n' "$out" >&2
    return 1
  fi
  first="$(field first_frame_epoch_ms "$json")"
  awk -v j="$json" -v f="$first" -v t0="$t0" -v t1="$t1" 'BEGIN {
    sub(/}$/, "", j)
    printf "%s,\"startup_ms\":%.1f,\"process_wall_ms\":%.1f}\n", j, f - t0 / 1000.0, (t1 - t0) / 1000.0 }'
}

echo "# ours: $OURS; peer: $("$GODOT" --version 2>/dev/null | tail -1) ($PEER_DIR); nproc $(nproc); load $(cut -d' ' -f1-3 /proc/loadavg)"
ours=()
peer=()
for _ in $(seq "$RUNS"); do
  l="$(run_once ours)"
  echo "ours $l"
  ours+=("$l")
  l="$(run_once peer)"
  echo "peer $l"
  peer+=("$l")
done

col() { # col NAME LINES... -> one value per line
  local name="$1"
  shift
  for l in "$@"; do field "$name" "$l"; done
}
both() { # both NAME -> "ours-median peer-median"
  echo "$(col "$1" "${ours[@]}" | median) $(col "$1" "${peer[@]}" | median)"
}
spread() { # spread NAME LINES... -> largest deviation from the median, per cent
  local name="$1"
  shift
  local m
  m="$(col "$name" "$@" | median)"
  col "$name" "$@" | awk -v m="$m" '{d = ($1 - m) / m; if (d < 0) d = -d; if (d > w) w = d} END {printf "%.1f", 100 * w}'
}

read -r o_us p_us <<<"$(both us_per_frame_median_60w)"
read -r o_mean p_mean <<<"$(both us_per_frame_mean)"
read -r o_step p_step <<<"$(both step_us_per_frame_mean)"
read -r o_play p_play <<<"$(both gameplay_us_per_frame_mean)"
read -r o_start p_start <<<"$(both startup_ms)"
ratio="$(awk -v o="$o_us" -v p="$p_us" 'BEGIN {printf "%.3f", o / p}')"
ratio_mean="$(awk -v o="$o_mean" -v p="$p_mean" 'BEGIN {printf "%.3f", o / p}')"

echo "## medians of $RUNS runs each (ours | peer)"
printf '%-58s %10s | %10s\n' "us/frame, median of 60-frame windows" "$o_us" "$p_us"
printf '%-58s %10s | %10s\n' "us/frame, overall mean" "$o_mean" "$p_mean"
printf '%-58s %10s | %10s\n' "  physics step us/frame (mean)" "$o_step" "$p_step"
printf '%-58s %10s | %10s\n' "  gameplay: characters, kicks, rays, spheres us/frame" "$o_play" "$p_play"
printf '%-58s %10s | %10s\n' "start-up ms (process start -> first physics frame)" "$o_start" "$p_start"
printf '%-58s %10s | %10s\n' "spread of us/frame within the runs (max from median, %)" \
  "$(spread us_per_frame_median_60w "${ours[@]}")" "$(spread us_per_frame_median_60w "${peer[@]}")"
echo "ratio ours/peer, us/frame median of windows: $ratio (goal <= 0.33: $(awk -v r="$ratio" 'BEGIN {print (r <= 0.33 ? "met" : "NOT met")}'))"
echo "ratio ours/peer, us/frame overall mean:      $ratio_mean"
echo "start-up: ours $o_start ms, peer $p_start ms (goal ours <= peer: $(awk -v o="$o_start" -v p="$p_start" 'BEGIN {print (o <= p ? "met" : "NOT met")}'))"

echo "## counts of the last runs (ours | peer)"
for name in trigger_entries trigger_entries_by_characters respawns impulses ray_hits sphere_results_total \
  sphere_results_max boxes_on_stage_end; do
  printf '%-58s %10s | %10s\n' "$name" "$(field "$name" "${ours[-1]}")" "$(field "$name" "${peer[-1]}")"
done
o_te="$(field trigger_entries "${ours[-1]}")"
p_te="$(field trigger_entries "${peer[-1]}")"
o_rays="$(field ray_hits "${ours[-1]}")"
awk -v o="$o_te" -v p="$p_te" -v r="$o_rays" 'BEGIN {
  printf "trigger entries within a factor of two of the peer: %s; every ray hit something: %s\n",
    (2 * o >= p && o <= 2 * p ? "yes" : "NO"), (r == 3600 * 100 ? "yes" : "NO") }'
