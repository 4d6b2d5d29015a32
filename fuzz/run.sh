#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds.
#
#   fuzz/run.sh [seconds] [target...]      (default: 60 seconds, every target)
#
# Seeds come from our own writers (vl_fuzz_seeds); the corpus each run grows
# is kept in build/fuzz/corpus/<target>, and the inputs of
# fuzz/regressions/<target>/ are run first. A crashing, leaking, stalling or
# undefined-behaving input is saved as build/fuzz/findings/<target>/<kind>-<hash>.
# Environment: VL_FUZZ_JOBS targets at a time (default 1), VL_BUILD_JOBS
# compile jobs (default 4), VL_FUZZ_REGRESSIONS=0 leaves the regression
# inputs out (to fuzz a reader whose known crash is still being mended).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-60}"
[[ $# -gt 0 ]] && shift
BUILD="$ROOT/build/fuzz"

# clang and its sanitizer runtimes (libFuzzer among them), from Debian.
missing=()
for pkg in clang libclang-rt-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DVISTALOOM_FUZZ=ON -DVISTALOOM_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${VL_BUILD_JOBS:-4}" --target vl_fuzz_all

targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "$BUILD"/fuzz/fuzz_*; do
    [[ -f "$program" && -x "$program" ]] || continue
    targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi

rm -rf "$BUILD/seeds"
# The HEIF seeds go through libheif's x265 encoder, which keeps a few
# buffers for the life of the process; the seed writer is not under test.
ASAN_OPTIONS=detect_leaks=0 "$BUILD/fuzz/vl_fuzz_seeds" "$BUILD/seeds" "${targets[@]}" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$BUILD/logs"

run_target() {
  local name="$1"
  local corpus="$BUILD/corpus/$name" findings="$BUILD/findings/$name/"
  local inputs=("$corpus" "$BUILD/seeds/$name")
  if [[ "${VL_FUZZ_REGRESSIONS:-1}" != 0 && -d "$ROOT/fuzz/regressions/$name" ]]; then
    inputs+=("$ROOT/fuzz/regressions/$name")
  fi
  mkdir -p "$corpus" "$findings"
  # -timeout: one input taking longer is a stall; -rss_limit_mb: a memory bomb.
  local status=0
  "$BUILD/fuzz/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings" "${inputs[@]}" >"$BUILD/logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$BUILD/logs/$name.status"
}

rm -f "$BUILD"/logs/*.status
for name in "${targets[@]}"; do
  run_target "$name" &
  while (($(jobs -rp | wc -l) >= ${VL_FUZZ_JOBS:-1})); do wait -n || true; done
done
wait
failed=0
printf '%-20s %14s  %s\n' target executions result
for name in "${targets[@]}"; do
  log="$BUILD/logs/$name.log"
  if [[ "$(cat "$BUILD/logs/$name.status" 2>/dev/null)" == 0 ]]; then result="no finding"; else result="FINDING"; failed=1; fi
  runs=$( (grep -o 'stat::number_of_executed_units: [0-9]*' "$log" || true) | tail -1 | awk '{print $2}')
  if [[ "$result" == FINDING ]]; then
    artifact=$( (grep -o "Test unit written to .*" "$log" || true) | tail -1 | sed 's/Test unit written to //')
    result="FINDING ${artifact:-see $log}"
  fi
  printf '%-20s %14s  %s\n' "$name" "${runs:-?}" "$result"
done
exit "$failed"
