-- Games a player added from shared files: adding one from its file (".gloamgame", a tar archive
-- with manifest.json, game.lua and sounds/), listing the added games, removing one. They live in
-- the player's data folder, under games/<id>/, apart from the house's games in extras/.
local minigame_file = require("minigame_file")
local tr = require("translation")
local _, N_, fill = tr._, tr.N_, tr.fill

local M = {}

-- A shared game's file, found in the data folder or named on the command line.
M.extension = ".gloamgame"
-- The layout of the files this shell reads (manifest "format").
M.format = 1
-- The room that lists them in Single game play, after the house's rooms.
M.room_name = N_("Added games")

local function data_folder()
  return tqx.get_data_path("3QX Solutions", "Gloam Manor")
end

function M.games_folder()
  return data_folder() .. "games"
end

local function kind(path)
  return lfs.symlinkattributes(path, "mode")
end

-- Makes folder and every missing folder above it; true when it is a folder afterwards.
local function make_folders(folder)
  local path = ""
  for part in string.gmatch(folder, "[^/]+") do
    path = path .. "/" .. part
    if not lfs.attributes(path, "mode") then lfs.mkdir(path) end
  end
  return lfs.attributes(folder, "mode") == "directory"
end

-- Removes a folder and what is in it; a link inside is removed, never followed.
local function remove_tree(path)
  if kind(path) == "directory" then
    local ok, iter, state = pcall(lfs.dir, path)
    if ok then
      local entries = {}
      for entry in iter, state do
        if entry ~= "." and entry ~= ".." then entries[#entries + 1] = entry end
      end
      for _, entry in ipairs(entries) do remove_tree(path .. "/" .. entry) end
    end
    return lfs.rmdir(path) ~= nil
  end
  return os.remove(path) ~= nil
end

local function entries_of(folder)
  local list = {}
  local ok, iter, state = pcall(lfs.dir, folder)
  if not ok then return list end
  for entry in iter, state do
    if entry ~= "." and entry ~= ".." then list[#list + 1] = entry end
  end
  table.sort(list)
  return list
end

local function read_file(path, limit)
  local file = io.open(path, "rb")
  if not file then return nil end
  local text = file:read(limit + 1)
  file:close()
  if text and #text > limit then return nil end
  return text or ""
end

-- Text with every byte that is not part of well-formed UTF-8 made a space: speech refuses such
-- text.
local function utf8_only(text)
  local out, i = {}, 1
  while i <= #text do
    local c = text:byte(i)
    local n = c < 0x80 and 1 or c >= 0xF0 and c < 0xF5 and 4 or c >= 0xE0 and c < 0xF0 and 3 or
      c >= 0xC2 and c < 0xE0 and 2 or 0
    local whole = n > 0 and i + n - 1 <= #text
    for k = i + 1, i + n - 1 do
      local b = text:byte(k)
      if not b or b < 0x80 or b > 0xBF then whole = false end
    end
    if whole then
      out[#out + 1] = text:sub(i, i + n - 1)
      i = i + n
    else
      out[#out + 1] = " "
      i = i + 1
    end
  end
  return table.concat(out)
end

-- Text from a manifest, as speech and menus may take it: control characters and broken bytes
-- made spaces, runs of spaces made one, cut at limit bytes (a character is never cut in two).
local function clean_text(value, limit)
  if type(value) ~= "string" then return "" end
  local text = utf8_only(value):gsub("[%z\1-\31\127]", " "):gsub("%s+", " ")
  text = text:gsub("^ ", ""):gsub(" $", "")
  if #text > limit then
    text = text:sub(1, limit + 1):gsub("[\128-\191]*$", "")
    if #text > limit then text = text:sub(1, -2) end
    text = text:gsub("[\192-\255]$", "")
  end
  return text
end

-- "1", "1.2", "1.2.3": numbers with dots. The parts as numbers, or nil.
local function version_parts(version)
  if type(version) == "number" then version = tostring(version) end
  if type(version) ~= "string" or #version > 20 or not version:match("^%d+[%.%d]*$") or
    version:match("%.%.") or version:match("%.$") then
    return nil
  end
  local parts = {}
  for n in version:gmatch("%d+") do parts[#parts + 1] = tonumber(n) end
  return parts, version
end

-- -1, 0 or 1 as version a is older than, the same as or newer than b.
function M.compare_versions(a, b)
  local pa, pb = version_parts(a) or {}, version_parts(b) or {}
  for i = 1, math.max(#pa, #pb) do
    local x, y = pa[i] or 0, pb[i] or 0
    if x ~= y then return x < y and -1 or 1 end
  end
  return 0
end

local function whole_number(value)
  return type(value) == "number" and value >= 0 and value == math.floor(value) and
    value < 2 ^ 31
end

-- The kit's version, as a game loaded now would find it; 0 when there is no kit.
local function kit_version()
  local ok, kit = pcall(require, "kit.minigame")
  if ok and type(kit) == "table" and whole_number(kit.version) then return kit.version end
  return 0
end

-- A manifest's text as a game record, or nil and why not (a sentence's end).
function M.read_manifest(text)
  local ok, value = pcall(json.decode, text or "", 1, nil)
  if not ok or type(value) ~= "table" then return nil, "its manifest is damaged" end
  -- The layout of the file itself: a later one may hold what this reader does not know.
  if value.format ~= nil and (not whole_number(value.format) or value.format > M.format) then
    return nil, "it is made for a newer Gloam Manor (file format " .. tostring(value.format) ..
      "; this one reads " .. M.format .. ")"
  end
  local id = value.id
  if type(id) ~= "string" or not id:match("^[a-z0-9_]+$") or #id > 40 then
    return nil, "its manifest gives no id of lower-case letters, digits and underscores"
  end
  local _, version = version_parts(value.version)
  if not version then
    return nil, "its manifest gives no version of numbers and dots, such as 1.2"
  end
  local needs = type(value.needs) == "table" and value.needs or {}
  for _, what in ipairs({"tqx", "kit"}) do
    if needs[what] ~= nil and not whole_number(needs[what]) then
      return nil, "its manifest's needs are damaged"
    end
  end
  local name = clean_text(value.name, 60)
  if name == "" then name = (id:gsub("_", " ")) end
  return {
    id = id, name = name, version = version, author = clean_text(value.author, 100),
    description = clean_text(value.description, 1000),
    needs_tqx = needs.tqx or 0, needs_kit = needs.kit or 0,
  }
end

-- The added games, by name: records of read_manifest with their folder, game file and sounds.
function M.list()
  local list = {}
  local root = M.games_folder()
  for _, entry in ipairs(entries_of(root)) do
    local folder = root .. "/" .. entry
    if entry:sub(1, 1) ~= "." and kind(folder) == "directory" then
      local game = M.read_manifest(read_file(folder .. "/manifest.json", 65536))
      if game and game.id == entry and kind(folder .. "/game.lua") == "file" then
        game.folder = folder
        game.file = folder .. "/game.lua"
        game.sounds = folder .. "/sounds"
        list[#list + 1] = game
      end
    end
  end
  table.sort(list, function(a, b) return a.name:lower() < b.name:lower() end)
  return list
end

-- Makes an added game the module its id names, with its own sounds, ready for run_game(id).
function M.prepare(game)
  if package.loaded[game.id] == nil then minigame_file.preload(game.id, game.file) end
  minigame_file.sound_folders[game.id] = game.sounds
  minigame_file.locale_folders[game.id] = game.folder .. "/locale"
end

-- Whether the house already has a game of this id (a file in extras/ of that name, or one whose
-- name becomes it): an added game may not hide it.
local function house_has(id)
  for _, folder in ipairs({"extras", tqx.get_resources_path() .. "extras"}) do
    for _, entry in ipairs(entries_of(folder)) do
      if minigame_file.id(entry) == id and kind(folder .. "/" .. entry) ~= "directory" then
        return true
      end
    end
  end
  if type(house) == "table" then
    for _, room in ipairs(house) do
      if type(room) == "table" and type(room.games) == "table" then
        for _, game in ipairs(room.games) do
          if type(game) == "table" and type(game.name) == "string" and
            minigame_file.id(game.name) == id then
            return true
          end
        end
      end
    end
  end
  return false
end

local unpack_reasons = {
  unreadable = N_("it is not a game file, or it is damaged"),
  outside = N_("it holds a file that would be written outside its own folder"),
  link = N_("it holds a link"),
  device = N_("it holds a device or a pipe"),
  ["too large"] = N_("it is too large"),
  ["bad name"] = N_("it holds a file a game may not hold"),
  incomplete = N_("it holds no manifest or no game"),
  ["cannot write"] = N_("the game's folder could not be written"),
}

local function log_line(text)
  tqx.log(text .. "\n")
end

local function random_tag()
  return string.format("%06x", math.random(0, 0xFFFFFF))
end

-- Adds the game in the file at path. Returns true and the sentence to tell the player, or false
-- and the sentence saying why not; both are logged. Nothing installed is changed on a refusal.
function M.add(path)
  local shown = path:match("([^/]+)$") or path
  local function refuse(why)
    -- The reasons from the list above are translated; one naming the game's own details is
    -- told as the log has it.
    local text = fill(_("The game file {file} was not added: {why}."),
      {file = clean_text(shown, 100), why = _(why)})
    log_line("Could not add the game file " .. path .. ": " .. why)
    return false, text
  end
  local root = M.games_folder()
  if not make_folders(root) then return refuse(unpack_reasons["cannot write"]) end
  local staging = root .. "/.adding-" .. random_tag()
  local ok, why = tqx.unpack_game(path, staging)
  if not ok then return refuse(unpack_reasons[why] or unpack_reasons.unreadable) end
  local game, problem = M.read_manifest(read_file(staging .. "/manifest.json", 65536))
  local function drop(reason)
    remove_tree(staging)
    return refuse(reason)
  end
  if not game then return drop(problem) end
  if game.needs_tqx > tqx.version then
    return drop(game.name .. " needs a newer Gloam Manor (namespace version " ..
      game.needs_tqx .. "; this one has " .. tqx.version .. ")")
  end
  local kit_has = kit_version()
  if game.needs_kit > kit_has then
    return drop(game.name .. " needs a newer Gloam Manor (kit version " .. game.needs_kit ..
      "; this one has " .. kit_has .. ")")
  end
  if house_has(game.id) then
    return drop("the house already has a game called " .. game.id:gsub("_", " "))
  end
  local folder = root .. "/" .. game.id
  local old = M.read_manifest(read_file(folder .. "/manifest.json", 65536))
  if kind(folder) ~= nil and not old then
    return drop("the folder of the game " .. game.name .. " is in the way")
  end
  if old and M.compare_versions(game.version, old.version) <= 0 then
    return drop("version " .. old.version .. " of " .. old.name ..
      " is already added, and this file holds version " .. game.version)
  end
  local moved
  if old then
    moved = root .. "/.replaced-" .. random_tag()
    if not os.rename(folder, moved) then return drop(unpack_reasons["cannot write"]) end
  end
  if not os.rename(staging, folder) then
    if moved then os.rename(moved, folder) end
    return drop(unpack_reasons["cannot write"])
  end
  if moved then remove_tree(moved) end
  -- A game replaced while the program runs is loaded afresh when it is next played.
  package.loaded[game.id] = nil
  package.preload[game.id] = nil
  local text
  if old then
    text = fill(_("Updated the game {game} from version {old} to {version}."),
      {game = game.name, old = old.version, version = game.version})
  else
    local values = {game = game.name, author = game.author, version = game.version,
      room = _(M.room_name)}
    text = game.author ~= "" and
      fill(_("Added the game {game} by {author}, version {version}. You find it in Single game play, in the room {room}."), values) or
      fill(_("Added the game {game}, version {version}. You find it in Single game play, in the room {room}."), values)
  end
  log_line("Added the game " .. game.id .. " version " .. game.version .. " from " .. path)
  return true, text
end

-- Removes an added game (its saved data stays, for a game added again). True when it is gone.
function M.remove(game)
  local folder = M.games_folder() .. "/" .. game.id
  local moved = M.games_folder() .. "/.removed-" .. random_tag()
  if not os.rename(folder, moved) then
    log_line("Could not remove the game " .. game.id)
    return false
  end
  remove_tree(moved)
  package.loaded[game.id] = nil
  package.preload[game.id] = nil
  minigame_file.sound_folders[game.id] = nil
  log_line("Removed the game " .. game.id)
  return true
end

-- Adds every game file waiting: the files named on the command line, and the ".gloamgame" files
-- the player put in the data folder. A file from the data folder is removed once added, and a
-- refused one renamed with ".refused" after it, so that it is not tried at every start. The
-- player hears each outcome (in the message reader, when there is one).
function M.add_waiting(args)
  local outcomes = {}
  local folder = data_folder()
  for i = 2, #(args or {}) do
    local path = args[i]
    if type(path) == "string" and path:sub(-#M.extension) == M.extension then
      local _, text = M.add(path)
      outcomes[#outcomes + 1] = text
    end
  end
  if folder ~= "" then
    for _, entry in ipairs(entries_of(folder)) do
      local path = folder .. entry
      -- A link to a file counts too: the file is only read.
      if entry:sub(-#M.extension) == M.extension and lfs.attributes(path, "mode") == "file" then
        local added, text = M.add(path)
        if added then
          os.remove(path)
        else
          os.rename(path, path .. ".refused")
        end
        outcomes[#outcomes + 1] = text
      end
    end
  end
  if #outcomes > 0 and type(show_message) == "function" then
    kb = tqx.keyboard()
    show_message(outcomes)
  end
  return outcomes
end

-- Clears the dead folders an interrupted adding or removing left behind.
function M.tidy()
  local root = M.games_folder()
  for _, entry in ipairs(entries_of(root)) do
    local path = root .. "/" .. entry
    if entry:match("^%.adding%-") or entry:match("^%.removed%-") then
      remove_tree(path)
    elseif entry:match("^%.replaced%-") then
      -- An old version whose successor never took its place is put back.
      local old = M.read_manifest(read_file(path .. "/manifest.json", 65536))
      if old and kind(root .. "/" .. old.id) == nil then
        os.rename(path, root .. "/" .. old.id)
      else
        remove_tree(path)
      end
    end
  end
end

return M
