-- Shared helpers of the shell and the minigames (cue sounds, grid movement, message reader, time
-- in words, file viewer, settings) and the house of rooms and games, loaded at start.

-- The cue sound below takes the global name of Lua's select; keep the function for our own use.
local count_args = select
local keys = tqx.keys

select = tqx.sound()
select:load("sounds/menu_select.opus")
move = tqx.sound()
move:load("sounds/menu_move.opus")

-- speech-dispatcher refuses empty text and then stalls the connection: never send it.
local function say(text, interrupt)
  if type(text) ~= "string" or text == "" then return end
  if interrupt then
    sr:speak_any_interrupt(text)
  else
    sr:speak_any(text)
  end
end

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
  local text = ""
  if minutes == 1 then
    text = "1 minute"
  elseif minutes > 1 then
    text = minutes .. " minutes"
  end
  if minutes >= 1 and seconds >= 1 then text = text .. " and " end
  if seconds == 1 then
    text = text .. "1 second"
  elseif seconds > 1 then
    text = text .. seconds .. " seconds"
  end
  if text == "" then text = "0 seconds" end
  return text
end

local function copy_failed()
  say("Copying to the clipboard failed.")
  tqx.log("Copying to the clipboard  failed!\n")
end

function show_message(lines, copy)
  local current = 1
  local help = "Use up and down arrows to navigate, or space to read the whole message. "
  if copy then
    help = help .. "Press the letter c to copy the whole message to the clipboard, or shift+c " ..
      "for the current line. "
  end
  help = help .. "Press enter to continue."
  local function line_text() return lines[current] or "" end
  local function show_line() tqx.show_line(line_text(), current, #lines) end

  -- Nothing is interrupted: a game's last words are heard whole, then the result in the first
  -- line, then how to read on.
  show_line()
  say(spoken(line_text()))
  say(help)
  while true do
    if kb:key_pressed(keys.KEY_SPACE) then say(spoken(table.concat(lines, " ")), true) end
    if kb:key_pressed(keys.KEY_DOWN) and #lines > 0 then
      current = current + 1
      if current > #lines then current = 1 end
      show_line()
      say(spoken(line_text()), true)
    end
    if kb:key_pressed(keys.KEY_UP) and #lines > 0 then
      current = current - 1
      if current < 1 then current = #lines end
      show_line()
      say(spoken(line_text()), true)
    end
    if kb:key_pressed(keys.KEY_C) then
      -- Shift counts when held, or when its press arrived with the C in one burst.
      local shifted = kb:key_pressed(keys.KEY_LSHIFT) or kb:key_pressed(keys.KEY_RSHIFT) or
        kb:key_down(keys.KEY_LSHIFT) or kb:key_down(keys.KEY_RSHIFT)
      if not copy then
        say("Nothing to copy.")
      elseif shifted then
        if tqx.copy_to_clipboard(line_text()) then
          say(spoken(line_text()) .. " coppied to clipboard!")
        else
          copy_failed()
        end
      else
        if tqx.copy_to_clipboard(table.concat(copy, " ")) then
          say("Score coppied to clipboard!")
        else
          copy_failed()
        end
      end
    end
    if kb:key_pressed(keys.KEY_U) then
      url = string.match(line_text(), "http[%p%w]+")
      if not url then
        say("No URL on current line. Nothing to copy.")
      elseif tqx.copy_to_clipboard(url) then
        say("The URL " .. url .. " has been copied to the clipboard.")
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

-- A house document is a few kilobytes: anything much larger is no house, and the download stops
-- there. The whole download, from connecting to the last byte, gets a few seconds: a server that
-- does not answer, or answers a byte at a time, must not hold the silent start for long.
local house_size_limit = 65536
local house_deadline = 5
-- A house nests four levels (rooms, room, games, game). The decoder recurses per level and runs
-- out of stack from a few thousand, and the encoder earlier still, so far less is refused first.
local house_depth_limit = 32

-- Whether the arrays and objects of a JSON text nest deeper than limit (strings skipped).
local function nested_deeper_than(text, limit)
  local depth, at = 0, 1
  while true do
    local found, _, c = string.find(text, '([%[%]{}"])', at)
    if not found then return false end
    if c == '"' then
      local j = found + 1
      while true do
        local q = string.find(text, '["\\]', j)
        if not q then return false end
        if string.sub(text, q, q) == "\\" then
          j = q + 2
        else
          found = q
          break
        end
      end
    elseif c == "]" or c == "}" then
      depth = depth - 1
    else
      depth = depth + 1
      if depth > limit then return true end
    end
    at = found + 1
  end
end

-- A room the menus can offer: one with a name to speak.
local function usable_room(room)
  return (type(room.name) == "string" and room.name ~= "") or type(room.name) == "number"
end

-- Anything but a JSON array of objects (a number, null, an object) is no house: the menus
-- would have nothing to show, so such a document is refused like one that does not parse. So is
-- a list without one room to offer, which would replace a good saved house with an empty one.
local function house_problem(value)
  if type(value) ~= "table" then return "not a list of rooms" end
  local meta = getmetatable(value)
  if meta and meta.__jsontype == "object" then return "not a list of rooms" end
  local n, count, usable = #value, 0, 0
  for k, room in pairs(value) do
    if type(k) ~= "number" or k < 1 or k > n or k % 1 ~= 0 then return "not a list of rooms" end
    local room_meta = type(room) == "table" and getmetatable(room)
    if type(room) ~= "table" or (room_meta and room_meta.__jsontype == "array") then
      return "room " .. k .. " is not an object"
    end
    count = count + 1
    if usable_room(room) then usable = usable + 1 end
  end
  if count ~= n or usable == 0 then return "not a list of rooms" end
  return nil
end

-- The encoder takes a table whose keys are only a number "n" and whole numbers from 1 for a list
-- n long: a decoded object such as {"n":1e308} would be saved as that many nulls, which never
-- ends. Whether such an object is anywhere in a decoded document.
local function has_object_saved_as_list(value)
  if type(value) ~= "table" then return false end
  local meta = getmetatable(value)
  if meta and meta.__jsontype == "object" and type(value.n) == "number" then
    local listlike = true
    for k in pairs(value) do
      if k ~= "n" and (type(k) ~= "number" or k < 1 or k % 1 ~= 0) then
        listlike = false
        break
      end
    end
    if listlike then return true end
  end
  for _, member in pairs(value) do
    if has_object_saved_as_list(member) then return true end
  end
  return false
end

-- A name with nothing for the synthesizer to say: only control characters (C0, DEL, C1) and
-- white space. Such a room or game would be a silent menu item.
local function unspeakable(name)
  if type(name) ~= "string" or name == "" then return false end
  return string.find((string.gsub(name, "\194[\128-\159]", "")), "^[%c%s]*$") ~= nil
end

-- Rooms and games whose names cannot be spoken are named by their place: "Room 2", "Game 1".
local function give_spoken_names(value)
  for i, room in ipairs(value) do
    if unspeakable(room.name) then room.name = "Room " .. i end
    if type(room.games) == "table" then
      for j, game in ipairs(room.games) do
        if type(game) == "table" and unspeakable(game.name) then game.name = "Game " .. j end
      end
    end
  end
end

-- Decodes a house document (the server's answer or the saved file) and checks it; returns the
-- house, or nil and why not.
function house_from_text(text)
  if type(text) ~= "string" then return nil, "not a list of rooms" end
  if nested_deeper_than(text, house_depth_limit) then return nil, "nested too deeply" end
  local ok, value, position, message = pcall(json.decode, text, 1, nil)
  if not ok then return nil, tostring(value) end
  if message then return nil, message end
  local problem = house_problem(value)
  if problem then return nil, problem end
  if has_object_saved_as_list(value) then return nil, "an object that would be saved as a list" end
  -- The decoder takes an array, an object or true as an object's key, which can never be saved
  -- again: such a house would end the start with an error.
  if not pcall(json.encode, value, {}) then return nil, "a key that is not a string" end
  give_spoken_names(value)
  return value
end

-- A data directory that is not absolute (from a relative HOME or XDG_DATA_HOME) is no place to
-- keep the house: it would depend on the working directory. It is ignored, as the XDG base
-- directory rules say, and the house is then neither read nor saved.
local data_path = tqx.get_data_path("3QX Solutions", "Gloam Manor")
if string.sub(data_path, 1, 1) ~= "/" then data_path = nil end
local saved_house = data_path and data_path .. "house.json"

f = saved_house and io.open(saved_house, "r")
if f then
  contents = f:read("*a") or ""
  f:close()
  new_house, err = house_from_text(contents)
  if new_house then
    default_house = new_house
  else
    tqx.log("Error reading saved house file! " .. tostring(err) .. "\n")
  end
end

-- GETs the house document: its text, or nil and why not. Every read is bounded and one deadline
-- holds for the whole download, whatever the server sends.
local function download_house(url)
  return require("house_http").get(url, {seconds = house_deadline, body = house_size_limit})
end

-- Downloaded text is only ever decoded as JSON, never loaded as code. A client that raises (its
-- socket module missing, say) is one more failure.
local fetched
fetched, a, b = pcall(download_house, json_url)
if not fetched then a, b = nil, a end
if a == nil then
  tqx.log("Error in downloading house info " .. tostring(b) .. "!\n")
else
  new_house, err = house_from_text(a)
  if new_house then
    default_house = new_house
  else
    tqx.log("Error reading new house file! " .. tostring(err) .. "\n")
  end
end

house = default_house

-- Creates dir and every missing directory above it, one level at a time.
local function make_dirs(dir)
  local path = ""
  for part in string.gmatch(dir, "[^/]+") do
    path = path .. "/" .. part
    if lfs.attributes(path, "mode") == nil then lfs.mkdir(path) end
  end
end

-- Written beside the saved copy and renamed over it only once complete: a full disk or a failed
-- write leaves the last good copy in place.
local function save_house(text)
  local temporary = saved_house .. ".new"
  local file = io.open(temporary, "w")
  if not file then return false end
  local written = file:write(text)
  written = file:flush() and written
  local closed = file:close()
  if not (written and closed and os.rename(temporary, saved_house)) then
    os.remove(temporary)
    return false
  end
  return true
end

str = json.encode(house, {})
if data_path then make_dirs(data_path) end
if not (str and data_path and save_house(str)) then tqx.log("Could not write house file!\n") end

function display_file(filename)
  fileContents = {}
  kb = tqx.keyboard()
  local file = io.open(filename, "r")
  local text = nil
  if file then
    -- A path that opens but cannot be read (a directory) counts as missing.
    local ok, read = pcall(file.read, file, "*a")
    file:close()
    if ok then text = read end
  end
  if text then
    for line in string.gmatch(text, "[^\n]*") do
      line = string.gsub(line, "\r$", "")
      if line ~= "" then fileContents[#fileContents + 1] = line end
    end
    show_message(fileContents)
  else
    show_message({"The file " .. filename .. " is missing. Information unavailable."})
  end
end

next_diagonal = "x"
buy_url = "https://store.3qx.example/gloam-manor"
testing_mode = false
