#!/usr/bin/env bash
# The test services themselves: display, recorded sink, speech record, fake xdg-open.
exec bash "$(dirname "$0")/../rig/selftest.sh"
