-- The house document's pure half: decoding and checking a house, and saving one without losing
-- the last good copy. Reads the global json (dkjson) and lfs; no network, no tqx.
local M = {}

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
function M.from_text(text)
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

-- Creates dir and every missing directory above it, one level at a time.
function M.make_dirs(dir)
  local path = ""
  for part in string.gmatch(dir, "[^/]+") do
    path = path .. "/" .. part
    if lfs.attributes(path, "mode") == nil then lfs.mkdir(path) end
  end
end

-- Writes text to path, first beside it and renamed over it only once complete: a full disk or a
-- failed write leaves the last good copy in place.
function M.save(path, text)
  local temporary = path .. ".new"
  local file = io.open(temporary, "w")
  if not file then return false end
  local written = file:write(text)
  written = file:flush() and written
  local closed = file:close()
  if not (written and closed and os.rename(temporary, path)) then
    os.remove(temporary)
    return false
  end
  return true
end

return M
