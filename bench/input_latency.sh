#!/usr/bin/env bash
# Prints the input and speech latency figures under the test services. Run after building:
#   bench/input_latency.sh [BUILD_DIR] [PRESSES] [TEXTS]    (default out 30 50)
# In the suite: 3 5
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
if [[ -z ${RIG_DIR:-} ]]; then
  exec bash tests/rig/with-services.sh bash "$0" "$out" "${@:2}"
fi
cd "$(mktemp -d)"
"$out/bench_key_latency" "${2:-30}"
"$out/bench_speech_latency" "${3:-50}"
