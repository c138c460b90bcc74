#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, leak checks)
# and runs the four readers and the engine side by side for a bounded time each: 150 seconds by
# default. Needs the Debian packages clang and libclang-rt-14-dev.
#
#   bash fuzz/run.sh [seconds per target] [target...]  targets: driver project graph resp engine
#
# Seeds come from fuzz/corpus/<target>; new inputs collect in build-fuzz/corpus/<target> and
# anything that fails in build-fuzz/artifacts/<target>/. Exit status 0 when no target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-150}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(driver project graph resp engine)
BUILD=${QUORVEL_FUZZ_BUILD:-build-fuzz}

cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${JOBS:-8}"

# The readers need no window system, but the layer links Qt: keep it offscreen if it wakes.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

declare -A PIDS
for t in "${TARGETS[@]}"; do
  mkdir -p "$BUILD/corpus/$t" "$BUILD/artifacts/$t"
  # A project of eight drivers with measured responses alone runs to some 80 KB.
  MAXLEN=32768
  [ "$t" = engine ] && MAXLEN=163840
  "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$MAXLEN" -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t/" \
    "$BUILD/corpus/$t" "fuzz/corpus/$t" >"$BUILD/fuzz_$t.log" 2>&1 &
  PIDS[$t]=$!
done

status=0
for t in "${TARGETS[@]}"; do
  if wait "${PIDS[$t]}"; then
    echo "fuzz_$t: no failure in ${SECONDS_EACH} s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/fuzz_$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz_$t: FAILED, see $BUILD/fuzz_$t.log and $BUILD/artifacts/$t/"
    status=1
  fi
done
exit $status
