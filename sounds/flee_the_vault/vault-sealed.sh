#!/usr/bin/env bash
# Too late: a stone slab grinds down and slams shut, booming through the vault.
# check: duration=1.5..2.2 peak=-12..-1 loud=-18..-12 channels=1
source "$(dirname "${BASH_SOURCE[0]}")/../lib/soundlib.sh"
sl_begin "$@"

readonly D=1.9
sl_noise noise.wav $D brown 8443 0.6
sl_shape grind_raw.wav noise.wav "lt(t,0.6)*min(1,t/0.1)*(0.6+0.4*sin(2*PI*17*t))"
sl_sox grind_raw.wav grind.wav sinc 100-1500
sl_eval boom.wav $D "gte(t,0.6)*min(1,(t-0.6)/0.002)*min(1,($D-t)/0.2)*exp(-(t-0.6)/0.3)*0.6*(sin(2*PI*48*(t-0.6))+0.5*sin(2*PI*97*(t-0.6))*exp(-(t-0.6)/0.1))"
sl_level grind.wav grind_l.wav -30
sl_level boom.wav boom_l.wav -24
sl_mix mix.wav grind_l.wav@0 boom_l.wav@0
sl_sox mix.wav out.wav reverb 60 50 70 trim 0 $D fade t 0 $D 0.3
sl_finish out.wav -15
