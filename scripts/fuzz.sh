#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its kept corpus.
#   scripts/fuzz.sh            every target for 10 seconds (CI's smoke run)
#   scripts/fuzz.sh 600 NAME   one target for ten minutes
# New inputs go to a scratch folder, not into fuzz/corpus; a crash leaves its input in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-10}
only=${2:-}
scripts/install-deps.sh

build=${KOV_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOV_FUZZ=ON -DKOV_BUILD_BENCH=OFF >/dev/null

# target=corpus folder
targets=(
  registry_parse_fuzz=registry
  ini_parse_fuzz=ini
  optical_tables_parse_fuzz=optical
  set_file_fuzz=set
  protocol_fuzz=protocol
  layout_fuzz=layout
  serialize_fuzz=serialize
  stringtable_fuzz=stringtable
  channel_state_fuzz=channel_state
)
names=()
for t in "${targets[@]}"; do
  name=${t%%=*}
  [ -z "$only" ] || [ "$only" = "$name" ] && names+=("$name")
done
[ ${#names[@]} -gt 0 ] || { echo "fuzz.sh: no target named $only" >&2; exit 2; }
cmake --build "$build" -j "$(nproc)" --target "${names[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
tmp_base=${TMPDIR:-/tmp}
for t in "${targets[@]}"; do
  name=${t%%=*}
  corpus=${t#*=}
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  scratch=$(mktemp -d -p "$tmp_base")
  log=$scratch.log
  export TMPDIR=$scratch.tmp
  mkdir -p "$TMPDIR"
  echo "== $name: ${seconds}s from fuzz/corpus/$corpus"
  # A crash writes its input into the current folder: the build folder, not the sources.
  if ! (cd "$build" && "./fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$scratch" "$root/fuzz/corpus/$corpus") >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz.sh: $name failed" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  rm -rf "$scratch" "$log" "$TMPDIR"
done
