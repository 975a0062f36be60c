#!/usr/bin/env bash
# Makes the fuzzers' seed files: short sounds in every format the game reads, house documents,
# what a speech service sends and shared games' files.
#
#   fuzz/make_seeds.sh OUTDIR
#
# OUTDIR/audio gets Opus, Vorbis, MP3, FLAC and WAV files (8-, 16-, 24-, 32-bit and float PCM,
# mono and stereo); OUTDIR/house gets JSON documents, good and bad; OUTDIR/speech gets what a
# speech service sends a client that greets it, speaks twice, cancels, sets its rate and asks it;
# OUTDIR/archive gets shared games' files, plain and gzip-compressed tar, good and hostile. The
# sounds are kept a fraction of a second long: a small seed mutates and decodes fast.
set -euo pipefail

if (($# != 1)); then
  printf 'usage: %s OUTDIR\n' "$0" >&2
  exit 2
fi
out=$1
audio=$out/audio
house=$out/house
speech=$out/speech
archive=$out/archive
rm -rf "$audio" "$house" "$speech" "$archive"
mkdir -p "$audio" "$house" "$speech" "$archive"

ff() { ffmpeg -nostdin -loglevel error -y "$@"; }

# A rising tone, so that every block of a file differs.
sox -n -r 22050 -c 1 -b 16 "$audio/tone16.wav" synth 0.15 sine 300-900 gain -6
sox -n -r 11025 -c 1 -b 8 -e unsigned-integer "$audio/tone8.wav" synth 0.1 sine 440
sox -n -r 44100 -c 2 -b 24 "$audio/tone24.wav" synth 0.05 sine 440 sine 660
sox -n -r 48000 -c 1 -b 32 "$audio/tone32.wav" synth 0.05 sine 550
sox -n -r 16000 -c 2 -b 32 -e floating-point "$audio/float.wav" synth 0.08 sine 350 sine 700
sox -n -r 8000 -c 6 -b 16 "$audio/six_channels.wav" synth 0.05 sine 440
sox -n -r 22050 -c 1 -b 16 "$audio/silence.wav" trim 0 0.01

src=$audio/tone16.wav
ff -i "$src" -c:a flac "$audio/tone.flac"
ff -i "$audio/tone24.wav" -c:a flac "$audio/tone24.flac"
ff -i "$src" -c:a libvorbis -q:a 0 "$audio/tone.ogg"
ff -i "$src" -c:a libmp3lame -b:a 32k "$audio/tone.mp3"
ff -i "$src" -c:a libopus -b:a 16k "$audio/tone_ffmpeg.opus"
opusenc --quiet --bitrate 12 "$src" "$audio/tone.opus"
ff -i "$audio/float.wav" -c:a libopus -b:a 24k "$audio/stereo.opus"

# House documents: the built-in house's shape, its edge cases and a few broken ones.
printf '%s' '[{"name":"porch","sound":"sounds/walk_on_porch.opus","testing":1,"games":[{"name":"dunk_the_fruit","testing":false},{"name":"spooky_jumble","testing":true}]},{"name":"back yard","sound":"sounds/walk_in_backyard.opus","testing":0,"games":[{"name":"gourd_dash","testing":false}]}]' >"$house/house.json"
printf '%s' '[{"name":"celler","sound":"sounds/walk_into_celler.opus","testing":0,"games":[]}]' >"$house/one_room.json"
printf '%s' '[]' >"$house/empty.json"
printf '%s' '{"name":"porch"}' >"$house/object.json"
printf '%s' '[[1,2],{"a":null}]' >"$house/room_list.json"
printf '%s' '[{"name":"\u00e9\ud83c\udf83 \"q\" \\ \/ \b\f\n\r\t","testing":-1.5e300,"games":[{"name":null}]}]' >"$house/escapes.json"
printf '%s' '[{"name":"x","games":[{"name":"y"}]},' >"$house/cut.json"
printf '%s' '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]' >"$house/nested.json"
printf '%s' '  [ {"name" : "a" , "games" : [ ] } ]  /* trailing */' >"$house/spaces.json"
printf '%s' '42' >"$house/number.json"
# Faults found before: nesting deep enough to overflow a recursive decoder, and object keys that
# decode but cannot be written back.
printf '%*s' 10000 '' | tr ' ' '[' >"$house/deep.json"
printf '%s' '[{"name":"porch","games":[],[1]:2,true:3}]' >"$house/odd_keys.json"

# The speech service: speech-dispatcher's own answers and reports, in order, out of order, a
# refusal, and a report flood.
greet='208 OK CLIENT NAME SET\r\n218 OK NOTIFICATION SET\r\n202 OK PRIORITY SET\r\n'
queued() { printf '230 OK RECEIVING DATA\r\n225-%s\r\n225 OK MESSAGE QUEUED\r\n' "$1"; }
report() { printf '%s-%s\r\n%s-1\r\n%s %s\r\n' "$1" "$2" "$1" "$1" "$3"; }
{
  printf "$greet"; queued 21; report 701 21 BEGIN; report 702 21 END; queued 22
  report 701 22 BEGIN; printf '210 OK CANCELED\r\n'; report 703 22 CANCELED
  printf '203 OK RATE SET\r\n251-10\r\n251 OK GET RETURNED\r\n'
} >"$speech/in_order"
{ printf "$greet"; report 702 21 END; queued 21; queued 22; report 702 22 END; } >"$speech/ended_first"
{ printf "$greet"; printf '401 ERR MESSAGE EMPTY\r\n'; } >"$speech/refused"
{ printf "$greet"; for i in 1 2 3 4 5 6 7 8; do report 701 "$i" BEGIN; done; } >"$speech/reports"

# Shared games: a whole one, plain and compressed, and the shapes a hostile one takes.
game=$(mktemp -d)
mkdir "$game/sounds"
printf '{"id":"web","version":"1","needs":{"tqx":1}}' >"$game/manifest.json"
printf 'function run_game_web() return false end\n' >"$game/game.lua"
head -c 300 "$audio/tone16.wav" >"$game/sounds/web.opus"
ln -s /etc/passwd "$game/sounds/link.opus"
mkfifo "$game/sounds/pipe.opus"
tar --format=ustar -C "$game" -cf "$archive/game.tar" manifest.json game.lua sounds/web.opus
gzip -9n <"$archive/game.tar" >"$archive/game.tar.gz"
tar --format=ustar -C "$game" -cf "$archive/link.tar" manifest.json game.lua sounds/link.opus
tar --format=ustar -C "$game" -cf "$archive/pipe.tar" manifest.json game.lua sounds/pipe.opus
tar --format=pax -C "$game" -cf "$archive/pax.tar" manifest.json game.lua sounds
tar --format=ustar -C "$game" --transform 's,^game.lua,../game.lua,' -cf "$archive/climbs.tar" manifest.json game.lua
rm -rf "$game"
