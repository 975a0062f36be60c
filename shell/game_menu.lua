-- After the main menu: installed minigames, running one, the room and game menus, and the two
-- modes that play every installed game in turn.

-- A minigame runs among the shell's globals and may change or clear any of them (music = nil),
-- the contents of the libraries and of tqx, and their metatables. The world as it was is put
-- back after every game (guest_world.lua): the shell's menus go on, and the next game finds
-- everything as designed.
local globals = _G
local pairs, ipairs, type, tostring, unpack = pairs, ipairs, type, tostring, unpack
local guest = require("guest_world")
local guarded_call, collect = tqx.guarded_call, collectgarbage

-- Minigames, and the modules they load, are read as source text only: a compiled chunk, which a
-- damaged file can turn into a crash of the whole program, is refused like one that does not
-- parse.
do
  local searchpath, path_of = package.searchpath, package
  package.loaders[2] = function(id)
    local path, missing = searchpath(id, path_of.path)
    if not path then return missing end
    local chunk, problem = loadfile(path, "t")
    if not chunk then
      error("error loading module '" .. id .. "' from file '" .. path .. "':\n\t" ..
        tostring(problem), 0)
    end
    return chunk
  end
end

-- House data may come from a server or an old file; every read below tolerates odd values.
local function rooms()
  if type(house) == "table" then return house end
  return {}
end

-- A room or game name as menu and speech text: numbers read as numbers, anything else as none.
local function text_of(value)
  if type(value) == "string" then return value end
  if type(value) == "number" then return tostring(value) end
  return ""
end

