#!/usr/bin/env bash
# Time from starting gloam-manor to the main menu's first item being spoken when the game-info
# server accepts the connection and never answers (on loopback). Needs the test services:
#
#   tests/rig/with-services.sh bench/shell_start_silent_server.sh [BUILD_DIR] [RUNS]
# In the suite: 1
BENCH_HOUSE=silent exec bash "$(dirname "$0")/shell_start.sh" "${1:-}" "${2:-5}"
