#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one in turn.
#   scripts/run-fuzzers.sh [seconds per target] [target ...]
# The committed seeds in fuzz/corpus/<target>/ are read, never written: what a run learns
# goes into build-fuzz/corpus/<target>/, and findings into build-fuzz/findings/. Inputs go up
# to 1 MB and each must finish within FUZZ_INPUT_SECONDS (10): a reader whose time grows
# faster than its input is a finding too.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-2}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(cd fuzz/corpus && ls))
fi
mkdir -p "$build/findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
failed=0
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout="${FUZZ_INPUT_SECONDS:-10}" -rss_limit_mb=4096 -max_len=1048576 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$work" "fuzz/corpus/$target" 2>"$build/findings/$target.log"; then
    echo "!! $target found a fault; see $build/findings/$target.log"
    failed=1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$build/findings/$target.log" || true
done
exit $failed
