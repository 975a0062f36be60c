-- Shared helpers of the shell and the minigames (cue sounds, grid movement, message reader, time
-- in words, file viewer, settings) and the house of rooms and games, loaded at start.

-- The cue sound below takes the global name of Lua's select; keep the function for our own use.
local count_args = select
local keys = tqx.keys
local house_data = require("house_data")
local say = require("say_text")
local tr = require("translation")
local _, ngettext, fill = tr._, tr.ngettext, tr.fill

select = tqx.sound()
select:load("sounds/menu_select.opus")
move = tqx.sound()
move:load("sounds/menu_move.opus")

-- The maker's short name, spelled out for the synthesizer.
local function spoken(text)
  return (string.gsub(text, "3QX", "3 Q X"))
end

local function step_right()
  if x ~= max_x then
    prev_x = x
    x = x + 1
    moved = true
  else
    move_timer:reset()
    if prev_x ~= x and right ~= "" then pool:play_2d(right, x, y, 0, x + 2, y, false) end
    prev_x = x
  end
end

local function step_left()
  if x ~= 1 then
    prev_x = x
    x = x - 1
    moved = true
  else
    move_timer:reset()
    if prev_x ~= x and left ~= "" then pool:play_2d(left, x, y, 0, x - 2, y, false) end
    prev_x = x
  end
end

local function step_up()
  if y ~= max_y then
    prev_y = y
    y = y + 1
    moved = true
  else
    move_timer:reset()
    if prev_y ~= y and up ~= "" then pool:play_stationary(up, false) end
    prev_y = y
  end
end

local function step_down()
  if y ~= 1 then
    prev_y = y
    y = y - 1
    moved = true
  else
    move_timer:reset()
    if prev_y ~= y and down ~= "" then pool:play_stationary(down, false) end
    prev_y = y
  end
end

-- Holding two arrows moves one axis per call, alternating, so diagonals come out even.
local function diagonal(step_x, step_y)
  if next_diagonal == "x" then
    step_x()
  elseif next_diagonal == "y" then
    step_y()
  end
  if next_diagonal == "x" then next_diagonal = "y" else next_diagonal = "x" end
end

function arrow_movement(...)
  local count = count_args("#", ...)
  edges = {...}
  if count == 4 then
    up, right, down, left = edges[1], edges[2], edges[3], edges[4]
  elseif count == 3 then
    up, right, down, left = edges[1], edges[2], edges[3], edges[2]
  elseif count == 2 then
    up, right, down, left = edges[1], edges[2], edges[1], edges[2]
  elseif count == 1 then
    up, right, down, left = edges[1], edges[1], edges[1], edges[1]
  elseif count == 0 then
    up, right, down, left = "", "", "", ""
  else
    tqx.log("Error in arrow_movement -- wrong number of parameters -- got " .. count ..
      ", expected 0-4!\n")
  end

  if move_timer.count == 0 then return end
  local r, l = kb:key_down(keys.KEY_RIGHT), kb:key_down(keys.KEY_LEFT)
  local u, d = kb:key_down(keys.KEY_UP), kb:key_down(keys.KEY_DOWN)
  if r and u then
    diagonal(step_right, step_up)
  elseif l and u then
    diagonal(step_left, step_up)
  elseif r and d then
    diagonal(step_right, step_down)
  elseif l and d then
    diagonal(step_left, step_down)
  elseif r then
    next_diagonal = "y"
    step_right()
  elseif l then
    next_diagonal = "y"
    step_left()
  elseif u then
    next_diagonal = "x"
    step_up()
  elseif d then
    next_diagonal = "x"
    step_down()
  end
end

function format_time(seconds)
  -- Whole minutes at once: subtracting 60 at a time never ends for a huge or infinite value.
  local minutes = math.floor(seconds / 60)
  if minutes > 0 then
    seconds = seconds - minutes * 60
  else
    minutes = 0
  end
  -- Whole sentences for the catalog: a language may join the two parts its own way.
  local whole = seconds == math.floor(seconds)
  local function secs() return whole and ngettext("{n} second", "{n} seconds", seconds) or _("{n} seconds") end
  if minutes >= 1 and seconds >= 1 then
    return fill(_("{minutes} and {seconds}"), {
      minutes = fill(ngettext("{n} minute", "{n} minutes", minutes), {n = minutes}),
      seconds = fill(secs(), {n = seconds})})
  elseif minutes >= 1 then
    return fill(ngettext("{n} minute", "{n} minutes", minutes), {n = minutes})
  elseif seconds >= 1 then
    return fill(secs(), {n = seconds})
  end
  return fill(_("{n} seconds"), {n = 0})
end

local function copy_failed()
  say(_("Copying to the clipboard failed."))
  tqx.log("Copying to the clipboard  failed!\n")
end