-- The room's games that have a name, as {name, testing} records.
local function room_games(room)
  local list = {}
  if type(room.games) == "table" then
    for _, game in ipairs(room.games) do
      if type(game) == "table" and type(game.name) == "string" then list[#list + 1] = game end
    end
  end
  return list
end

-- How many of the room's games are testing games; counted from the games themselves when the
-- house does not say.
local function testing_count(room)
  if type(room.testing) == "number" then return room.testing end
  local count = 0
  for _, game in ipairs(room_games(room)) do
    if game.testing == true then count = count + 1 end
  end
  return count
end

-- Walk-in sounds are files of the game's own folders: a relative path that does not climb out.
local function walk_in_path(room)
  local path = room.sound
  if type(path) ~= "string" or path == "" or path:sub(1, 1) == "/" then return nil end
  for part in string.gmatch(path, "[^/]+") do
    if part == ".." then return nil end
  end
  return path
end

local function play_walk_in(room)
  local path = walk_in_path(room)
  if path then tqx.play_sound_wait(path) end
end

local function contains(list, value)
  for _, entry in ipairs(list) do
    if entry == value then return true end
  end
  return false
end

local tr = require("translation")
local _, ngettext, fill = tr._, tr.ngettext, tr.fill
local minigame_file = require("minigame_file")
local underscored = minigame_file.id
local added_games = require("added_games")

local keys = tqx.keys

-- The menu music fades under the next screen's first words rather than before them, so that
-- the player hears the answer to Enter at once: every rest the next screen takes steps the fade
-- (from 0 dB to -50 dB over 2.5 seconds, as tqx.fade), which ends with the music stopped.
local music_fade = nil
local fade_seconds, fade_floor = 2.5, -50
local plain_rest = tqx.rest

local function step_music_fade()
  local fade = music_fade
  if not fade then return end
  local t = fade.clock.count / 1000
  if t >= fade_seconds then
    music_fade = nil
    fade.sound:stop()
  else
    fade.sound.gain = fade_floor * t / fade_seconds
  end
end

tqx.rest = function(...)
  step_music_fade()
  return plain_rest(...)
end

-- fade_music_under(sound): starts the fade of sound (the menu music) and returns at once.
function fade_music_under(sound)
  if type(sound) ~= "userdata" then return end
  sound.gain = 0
  music_fade = {sound = sound, clock = tqx.timer(0.001)}
end

-- stop_music_fade(): forgets a fade still under way, before the music is started again.
function stop_music_fade()
  music_fade = nil
end

-- finish_music_fade(): ends a fade still under way with the music stopped, as a game's play
-- begins: nothing of the menus may sound under the round.
function finish_music_fade()
  local fade = music_fade
  music_fade = nil
  if fade then fade.sound:stop() end
end

local function with_cues(menu)
  menu.select = select
  menu.move = move
  return menu
end

-- A house game the player could be offered but whose file is missing is named in the log, once
-- a run: most often the house names it by its id ("cobweb_sweep") where the file bears its
-- name ("cobweb sweep").
local missing_told = {}

local function tell_missing(game_name, files)
  if missing_told[game_name] then return end
  missing_told[game_name] = true
  local line = "The house lists the game " .. game_name .. ", but extras/ has no file " ..
    game_name
  for _, file in ipairs(files) do
    if file ~= game_name and underscored(file) == underscored(game_name) then
      line = line .. " (its file is " .. file .. ": the house must name the game by its file)"
      break
    end
  end
  tqx.log(line .. "\n")
end

function list_available_games()
  games = {}
  if #rooms() >= 1 then
    files = tqx.get_dir_children("extras", 1)
    for _, room in ipairs(rooms()) do
      for _, game in ipairs(room_games(room)) do
        if game.testing ~= true or testing_mode == true then
          if contains(files, game.name) then
            games[#games + 1] = game.name
          else
            tell_missing(game.name, files)
          end
        end
      end
    end
  end
  return games
end

-- The longest any wait below gives speech: a service that never says a text has been said must
-- not hold the game. Far longer than any of these texts takes, even at a slow rate.
local function speech_bound(text)
  return 10 + #text / 2
end

-- Says a text that must be heard whole before the next screen speaks (cutting off what is
-- being said when interrupt is true), and waits until it has been said; Enter, Escape or Space
-- go on at once.
local function say_and_wait(text, interrupt)
  if interrupt then sr:speak_any_interrupt(text) else sr:speak_any(text) end
  local keyboard = tqx.keyboard()
  local clock = tqx.timer(0.001)
  local limit = speech_bound(text) * 1000
  while sr:speaking() and clock.count < limit do
    if keyboard:key_pressed(keys.KEY_ENTER) or keyboard:key_pressed(keys.KEY_ESCAPE) or
      keyboard:key_pressed(keys.KEY_SPACE) then
      return
    end
    tqx.rest(0.01)
  end
end

local function spoken_name(game_name)
  return (string.gsub(text_of(game_name), "_", " "))
end

-- Raised through a running game when the player ends a run of linear play or survival.
local run_ended = {}

-- Loads and runs a game with its errors caught. Returns "ok" and the game's results, "ended"
-- when the player ended the run, "left" when the player left the game by holding Escape, or
-- "error" after a fault, which is logged like an uncaught error. A game that goes a few seconds
-- without a rest, or keeps too much memory, is stopped with an error (tqx.guarded_call), so the
-- player is never locked in. A game that calls os.exit has ended: only the game.
local function run_caught(game_name)
  local id = underscored(game_name)
  local world = guest.snapshot()
  -- Named in the sentence heard if the game crashes the program, which then starts again.
  tqx.playing(spoken_name(game_name))
  local results = {guarded_call(minigame_file.traced(function()
    minigame_file.starting(id)
    minigame_file.find_listed_file(game_name, id, {"./extras"})
    require(id)
    local entry = globals["run_game_" .. id]
    if type(entry) ~= "function" then
      error("the minigame " .. id .. " defines no function run_game_" .. id, 0)
    end
    return entry()
  end))}
  -- The traceback traced() kept is the shell's, not part of the game's world.
  local traceback = minigame_file.traceback
  guest.restore(world)
  world = nil
  minigame_file.traceback = traceback
  -- What the game made is released now, its finalizers watched like the game itself (and named
  -- after it, should one hold the program).
  guarded_call(function()
    collect()
    collect()
  end)
  tqx.playing("")
  if results[1] then return "ok", unpack(results, 2, table.maxn(results)) end
  local err, kind = results[2], results[3]
  if err == run_ended then return "ended" end
  if kind == "left" then return "left" end
  if kind == "exit" then
    tqx.log(tostring(err) .. "\n")
    return "ok"
  end
  -- With the traceback from the game's own line down, and words for a value that is not text.
  tqx.log("ERR: " .. minigame_file.error_text(err) .. "\n")
  return "error"
end

local function tell_failure(game_name)
  say_and_wait(fill(_("The game {game} stopped because of an error."),
    {game = spoken_name(game_name)}), true)
end

local function tell_left()
  say_and_wait(_("You left the game."), true)
end

function run_game(game_name)
  tqx.show_title(spoken_name(game_name))
  local results = {run_caught(game_name)}
  if results[1] == "error" then tell_failure(game_name) end
  if results[1] == "left" then tell_left() end
  if results[1] ~= "ok" then return end
  return unpack(results, 2, table.maxn(results))
end

-- The key that ends a run of linear play or survival from anywhere in it.
local end_key = keys.KEY_END

-- A run of linear play or survival: a keyboard for the shell's own waits, a clock, until when
-- its speech may still be waited for, and the tally of results.
local function new_run()
  return {watch = tqx.keyboard(), clock = tqx.timer(0.001), speech_limit = 0, played = 0,
    won = 0, lost = 0, unfinished = 0, failed = 0}
end

local function run_now(run)
  return run.clock.count / 1000
end

local function end_pressed(run)
  return run.watch:key_pressed(end_key)
end

-- Speech in a run, to be waited for by run_wait.
local function run_say(run, text, interrupt)
  if text == "" then return end
  if interrupt then
    sr:speak_any_interrupt(text)
    run.speech_limit = run_now(run) + speech_bound(text)
  else
    sr:speak_any(text)
    run.speech_limit = math.max(run.speech_limit, run_now(run)) + speech_bound(text)
  end
end

-- Waits until the sound has played and the speech been said, so that the next game's first
-- words do not cut them off. False when the player ends the run meanwhile.
local function run_wait(run, sound)
  while (sound and sound.playing) or (sr:speaking() and run_now(run) < run.speech_limit) do
    if end_pressed(run) then
      if sound then sound:stop() end
      return false
    end
    tqx.rest(0.01)
  end
  return not end_pressed(run)
end

-- The room's name and walk-in sound; false when the player ends the run meanwhile. A room
-- without a sound still waits for its name to be said.
local function walk_into(run, room)
  local cut = run.after_reader or run.left
  run.after_reader, run.left = false, false
  -- What the run says before (the mode's first words) is heard whole before the room's sound
  -- plays, unless the player cut it short.
  if not cut and not run_wait(run, nil) then return false end
  run_say(run, text_of(room.name), cut)
  local path = walk_in_path(room)
  local sound
  if path then
    sound = tqx.sound()
    if sound:load(path) and sound:play() then
      -- Playing starts a moment after the call returns.
      tqx.rest(0.02)
    else
      sound = nil
    end
  end
  return run_wait(run, sound)
end

-- An End among the keys of the game's keyboard (the shared kb, which the games and the message
-- reader read). Asking it drains nothing the game would not drain itself at its next look.
local function end_pressed_in_game()
  if type(kb) ~= "userdata" then return false end
  local ok, pressed = pcall(function() return kb:key_pressed(end_key) end)
  return ok and pressed == true
end

-- One game of a run. While it runs, every rest it takes also looks for End, which unwinds the
-- game. A game that ended in a result reader the player closed leaves its help text talking:
-- what the run says next may cut that off, but not a game's own last words.
-- Returns the game's first result and whether the run goes on.
local function run_one(run, game_name)
  local rest, reader = tqx.rest, show_message
  tqx.rest = function(...)
    if end_pressed_in_game() then error(run_ended, 0) end
    return rest(...)
  end
  show_message = function(lines, copy, _, settle)
    reader(lines, copy, true, settle)
    run.after_reader = true
  end
  run.after_reader = false
  -- A fresh shared keyboard: an old one would hold every key since it was made, and the look
  -- for End would drain them all at the game's first rest.
  kb = tqx.keyboard()
  local outcome, first = run_caught(game_name)
  tqx.rest, show_message = rest, reader
  -- A keyboard of the shell's own would have gathered every key of the game by now.
  run.watch = tqx.keyboard()
  if outcome == "error" then tell_failure(game_name) end
  if outcome == "left" then tell_left() end
  -- A game answers Escape by returning nothing: the player left it, and whatever it was saying
  -- (its instructions, say) is cut by what the run says next, as the menus cut it in single play.
  run.left = outcome == "ok" and first == nil
  run.played = run.played + 1
  if outcome == "ok" and first == true then
    run.lost = run.lost + 1
  elseif outcome == "ok" and first == false then
    run.won = run.won + 1
  elseif outcome == "error" then
    run.failed = run.failed + 1
  else
    run.unfinished = run.unfinished + 1
  end
  if outcome == "ok" then return first, not end_pressed_in_game() end
  return nil, outcome ~= "ended"
end

-- What the player hears when a run is over: why it ended, and how it went. Each count is its own
-- translatable phrase (a language's plural forms), the whole a sentence with named places.
local function run_summary(run, mode, why)
  local counts = {
    played = fill(ngettext("{n} game played", "{n} games played", run.played), {n = run.played}),
    won = fill(ngettext("{n} won", "{n} won", run.won), {n = run.won}),
    lost = fill(ngettext("{n} lost", "{n} lost", run.lost), {n = run.lost}),
    unfinished = fill(ngettext("{n} left unfinished", "{n} left unfinished", run.unfinished),
      {n = run.unfinished}),
    failed = fill(ngettext("{n} stopped by an error", "{n} stopped by an error", run.failed),
      {n = run.failed}),
    mode = mode, why = why}
  local text
  if run.unfinished > 0 and run.failed > 0 then
    text = _("{mode} is over: {why} {played}, {won}, {lost}, {unfinished}, {failed}.")
  elseif run.unfinished > 0 then
    text = _("{mode} is over: {why} {played}, {won}, {lost}, {unfinished}.")
  elseif run.failed > 0 then
    text = _("{mode} is over: {why} {played}, {won}, {lost}, {failed}.")
  else
    text = _("{mode} is over: {why} {played}, {won}, {lost}.")
  end
  return fill(text, counts)
end

function linear_play(survival)
  fade_music_under(music)
  games = list_available_games()
  if #rooms() == 0 then
    if type(kb) ~= "userdata" then kb = tqx.keyboard() end
    show_message({_("You don't have any games installed. Please redownload gloam manor or contact 3QX for assistance.")})
    return
  end
  local installed = games
  local run = new_run()
  local mode = survival == true and _("Survival mode") or _("Linear play")
  run_say(run, survival == true and _("Survival mode. Press End at any time to end the run.") or
    _("Linear play. Press End at any time to end the run."), true)
  local why = survival == true and _("you survived every game.") or _("you played every game.")
  local ended_by_player = _("you ended the run.")
  local going, stopped = true, false
  for _, room in ipairs(rooms()) do
    if not walk_into(run, room) then
      why, stopped = ended_by_player, true
      break
    end
    hgames = {}
    for _, game in ipairs(room_games(room)) do hgames[#hgames + 1] = game.name end
    -- Each name goes to a random place among those before it: every order is equally likely.
    shuffled = {}
    for _, game_name in ipairs(hgames) do
      table.insert(shuffled, math.random(1, #shuffled + 1), game_name)
    end
    hgames = {}
    for _, game_name in ipairs(shuffled) do
      if contains(installed, game_name) then hgames[#hgames + 1] = game_name end
    end
    for _, game_name in ipairs(hgames) do
      local goes_on
      result, goes_on = run_one(run, game_name)
      if survival == true and result == true then
        why = fill(tr._("{game} ended the run."), {game = spoken_name(game_name)})
        going = false
      elseif not goes_on then
        why, stopped = ended_by_player, true
        going = false
      end
      if not going then break end
    end
    if not going then break end
  end
  say_and_wait(run_summary(run, mode, why), stopped or run.after_reader or run.left)
end

-- Learns a game's sounds (learn true) or plays it, under the menus' music, which then starts again.
local function learn_or_play(learn, sounds_folder, game_id)
  if learn then
    tqx.fade(music)
    tqx.learn_sounds(sounds_folder)
  else
    fade_music_under(music)
    run_game(game_id)
  end
  stop_music_fade()
  music.gain = 0
  music:play()
end

-- One game's menu: play it or learn its sounds until the player goes back.
local function one_game_menu(game_name)
  menu2 = with_cues(tqx.create_menu({_("Play"), _("learn sounds"), _("back")}, {}))
  while true do
    tqx.show_title(spoken_name(game_name))
    choice4 = menu2:run_extended("", _("Select an option from the menu"), 1, true)
    if choice4 == -1 or choice4 == 0 or choice4 == 3 then return end
    learn_or_play(choice4 == 2, "sounds/" .. underscored(game_name), game_name)
  end
end

-- The store page in the browser; when there is none, the player hears where the page is, with the
-- address on the clipboard when there is a window to hold it.
local function open_store_page()
  if tqx.open_url(buy_url) then return end
  local text = fill(_("The store page could not be opened. Its address is {url} ."), {url = buy_url})
  if tqx.copy_to_clipboard(buy_url) then
    text = fill(_("The store page could not be opened. Its address is {url} . The address is on the clipboard."), {url = buy_url})
  end
  if type(kb) ~= "userdata" then kb = tqx.keyboard() end
  show_message({text})
end

-- The game list of one room, with the download item when the player lacks some of its games.
local function room_menu(room)
  play_walk_in(room)
  list_games = list_available_games()
  local all = room_games(room)
  games = {}
  for _, game in ipairs(all) do
    if contains(list_games, game.name) then games[#games + 1] = game.name end
  end
  none = false
  if #games == 0 then
    games[#games + 1] = _("You have no games from this room. You can download them by pressing enter here!")
    none = true
  elseif #games < #all - testing_count(room) then
    games[#games + 1] = _("There are some games from this room you don't have. You can download them by pressing enter here!")
    none = true
  end
  games[#games + 1] = _("Back to room selection")
  -- Kept apart from the globals, which a minigame may change while it runs.
  local items, download = games, none
  -- A game's id is spoken as words: some voices read an underscore out.
  local spoken_items = {}
  for i, item in ipairs(items) do
    spoken_items[i] = (i < #items - (download and 1 or 0)) and spoken_name(item) or item
  end
  games_menu = with_cues(tqx.create_menu(spoken_items, {}))
  while true do
    tqx.show_title(text_of(room.name))
    choice3 = games_menu:run_extended("", _("Select a game from this room..."), 1, true)
    if download and choice3 == #items - 1 then
      open_store_page()
    elseif choice3 == 0 or choice3 == -1 or choice3 == #items then
      return
    elseif type(items[choice3]) == "string" then
      one_game_menu(items[choice3])
    end
  end
end

-- The options of a game the player added: its description first, then play, its sounds, and
-- removing it. Returns true when the game was removed.
local function added_game_menu(game)
  local options = with_cues(tqx.create_menu({_("Play"), _("learn sounds"), _("remove this game"), _("back")},
    {}))
  local about = game.author ~= "" and
    fill(_("{game}, version {version}, by {author}."), {game = game.name, version = game.version,
      author = game.author}) or
    fill(_("{game}, version {version}."), {game = game.name, version = game.version})
  if game.description ~= "" then about = about .. " " .. game.description end
  local intro = fill(_("{about} Select an option from the menu"), {about = about})
  local start = 1
  while true do
    tqx.show_title(game.name)
    local choice = options:run_extended("", intro, start, true)
    intro = _("Select an option from the menu")
    -- The menu comes back on the item last chosen.
    start = choice
    if choice == -1 or choice == 0 or choice == 4 then return false end
    if choice == 3 then
      local sure = with_cues(tqx.create_menu({_("Yes, remove it"), _("No, keep it")}, {}))
      if sure:run_extended("", fill(_("Remove {game} from your games? Its saved data stays."),
        {game = game.name}), 2, true) == 1 then
        if added_games.remove(game) then
          say_and_wait(fill(_("{game} was removed."), {game = game.name}), true)
          return true
        end
        say_and_wait(fill(_("{game} could not be removed."), {game = game.name}), true)
      end
    else
      added_games.prepare(game)
      learn_or_play(choice == 2, game.sounds, game.id)
    end
  end
end

-- The room of the games the player added, after the house's rooms; its item texts are the games'
-- names, and a game's description is told when it is chosen.
local function added_games_room()
  while true do
    local list = added_games.list()
    if #list == 0 then return end
    local texts = {}
    for i, game in ipairs(list) do texts[i] = game.name end
    texts[#texts + 1] = tr._("Back to room selection")
    local menu = with_cues(tqx.create_menu(texts, {}))
    local removed, start = false, 1
    while not removed do
      tqx.show_title(tr._(added_games.room_name))
      local choice = menu:run_extended("", tr._("Select a game you added..."), start, true)
      if choice <= 0 or choice == #texts or not list[choice] then return end
      removed = added_game_menu(list[choice])
      -- Back from a game, the list comes back on it.
      start = choice
    end
  end
end

function game_menu()
  none = false
  modes = {}
  if #rooms() == 0 then return end
  -- Rooms without a name cannot be offered; the menu's positions map to the named ones.
  local room_at = {}
  for _, room in ipairs(rooms()) do
    local room_name = text_of(room.name)
    if room_name ~= "" then
      modes[#modes + 1] = room_name
      room_at[#modes] = room
    end
  end
  if #modes == 0 then tqx.log("Error, no rooms of house detected.\n") end
  -- Games the player added have a room of their own after the house's, while there are any.
  local added_at = nil
  if #added_games.list() > 0 then
    modes[#modes + 1] = _(added_games.room_name)
    added_at = #modes
  end
  modes[#modes + 1] = _("Back to main menu")
  local back = #modes
  modes_menu = with_cues(tqx.create_menu(modes, {}))
  while true do
    tqx.show_title("Gloam Manor")
    choice2 = modes_menu:run_extended("", _("Select a room of the house"), 1, true)
    if choice2 == back or choice2 == 0 or choice2 == -1 then return end
    if choice2 == added_at then
      added_games_room()
      -- The room goes once its last game is removed.
      if #added_games.list() == 0 then return game_menu() end
    elseif room_at[choice2] then
      room_menu(room_at[choice2])
    else
      return
    end
  end
end
