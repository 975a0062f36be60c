#!/usr/bin/env bash
# Prints the input and speech latency figures under the test services. Run after building:
#   bench/input_latency.sh [BUILD_DIR]    (default out)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out}
exec bash tests/rig/with-services.sh bash -c "
  cd \"\$(mktemp -d)\"
  \"$PWD/$out/bench_key_latency\" 30
  \"$PWD/$out/bench_speech_latency\" 50"
