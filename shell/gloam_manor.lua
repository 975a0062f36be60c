-- The game's start module: the window, the shell's modules, the maker's logo, then the main menu
-- until the player leaves.
-- Without a window no key can reach the game; the program then says why and ends.
if not tqx.game_window("Gloam Manor", true) then return end
local data_folder = tqx.get_data_path("3QX Solutions", "Gloam Manor")
-- The first start in this folder, known before the shell saves the house there for the next.
-- Only asked whether the file is there, never opened: the player's folder may hold anything in
-- its place (a FIFO would hold an open for ever).
local first_start = false
local have_lfs, lfs_module = pcall(require, "lfs")
if have_lfs and string.sub(data_folder, 1, 1) == "/" then
  first_start = lfs_module.attributes(data_folder .. "house.json", "mode") == nil
end
-- The player's own levels and voice, before the first sound or word.
tqx.use_settings(data_folder)
require("start_shell")()
local _, fill = require("translation")._, require("translation").fill

local function skip_pressed()
  return kb:key_pressed(tqx.keys.KEY_ENTER) or kb:key_pressed(tqx.keys.KEY_ESCAPE) or
    kb:key_pressed(tqx.keys.KEY_SPACE)
end

-- Started again after a crash, the supervisor's sentence (which names the game) comes first and
-- the menu at once: the logo is for a start the player asked for.
local restarted = os.getenv("GLOAM_MANOR_RESTARTED")
if restarted and restarted ~= "" then
  local kind, game = string.match(restarted, "^(%a+) ?(.*)$")
  local sentences = {
    shell = _("Gloam Manor stopped because of an error and has started again."),
    left = _("You left the game {game}, and Gloam Manor has started again."),
    held = _("The game {game} stopped answering, and Gloam Manor has started again."),
    crashed = _("The game {game} crashed, and Gloam Manor has started again."),
  }
  -- Heard whole before the menu speaks; a service that never tells the end holds it 15 s at most.
  sr:speak_any_interrupt(fill(sentences[kind] or sentences.crashed, {game = game or ""}))
  local waited = tqx.timer(0.001)
  while sr:speaking() and waited.count < 15000 do tqx.rest(0.01) end
elseif tqx.settings.play_logo then
  kb = tqx.keyboard()
  local skipped = false
  if first_start then
    -- Said whole before the logo's sound starts, so that it covers none of it.
    sr:speak_any_interrupt(_("Press space to skip the logo."))
    local clock = tqx.timer(0.001)
    while sr:speaking() and clock.count < 5000 do
      if skip_pressed() then
        skipped = true
        break
      end
      tqx.rest(0.01)
    end
  end
  if not skipped then
    logo_timer = tqx.timer(1)
    logoSound = tqx.sound()
    -- The logo and the menu music are the music the player's music level sets.
    logoSound:load("sounds/3qx_logo.opus", "music")
    logoSound:play()
    logoCode = ""
    lastLogoEntry = "-"
    while logo_timer.count < 23 and logoCode ~= "3QX" do
      if skip_pressed() then
        logoSound:stop()
        break
      end
      tqx.rest(0.005)
    end
  end
  kb = nil
  logoSound = nil
end
-- The menus need the house: what is left of its download's deadline is waited for here.
finish_house()

-- Shared games the player added since the last start (a game's file in the data folder, or named
-- on the command line) join the menus now, and the player hears how each went.
local added_games = require("added_games")
added_games.tidy()
added_games.add_waiting(tqx.arg)

main_menu = tqx.create_menu({_("Single game play"), _("Linear play all games"), _("Survival mode"),
  _("Read instructions"), _("Credits"), _("Settings"), _("exit")}, {})
main_menu.select = select
main_menu.move = move
music = tqx.sound()
music:load("sounds/menu_music.opus", "music")
-- The music is a seamless loop: the menus are never silent however long the player stays.
music.loops = true

-- Escape in the main menu asks before the game ends, since it is also the key that goes back
-- everywhere else: Enter quits, Escape stays.
local function quit_asked()
  local keys = tqx.keys
  local keyboard = tqx.keyboard()
  sr:speak_any_interrupt(_("Quit Gloam Manor? Press Enter to quit, Escape to stay."))
  while true do
    if keyboard:key_pressed(keys.KEY_ENTER) or keyboard:key_pressed(keys.KEY_PAD_ENTER) then
      return true
    end
    if keyboard:key_pressed(keys.KEY_ESCAPE) then return false end
    tqx.rest(0.01)
  end
end

-- After Escape and "stay": the item the player was on.
local stayed_at = nil
while true do
  stop_music_fade()
  if not stayed_at then
    music.gain = 0
    music:play()
  end
  tqx.show_title("Gloam Manor")
  -- The intro in the language of now: the Settings menu may just have changed it.
  local intro, place = _("Select an option from the menu by pressing enter."), 1
  -- Staying: the menu comes back on the item the player left, without its intro, the music on.
  if stayed_at then intro, place = "", stayed_at end
  stayed_at = nil
  choice = main_menu:run_extended("", intro, place, true)
  if choice == 0 and not quit_asked() then
    stayed_at = main_menu.position
    choice = nil
  end
  if choice == 1 then
    game_menu()
  elseif choice == 2 then
    linear_play(false)
  elseif choice == 3 then
    linear_play(true)
  elseif choice == 4 then
    fade_music_under(music)
    display_file(require("translation").file("README"))
  elseif choice == 5 then
    fade_music_under(music)
    display_file(require("translation").file("credits.txt"))
  elseif choice == 6 then
    -- The music plays on: its new level is heard under the menu.
    tqx.settings_menu(select, move)
  end
  if choice == -1 or choice == 0 or choice == 7 then break end
end
stop_music_fade()
sr:speak_any_interrupt(_("Goodbye."))
tqx.fade(music)
-- The goodbye is heard whole, however slow the voice, up to a bound for a service that never
-- tells the end of a text.
local clock = tqx.timer(0.001)
while sr:speaking() and clock.count < 5000 do tqx.rest(0.01) end
