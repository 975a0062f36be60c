#!/usr/bin/env bash
# A step into the next lane: a quick rustle of dry leaves.
# check: duration=0.25..0.4 peak=-20..-1 loud=-21..-15 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=0.32
sl_noise noise.wav $D white 9203 0.5
# Crackles: a few quick bursts over a soft swish.
sl_shape leaves.wav noise.wav "min(1,($D-t)/0.04)*(0.3*min(1,t/0.03)*exp(-t/0.12)+gte(t,0.01)*exp(-(t-0.01)/0.01)+0.7*gte(t,0.06)*exp(-(t-0.06)/0.012)+0.8*gte(t,0.1)*exp(-(t-0.1)/0.01)+0.5*gte(t,0.17)*exp(-(t-0.17)/0.015))"
sl_sox leaves.wav out.wav sinc 1800-9000
sl_finish out.wav -18