-- The reader's keys are told in full the first time in a session; after that a player knows them.
-- The copy keys are told with the first message that can be copied, whatever was read before.
local reader_keys_told, copy_keys_told = false, false
-- The keys that work everywhere, in the words the menus' F1 uses.
local quick_keys = "Anywhere in the game: Page Up and Page Down, music louder and quieter; F3 and F4, game sounds quieter and louder; F5 and F6, speech slower and faster; F2, the last words again, shift F2 the ones before; control with plus or minus, larger or smaller print; control 0, large print on or off; control 9, its colours."

-- What F1 or H says in the reader: all of its keys. In a run of games End is the run's own key.
local function reader_help(copy, in_run)
  local text
  if in_run and copy then
    text = _("Up and down arrows read the previous and the next line, Home the first; space reads the whole message. End ends the run. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line.")
  elseif in_run then
    text = _("Up and down arrows read the previous and the next line, Home the first; space reads the whole message. End ends the run.")
  elseif copy then
    text = _("Up and down arrows read the previous and the next line, Home and End the first and the last; space reads the whole message. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line.")
  else
    text = _("Up and down arrows read the previous and the next line, Home and End the first and the last; space reads the whole message.")
  end
  return text .. " " .. _("The letter u copies a web address on the line. Enter or escape goes on.") ..
    " " .. _(quick_keys)
end

