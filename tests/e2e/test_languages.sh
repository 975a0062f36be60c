#!/usr/bin/env bash
# The game in the player's language: Spanish from the desktop's LANGUAGE (main menu, a room, a
# game's result in the reader, the instructions file of that language, the Settings menu), every
# text asked of the speech service in Spanish; the Language setting switched in Settings, heard at
# once and kept for the next start, which then speaks Spanish whatever the desktop says; back to
# "As the desktop", English again. A language with no catalog leaves the English texts.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

es_intro="Elige una opción del menú pulsando Intro."
en_intro="Select an option from the menu by pressing enter."
reader_help="Usa las flechas arriba y abajo para moverte, o espacio para leer todo el mensaje. Pulsa Intro para continuar."

# said_with KEY=VALUE TEXT: the message TEXT reached the speech service with that parameter.
said_with() {
  local got
  got=$(voice_of "$2") || fail "no record of [$2] on the speech service"
  [[ " $got " == *" $1 "* ]] || fail "[$2] was said with [$got], not $1"
  echo "ok: [$2] said with $1"
}

step() {
  forget_spoken; tap "$1"
  wait_spoken_line "$2"
}

game_folder
house_offline
mkdir -p "$(dirname "$(house_file)")"
cat >"$(house_file)" <<'EOF2'
[{"name":"sótano","sound":"","testing":0,"games":[{"name":"quick_win","testing":false}]}]
EOF2
# A game of the kit with a catalog of its own beside it, as an author makes one: its line from
# its catalog, the verdict and the reader's help from the program's.
cat >extras/quick_win <<'EOF2'
local kit = require("kit.minigame")
kit.catalog("quick_win")
function run_game_quick_win()
  kit.start()
  kit.announce({kit.fill(kit.ngettext("{n} point.", "{n} points.", 3), {n = 3})}, nil, false)
  return false
end
EOF2
xgettext --language=Lua --from-code=UTF-8 --keyword=kit.ngettext:1,2 -o quick_win.pot extras/quick_win
msginit --no-translator -l es_ES.UTF-8 -i quick_win.pot -o - 2>/dev/null |
  sed '/^msgstr\[0\]/s/.*/msgstr[0] "{n} punto."/; /^msgstr\[1\]/s/.*/msgstr[1] "{n} puntos."/' >quick_win.po
mkdir -p extras/locale/es/LC_MESSAGES
msgfmt --check -o extras/locale/es/LC_MESSAGES/quick_win.mo quick_win.po
printf 'Instrucciones en español.\nSegunda línea.\n' >README.es

echo "--- Spanish from the desktop"
LANGUAGE=es start_game
for ((i = 0; i < 150; i++)); do
  grep -Fxq "Un solo juego" "$RIG_SPOKEN" && break
  tap space
done
wait_spoken_line "$es_intro"
wait_spoken_line "Un solo juego"
said_with language=es "Un solo juego"
step Down "Jugar todos los juegos seguidos"
step Up "Un solo juego"

echo "--- a room (its name as the house sends it), a game and its result"
step Return "Elige una sala de la casa"
wait_spoken_line "sótano"
step Return "Elige un juego de esta sala..."
wait_spoken_line "quick win"
step Return "Elige una opción del menú"
wait_spoken_line "Jugar"
step Return "¡Has ganado! 3 puntos."
wait_spoken_line "$reader_help"
said_with language=es "$reader_help"
step Return "Elige una opción del menú"
step Escape "Elige un juego de esta sala..."
step Escape "Elige una sala de la casa"
step Escape "$es_intro"

echo "--- the instructions in Spanish, from README.es"
forget_spoken; tap Down Down Down
wait_spoken_line "Leer las instrucciones"
step Return "Instrucciones en español."
step Down "Segunda línea."
step Return "$es_intro"

echo "--- Settings: the Language item"
forget_spoken; tap Down Down Down Down Down
wait_spoken_line "Ajustes"
step Return "Ajustes. Las flechas izquierda y derecha cambian el ajuste resaltado; Escape vuelve atrás."
wait_spoken_line "Volumen de la música: 100 por ciento"
step End "Volver"
step Up "Restablecer los valores predeterminados"
step Up "Idioma: Como el escritorio"
step Right "Idioma: Español"
said_with language=es "Idioma: Español"
grep -q '"language": "es"' "$(settings_file)" || fail "settings.json keeps no language: $(cat "$(settings_file)")"
echo "ok: settings.json keeps the language"
step Escape "$es_intro"
quit_game
log_has "Error in downloading house info connection refused!"

echo "--- the next start speaks Spanish, whatever the desktop says"
LANGUAGE=C start_game
for ((i = 0; i < 150; i++)); do
  grep -Fxq "Un solo juego" "$RIG_SPOKEN" && break
  tap space
done
wait_spoken_line "$es_intro"
said_with language=es "Un solo juego"

echo "--- back to the desktop's language: English again, at once"
forget_spoken; tap Up Up
wait_spoken_line "Ajustes"
step Return "Volumen de la música: 100 por ciento"
step End "Volver"
step Up "Restablecer los valores predeterminados"
step Up "Idioma: Español"
step Left "Language: As the desktop"
step Right "Idioma: Español"
step Left "Language: As the desktop"
step Up "Check online for new games: on"
grep -q '"language"' "$(settings_file)" && fail "settings.json still keeps a language"
step Escape "$en_intro"
quit_game

echo "--- a language with a catalog but no voice: the default voice, and the player told once"
# A copy of the program with a French catalog of one text beside it.
mkdir -p prog/locale/fr/LC_MESSAGES
cp "$GLOAM_MANOR" prog/
printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Single game play"\nmsgstr "Partie simple"\n' >fr.po
msgfmt -o prog/locale/fr/LC_MESSAGES/gloam-manor.mo fr.po
no_voice="No voice speaks Français here: the default voice speaks instead."
GLOAM_MANOR=$SCRATCH/prog/gloam-manor LANGUAGE=fr start_game
for ((i = 0; i < 150; i++)); do
  grep -Fxq "Partie simple" "$RIG_SPOKEN" && break
  tap space
done
wait_spoken_line "Partie simple"
said_with language=en "Partie simple"
step Down "Linear play all games"
step Up "Partie simple"
assert_eq 1 "$(grep -Fc -- " $no_voice" "$RIG_SPEECH_PARAMS")" "the missing voice told once"
quit_game

echo "--- a language without a catalog: the English texts"
LANGUAGE=xx_YY start_game
to_main_menu
quit_game
log_lacks "ERR:"
echo "PASS"
