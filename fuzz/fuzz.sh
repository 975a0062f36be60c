#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and
# runs each for a given time.
#
#   fuzz/fuzz.sh [--time SECONDS | --smoke] [--parallel] [--no-build | --build-only] [HARNESS...]
#
#   HARNESS      decoder (the audio decoder), sound (a 2D sound's load), house (the house
#                document's decode and checks), speech (the speech service's replies, through
#                a socket to the client), archive (a shared game's file unpacked); all five by
#                default, one after the other
#   --time       seconds per harness (default 60)
#   --smoke      the test suite's short run: every seed, then FUZZ_SMOKE_RUNS inputs (default
#                2000) from a fixed random seed, in a corpus of its own, so each run does the
#                same work; the long runs are the timed ones
#   --parallel   run the harnesses at the same time, one core each
#   --no-build   use the harnesses as they are built
#   --build-only configure and build, run nothing
#
# Environment: FUZZ_BUILD_DIR (default out-fuzz in the source tree), FUZZ_CC and FUZZ_CXX (default
# clang, clang++), FUZZ_JOBS (build jobs, default the cores up to 8).
#
# Each timed run keeps its corpus in BUILD/corpus/HARNESS (seeded from the files the build makes),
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
smoke=0
harnesses=()

usage() {
  sed -n '5,18p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while (($#)); do
  case $1 in
    --time) (($# >= 2)) || usage; seconds=$2; shift 2 ;;
    --smoke) smoke=1; shift ;;
    --parallel) parallel=1; shift ;;
    --no-build) do_build=0; shift ;;
    --build-only) do_run=0; shift ;;
    decoder | sound | house | speech | archive) harnesses+=("$1"); shift ;;
    *) usage ;;
  esac
done
((${#harnesses[@]})) || harnesses=(decoder sound house speech archive)
[[ $seconds =~ ^[0-9]+$ ]] || usage
runs=${FUZZ_SMOKE_RUNS:-2000}
[[ $runs =~ ^[0-9]+$ ]] || usage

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
# The leak suppressions name functions, which takes a symbolizer (Debian's llvm-14 has it under a
# versioned name only).
if [[ -z ${ASAN_SYMBOLIZER_PATH:-} ]] && ! command -v llvm-symbolizer >/dev/null; then
  for s in /usr/bin/llvm-symbolizer-14 /usr/lib/llvm-*/bin/llvm-symbolizer; do
    [[ -x $s ]] && { export ASAN_SYMBOLIZER_PATH=$s; break; }
  done
fi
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
    speech)
      seeds=$build/fuzz/seeds/speech
      extra=(-dict="$src/fuzz/ssip.dict" -max_len=8192)
      ;;
    archive)
      seeds=$build/fuzz/seeds/archive
      extra=(-max_len=65536)
      ;;
    *)
      seeds=$build/fuzz/seeds/audio
      extra=(-max_len=20000 -close_fd_mask=3)
      ;;
  esac
  corpus=$build/corpus/$h
  artifacts=$build/artifacts/$h
  log=$build/fuzz-$h.log
  if ((smoke)); then
    corpus=$scratch/corpus-$h
    log=$scratch/fuzz-$h.log
    extra+=(-runs="$runs" -seed=1)
    printf 'fuzz: %s, its seeds and %s inputs (log %s)\n' "$h" "$runs" "$log"
  else
    extra+=(-max_total_time="$seconds")
    printf 'fuzz: %s for %s s (log %s)\n' "$h" "$seconds" "$log"
  fi
  mkdir -p "$corpus" "$artifacts"
  : >"$log"
  touch "$scratch/start-$h"
  if TMPDIR=$scratch "$program" -timeout=10 -rss_limit_mb=2048 \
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
