#!/usr/bin/env bash
# The built sounds: every file the game loads is there and within its recipe's bounds, rebuilds
# are byte-identical, and the checker itself rejects files that are wrong.
set -uo pipefail

src=${SRC_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
check="$src/sounds/check_sounds.sh"
if [[ -z ${GAME_DIR:-} ]]; then
  echo "GAME_DIR is not set" >&2
  exit 2
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/test-sounds.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
failed=0
pass() { echo "ok - $1"; }
fail() { echo "not ok - $1"; failed=1; }

# The names the shell and the built-in house load; a misspelt file is silently not played.
for name in 3qx_logo menu_music menu_move menu_select \
  walk_on_porch walk_in_backyard walk_into_celler walk_into_living_room; do
  if [[ -f "$GAME_DIR/sounds/$name.opus" ]]; then pass "sounds/$name.opus is built"; else fail "sounds/$name.opus is built"; fi
done

if timeout 120 bash "$check" "$GAME_DIR/sounds"; then pass "built sounds within their bounds"; else fail "built sounds within their bounds"; fi

# The game folder, or one game's sounds folder, given in place of the sounds folder: said plainly
# (status 2, what to give instead), not a table of every sound missing.
while IFS='|' read -r given says; do
  out=$(timeout 60 bash "$check" "$given" 2>&1)
  st=$?
  if [[ $st == 2 && $out == *"$says"* && $out != *missing* ]]; then
    pass "check_sounds.sh $given says: $says"
  else
    fail "check_sounds.sh $given says: $says (status $st: $out)"
  fi
done <<EOF
$GAME_DIR|$GAME_DIR is a game folder, not a sounds folder: give its sounds folder, check_sounds.sh $GAME_DIR/sounds
$GAME_DIR/sounds/minigame_template|holds the sounds of one game (minigame_template), not the whole sounds folder: give the folder above it, check_sounds.sh $GAME_DIR/sounds,
EOF

# The worked recipe of docs/sounds.md, as written there, makes a sound within its own bounds.
mkdir -p "$scratch/doc/my_game" "$scratch/doc/lib" "$scratch/docbuilt/my_game"
cp "$src/sounds/lib/soundlib.sh" "$scratch/doc/lib/"
awk '/^```bash/ {inside = 1; next} inside && /^```/ {exit} inside {print}' "$src/docs/sounds.md" \
  >"$scratch/doc/my_game/bell.sh"
if grep -q '^# check:' "$scratch/doc/my_game/bell.sh" &&
  timeout 60 bash "$scratch/doc/my_game/bell.sh" "$scratch/docbuilt/my_game/bell.opus" &&
  timeout 60 bash "$check" "$scratch/docbuilt" "$scratch/doc"; then
  pass "the recipe of docs/sounds.md builds within its bounds"
else
  fail "the recipe of docs/sounds.md builds within its bounds"
fi

# Seeded noise and bit-exact encoding: the same recipe twice gives the same bytes.
recipe="$src/sounds/recipes/walk_on_porch.sh"
if timeout 60 bash "$recipe" "$scratch/a.opus" && timeout 60 bash "$recipe" "$scratch/b.opus" &&
  cmp -s "$scratch/a.opus" "$scratch/b.opus"; then
  pass "a rebuild gives identical bytes"
else
  fail "a rebuild gives identical bytes"
fi

# The checker against a one-recipe fixture: each case makes (or omits) the output file in its
# own way and names the complaint expected, or "" when the file should pass.
mkdir -p "$scratch/src/recipes"
printf '#!/usr/bin/env bash\n# check: duration=0.2..0.4 peak=-12..-3.8 loud=-30..-10 channels=1\n' >"$scratch/src/recipes/beep.sh"
mkdir -p "$scratch/src/tunes"
printf '#!/usr/bin/env bash\n# check: duration=1..3 loop=yes\n' >"$scratch/src/tunes/hum.sh"

# make OUT SECONDS CHANNELS EXPR [FORMAT]: a file from an expression of t.
make() {
  local layout=mono
  [[ $3 == 2 ]] && layout=stereo
  timeout 30 ffmpeg -nostdin -v error -y -f lavfi -i "aevalsrc=exprs='$4':s=48000:d=$2:c=$layout" \
    -c:a "${6:-libopus}" -f "${5:-opus}" "$1"
}
hum_ok() { make "$1/tunes/hum.opus" 2 1 '0.3*sin(2*PI*220*t)'; }
cases=(
  "in bounds|make \$d/beep.opus 0.3 1 '0.5*sin(2*PI*440*t)'; hum_ok \$d|"
  "too long|make \$d/beep.opus 1 1 '0.5*sin(2*PI*440*t)'; hum_ok \$d|duration"
  "too loud for the speakers|make \$d/beep.opus 0.3 1 'sin(2*PI*440*t)'; hum_ok \$d|heard peak"
  "too quiet|make \$d/beep.opus 0.3 1 '0.003*sin(2*PI*440*t)'; hum_ok \$d|heard loudness"
  "stereo where mono is stated|make \$d/beep.opus 0.3 2 '0.2*sin(2*PI*440*t)'; hum_ok \$d|channels"
  "WAV under an .opus name|make \$d/beep.opus 0.3 1 '0.5*sin(2*PI*440*t)' wav pcm_s16le; hum_ok \$d|not Ogg Opus"
  "missing|hum_ok \$d|missing"
  "loop that fades out|make \$d/beep.opus 0.3 1 '0.5*sin(2*PI*440*t)'; make \$d/tunes/hum.opus 2 1 '0.3*sin(2*PI*220*t)*max(0,1-t/1.2)'|fades out"
  "loop that jumps|make \$d/beep.opus 0.3 1 '0.5*sin(2*PI*440*t)'; make \$d/tunes/hum.opus 2 1 '0.3*(gt(t,1.99)-0.5)'|jumps"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what build expect <<<"$c"
  d="$scratch/out_${what// /_}"
  mkdir -p "$d/tunes"
  eval "$build"
  out=$(timeout 60 bash "$check" "$d" "$scratch/src" 2>&1)
  rc=$?
  if [[ -z $expect && $rc == 0 ]] || [[ -n $expect && $rc == 1 && $out == *FAIL*"$expect"* ]]; then
    pass "checker: $what"
  else
    fail "checker: $what (status $rc)"
    echo "$out" | sed 's/^/#   /'
  fi
done

exit $failed