-- show_message(lines, copy, in_run, settle): in_run is true in a run of linear play or survival;
-- settle, seconds from the start in which keys are let go unheeded (a round's result: arrows
-- still pressed as the round ends must not move the reader and cut the verdict).
function show_message(lines, copy, in_run, settle)
  local current = 1
  local opened = tqx.timer(0.001)
  settle = (tonumber(settle) or 0) * 1000
  local help
  if not reader_keys_told and copy then
    help = _("Use up and down arrows to navigate, or space to read the whole message. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to continue.")
  elseif not reader_keys_told then
    help = _("Use up and down arrows to navigate, or space to read the whole message. Press enter to continue.")
  elseif copy and not copy_keys_told then
    help = _("Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to go on.")
  else
    help = _("Press enter to go on.")
  end
  reader_keys_told = true
  if copy then copy_keys_told = true end
  local function line_text() return lines[current] or "" end
  local function show_line() tqx.show_line(line_text(), current, #lines) end
  local function go_to(line)
    current = line
    show_line()
    say(spoken(line_text()), true)
  end

  -- Nothing is interrupted: a game's last words are heard whole, then the result in the first
  -- line, then how to read on.
  show_line()
  say(spoken(line_text()))
  say(help)
  while true do
    if opened.count < settle then kb:clear() end
    if kb:key_pressed(keys.KEY_SPACE) then say(spoken(table.concat(lines, " ")), true) end
    if kb:key_pressed(keys.KEY_DOWN) and #lines > 0 then
      go_to(current < #lines and current + 1 or 1)
    end
    if kb:key_pressed(keys.KEY_UP) and #lines > 0 then
      go_to(current > 1 and current - 1 or #lines)
    end
    if kb:key_pressed(keys.KEY_HOME) and #lines > 0 then go_to(1) end
    if not in_run and kb:key_pressed(keys.KEY_END) and #lines > 0 then go_to(#lines) end
    if kb:key_pressed(keys.KEY_F1) or kb:key_pressed(keys.KEY_H) then
      say(reader_help(copy, in_run), true)
    end
    if kb:key_pressed(keys.KEY_C) then
      -- Shift counts when held, or when its press arrived with the C in one burst.
      local shifted = kb:key_pressed(keys.KEY_LSHIFT) or kb:key_pressed(keys.KEY_RSHIFT) or
        kb:key_down(keys.KEY_LSHIFT) or kb:key_down(keys.KEY_RSHIFT)
      if not copy then
        say(_("Nothing to copy."))
      elseif shifted then
        if tqx.copy_to_clipboard(line_text()) then
          say(fill(_("{line} coppied to clipboard!"), {line = spoken(line_text())}))
        else
          copy_failed()
        end
      else
        if tqx.copy_to_clipboard(table.concat(copy, " ")) then
          say(_("Score coppied to clipboard!"))
        else
          copy_failed()
        end
      end
    end
    if kb:key_pressed(keys.KEY_U) then
      url = string.match(line_text(), "http[%p%w]+")
      if not url then
        say(_("No URL on current line. Nothing to copy."))
      elseif tqx.copy_to_clipboard(url) then
        say(fill(_("The URL {url} has been copied to the clipboard."), {url = url}))
      else
        copy_failed()
      end
    end
    tqx.rest(0.005)
    if kb:key_pressed(keys.KEY_ENTER) or kb:key_pressed(keys.KEY_ESCAPE) then
      tqx.show_line("", 0, 0)
      return
    end
  end
end

-- The house: rooms in presentation order, each with its walk-in sound and its minigames.
-- The game-info server is a setting; GLOAM_MANOR_HOUSE_URL replaces the whole address (mirrors,
-- tests).
local house_server = "gameinfo.3qx.example"

default_house = {
  {name = "porch", sound = "sounds/walk_on_porch.opus", testing = 1, games = {
    {name = "dunk_the_fruit", testing = false},
    {name = "spooky_jumble", testing = true}}},
  {name = "back yard", sound = "sounds/walk_in_backyard.opus", testing = 0, games = {
    {name = "gourd_dash", testing = false},
    {name = "hag_construct", testing = false}}},
  {name = "celler", sound = "sounds/walk_into_celler.opus", testing = 0, games = {
    {name = "flee_the_vault", testing = false}}},
  {name = "living room", sound = "sounds/walk_into_living_room.opus", testing = 0, games = {
    {name = "ring_toss", testing = false},
    {name = "bone_minstrel", testing = false}}},
}

local override = os.getenv("GLOAM_MANOR_HOUSE_URL")
if override and override ~= "" then
  json_url = override
else
  json_url = "http://" .. house_server .. "/gloam-manor-v2.json"
end

house_from_text = house_data.from_text

-- A data directory that is not absolute (from a relative HOME or XDG_DATA_HOME) is no place to
-- keep the house: it would depend on the working directory. It is ignored, as the XDG base
-- directory rules say, and the house is then neither read nor saved.
local data_path = tqx.get_data_path("3QX Solutions", "Gloam Manor")
if string.sub(data_path, 1, 1) ~= "/" then data_path = nil end
local saved_house = data_path and data_path .. "house.json"

-- Read as the engine reads every file of the player's: a FIFO, a device, a folder or a file far
-- larger than any house is refused without waiting on it, and the built-in house is used; the
-- save below then puts a good copy in its place, so this is said once.
local saved_text
if saved_house then
  contents, err = tqx.read_player_file(saved_house, house_data.size_limit)
  if contents then
    new_house, err = house_from_text(contents)
    if new_house then
      default_house = new_house
      saved_text = contents
    else
      tqx.log("Error reading saved house file! " .. tostring(err) .. "\n")
    end
  elseif err then
    tqx.log("Error reading saved house file! the file is " .. err .. "\n")
  end
end

-- Saves the house the menus will use, for the starts to come: the text given (the saved house as
-- it was read), else the house encoded. True when it was written.
local function save_house(text)
  str = text or json.encode(house, {})
  -- The folder is made only where the player's home is; the file is written beside itself and
  -- renamed into place, through a link the player made to it, never through a stray one.
  return (str and data_path and tqx.make_data_folder(data_path) and
    tqx.write_player_file(saved_house, str)) and true or false
end

-- The house document is fetched by the engine (HTTP or HTTPS, certificates checked, bounded
-- whole whatever the server sends), on a thread of its own from here on, so the logo never waits
-- for the network; finish_house takes it when the menus need it. Until then the house is the saved
-- or built-in one, saved now so that a damaged saved house is replaced whatever the network does.
-- A player who keeps the game offline (the setting "Check online for new games") plays that house,
-- and nothing is sent.
local online = tqx.settings.check_online ~= false
local downloads = require("house_download")
local started, pending = false, nil
if online then
  started, pending = pcall(function() return downloads.start and downloads.start(json_url) end)
  if not started then pending = nil end
end
house = default_house
local saved_before = save_house(saved_text)

local house_finished = false
function finish_house()
  if house_finished then return end
  house_finished = true
  if not online then
    if not saved_before then tqx.log("Could not write house file!\n") end
    return
  end
  -- Downloaded text is only ever decoded as JSON, never loaded as code. A client that raises is
  -- one more failure.
  local fetched
  if pending then
    fetched, a, b = pcall(pending.wait, pending)
  else
    fetched, a, b = pcall(downloads.get, json_url)
  end
  pending = nil
  if not fetched then a, b = nil, a end
  local saved = saved_before
  if a == nil then
    tqx.log("Error in downloading house info " .. tostring(b) .. "!\n")
  else
    new_house, err = house_from_text(a)
    if new_house then
      default_house = new_house
      house = default_house
      saved = save_house()
    else
      tqx.log("Error reading new house file! " .. tostring(err) .. "\n")
    end
  end
  -- Said after the download's own line, as a start that downloads first and then saves says it.
  if not saved then tqx.log("Could not write house file!\n") end
end
-- A stand-in without a background download (the runner's, the tests') is asked at once, as before.
if not pending then finish_house() end

function display_file(filename)
  fileContents = {}
  kb = tqx.keyboard()
  -- Read as a player's file: the start folder is theirs. A name that is no file (a folder, a
  -- FIFO) or is far too long to read through counts as missing.
  local text = tqx.read_player_file(filename, 1048576)
  if text then
    for line in string.gmatch(text, "[^\n]*") do
      line = string.gsub(line, "\r$", "")
      if line ~= "" then fileContents[#fileContents + 1] = line end
    end
    show_message(fileContents)
  else
    show_message({fill(_("The file {file} is missing. Information unavailable."), {file = filename})})
  end
end

next_diagonal = "x"
buy_url = "https://store.3qx.example/gloam-manor"
testing_mode = false
