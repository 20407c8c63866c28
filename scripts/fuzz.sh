#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ORVO_FUZZ=ON) and runs every one of
# them for SECONDS each (default 120) over a copy of its seed corpus
# (tests/fuzz/corpus/<target>), with its dictionary where it has one
# (tests/fuzz/dict/<target>.dict), then prints the runs per target.
#
#   scripts/fuzz.sh [SECONDS]
#
# ORVO_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz);
# ORVO_FUZZ_TARGETS limits the run to some targets (blank-separated names);
# ORVO_FUZZ_SEED fixes the fuzzers' random seed, so that a run takes the
# same paths again (CI sets it; a long run by hand explores anew).
# The grown corpus, the log and any crashing input of a target stay in
# <build>/fuzz-runs/<target>/. Exits non-zero when a target found a crash, a
# broken promise, a leak or a hang; its input is kept and named.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-120}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh

cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
build=${ORVO_FUZZ_BUILD_DIR:-build-fuzz}
CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DORVO_FUZZ=ON -DORVO_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fuzz_all

if symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer); then
  export ASAN_SYMBOLIZER_PATH=$symbolizer
fi
export UBSAN_OPTIONS=print_stacktrace=1

targets=${ORVO_FUZZ_TARGETS:-$(cd tests/fuzz/corpus && ls)}
runs_dir="$build/fuzz-runs"
failed=0
summary=()
for target in $targets; do
  work="$runs_dir/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/found"
  cp tests/fuzz/corpus/"$target"/* "$work/corpus/"
  echo "== $target: ${seconds} s over $(ls "$work/corpus" | wc -l) seeds"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/found/")
  if [ -n "${ORVO_FUZZ_SEED:-}" ]; then options+=(-seed="$ORVO_FUZZ_SEED"); fi
  if [ -f "tests/fuzz/dict/$target.dict" ]; then
    options+=(-dict="tests/fuzz/dict/$target.dict")
  fi
  status=0
  # -timeout: one input that takes longer than 10 s is a hang, a finding.
  "$build/fuzz-bin/$target" "$work/corpus" "${options[@]}" >"$work/log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  if [ -z "$runs" ]; then
    runs=$(grep -o '^#[0-9]*' "$work/log" | tail -n 1 | tr -d '#')
  fi
  corpus=$(ls "$work/corpus" | wc -l)
  if [ "$status" -eq 0 ]; then
    summary+=("$(printf '%-24s %12s runs  %6s corpus entries  ok' "$target" "${runs:-?}" "$corpus")")
  else
    failed=1
    found=$(ls "$work/found" 2>/dev/null | head -n 1)
    summary+=("$(printf '%-24s %12s runs  %6s corpus entries  FOUND %s' "$target" "${runs:-?}" "$corpus" \
      "$work/found/$found")")
    grep -E 'broken promise|ERROR:|SUMMARY:|^  ' "$work/log" | head -n 20 || true
    echo "   full log: $work/log"
  fi
done

echo
echo "Fuzzing, ${seconds} s per target:"
printf '  %s\n' "${summary[@]}"
exit "$failed"
