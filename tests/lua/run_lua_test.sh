#!/usr/bin/env bash
# Runs one script test: tqx-host in a scratch directory of its own, bounded by a time-out.
#   run_lua_test.sh HOST SCRIPT [ARGS...]
# The script finds tests/lua/testlib.lua through LUA_PATH, and TEST_SCRATCH names its folder.
set -euo pipefail
host=$1; script=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tqx-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
export TEST_SCRATCH=$scratch TEST_SRC_DIR=$here/../.. HOME=$scratch/home
mkdir -p "$HOME"
export LUA_PATH="$here/?.lua;;"
timeout --kill-after=5 "${LUA_TEST_TIMEOUT:-100}" "$host" "$script" "$@"
