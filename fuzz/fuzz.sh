#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and
# runs each for a given time.
#
#   fuzz/fuzz.sh [--time SECONDS] [--parallel] [--no-build | --build-only] [HARNESS...]
#
#   HARNESS      decoder (the audio decoder), sound (a 2D sound's load), house (the house
#                document's decode and checks); all three by default, one after the other
#   --time       seconds per harness (default 60)
#   --parallel   run the harnesses at the same time, one core each
#   --no-build   use the harnesses as they are built
#   --build-only configure and build, run nothing
#
# Environment: FUZZ_BUILD_DIR (default out-fuzz in the source tree), FUZZ_CC and FUZZ_CXX (default
# clang, clang++), FUZZ_JOBS (build jobs, default the cores up to 8).
#
# Each harness keeps its corpus in BUILD/corpus/HARNESS (seeded from the files the build makes),
# so runs build on each other. A crash, a hang (10 s per input), a sanitizer report or more than
# 2 GB of memory ends that harness's run with status 1; the input that did it is saved in
# BUILD/artifacts/HARNESS/ and the line to replay it is printed. The last lines of each run give
# its figures (stat::number_of_executed_units is the number of inputs tried).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$src/out-fuzz}
seconds=60
do_build=1
do_run=1
parallel=0
harnesses=()

usage() {
  sed -n '5,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while (($#)); do
  case $1 in
    --time) (($# >= 2)) || usage; seconds=$2; shift 2 ;;
    --parallel) parallel=1; shift ;;
    --no-build) do_build=0; shift ;;
    --build-only) do_run=0; shift ;;
    decoder | sound | house) harnesses+=("$1"); shift ;;
    *) usage ;;
  esac
done
((${#harnesses[@]})) || harnesses=(decoder sound house)
[[ $seconds =~ ^[0-9]+$ ]] || usage

if ((do_build)); then
  jobs=${FUZZ_JOBS:-$(nproc)}
  ((jobs <= 8)) || jobs=8
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOAM_FUZZERS=ON \
    -DCMAKE_C_COMPILER="${FUZZ_CC:-clang}" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
  cmake --build "$build" --target fuzzers -j "$jobs"
fi
((do_run)) || exit 0

# Reports end the run at once; leaks found by LeakSanitizer after an input count as findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gloam-fuzz.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

# Runs one harness; its report is printed in one piece when it ends.
run_one() {
  local h=$1 program=$build/fuzz/fuzz_$1 seeds extra corpus artifacts log
  case $h in
    # The house harness's own messages name what went wrong; the audio code's are noise.
    house)
      seeds=$build/fuzz/seeds/house
      extra=(-dict="$src/fuzz/json.dict" -max_len=16384 -close_fd_mask=1)
      ;;
    *)
      seeds=$build/fuzz/seeds/audio
      extra=(-max_len=20000 -close_fd_mask=3)
      ;;
  esac
  corpus=$build/corpus/$h
  artifacts=$build/artifacts/$h
  mkdir -p "$corpus" "$artifacts"
  log=$build/fuzz-$h.log
  : >"$log"
  touch "$scratch/start-$h"
  printf 'fuzz: %s for %s s (log %s)\n' "$h" "$seconds" "$log"
  if TMPDIR=$scratch "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${extra[@]}" \
    "$corpus" "$seeds" >>"$log" 2>&1; then
    {
      printf 'fuzz: %s passed\n' "$h"
      grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|fuzz_)' "$log" || true
    }
    return 0
  fi
  {
    printf 'fuzz: %s FAILED; the end of its log:\n' "$h"
    tail -n 60 "$log"
    find "$artifacts" -type f -newer "$scratch/start-$h" -printf '%p\n' | while read -r a; do
      printf 'fuzz: replay with: %s %s\n' "$program" "$a"
    done
  }
  return 1
}

for h in "${harnesses[@]}"; do
  if [[ ! -x $build/fuzz/fuzz_$h ]]; then
    printf 'fuzz: %s is not built (run without --no-build)\n' "$build/fuzz/fuzz_$h" >&2
    exit 2
  fi
done

status=0
if ((parallel)); then
  pids=()
  for h in "${harnesses[@]}"; do
    run_one "$h" >"$scratch/report-$h" &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[i]}" || status=1
    cat "$scratch/report-${harnesses[i]}"
  done
else
  for h in "${harnesses[@]}"; do
    run_one "$h" || status=1
  done
fi
exit "$status"
