#!/usr/bin/env bash
# Survived: the farm bell rings the dash to an end.
# check: duration=1.3..1.8 peak=-12..-1 loud=-19..-13 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

sl_bell clang.wav "$(sl_hz D5)" 1.2 0.35 1.5
sl_mix bell.wav clang.wav@0 clang.wav@0.3@-3
sl_sox bell.wav out.wav reverb 40 50 50 trim 0 1.5 fade t 0 1.5 0.25
sl_finish out.wav -16
