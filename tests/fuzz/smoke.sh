#!/usr/bin/env bash
# A short run of each fuzzer from its seeds corpus, for CI: a fixed number of inputs with a fixed
# seed, so the same tree runs the same inputs. A crash or a hang fails it and leaves the input in the
# build folder (crash-*, timeout-*).
#   bash tests/fuzz/smoke.sh [BUILD_DIR]      (default build/fuzz)
# The decoder alone takes about 50,000 inputs a second; the load path writes a save file per input and
# takes a few dozen.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/fuzz}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
"$build/tests/fuzz/save_codec_seeds" "$work/seeds"
for run in save_codec_fuzz:200000 save_load_fuzz:1000; do
  fuzzer=${run%:*} runs=${run#*:}
  mkdir "$work/$fuzzer"
  cp "$work/seeds"/* "$work/$fuzzer/"
  start=$(date +%s)
  "$build/tests/fuzz/$fuzzer" -seed=1 -runs="$runs" -timeout=10 -dict=tests/fuzz/save_codec.dict \
    -artifact_prefix="$build/" -print_final_stats=1 "$work/$fuzzer" 2> "$work/$fuzzer.log" ||
    { tail -n 60 "$work/$fuzzer.log"; echo "smoke: $fuzzer failed" >&2; exit 1; }
  echo "smoke: $fuzzer ran $runs inputs in $(( $(date +%s) - start )) s: $(grep -o 'cov: [0-9]*' "$work/$fuzzer.log" | tail -1)"
done
# The quick reader of content JSON against nlohmann's parser, from the game's own content files.
mkdir "$work/json_reader_fuzz"
find content -name '*.json' -size -64k -exec cp --backup=numbered {} "$work/json_reader_fuzz/" \;
start=$(date +%s)
"$build/tests/fuzz/json_reader_fuzz" -seed=1 -runs=200000 -timeout=10 -max_len=4096 -artifact_prefix="$build/" \
  -print_final_stats=1 "$work/json_reader_fuzz" 2> "$work/json_reader_fuzz.log" ||
  { tail -n 60 "$work/json_reader_fuzz.log"; echo "smoke: json_reader_fuzz failed" >&2; exit 1; }
echo "smoke: json_reader_fuzz ran 200000 inputs in $(( $(date +%s) - start )) s: $(grep -o 'cov: [0-9]*' "$work/json_reader_fuzz.log" | tail -1)"
