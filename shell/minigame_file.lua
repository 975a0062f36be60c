-- How a minigame's file becomes the module require loads, for the shell's game menu and the
-- minigame runner (tools/run_minigame.lua) alike.
local M = {}

-- A game may clear any global while it runs (the shell puts them back only once it returns): what
-- runs around a game holds its own.
local xpcall, error, unpack, maxn, traceback = xpcall, error, unpack, table.maxn, debug.traceback
local type, tostring, rawget = type, tostring, rawget

-- Where a game's sounds lie, by id: a game the player added has them in its own folder
-- (added_games); every other game in sounds/<id>.
M.sound_folders = {}

function M.sound_folder(id)
  return M.sound_folders[id] or ("sounds/" .. id)
end

-- Where a game's own translation catalogs lie, by id: an added game keeps them in its folder's
-- locale/; every other game in extras/locale.
M.locale_folders = {}

function M.locale_folder(id)
  return M.locale_folders[id] or "extras/locale"
end

-- The id of the game running now (or last run), for what the kit keeps for it (kit.save).
M.running = nil

function M.starting(id)
  M.running = id
end

-- traced(f): f, run so that an error keeps the stack it was raised on: the traceback from the
-- error's place down is kept in M.traceback (nil after a run without error), and the error goes
-- on unchanged, whatever its value.
M.traceback = nil

function M.traced(f)
  return function(...)
    M.traceback = nil
    local results = {xpcall(f, function(err)
      M.traceback = traceback("", 2):gsub("^\n", "")
      return err
    end, ...)}
    if not results[1] then error(results[2], 0) end
    return unpack(results, 2, maxn(results))
  end
end

-- error_text(err): a game's error for the log: its text (a value that has none is described),
-- then the traceback traced() kept, a line each.
function M.error_text(err)
  local text
  if type(err) == "string" or type(err) == "number" then
    text = tostring(err)
  else
    text = "an error whose value is not text but a " .. type(err)
    if type(err) == "table" and type(rawget(err, "message")) == "string" then
      text = text .. " with the message " .. rawget(err, "message")
    end
  end
  if M.traceback and M.traceback ~= "" then text = text .. "\n" .. M.traceback end
  return text
end

-- A game is listed by the file that bears its name; require looks for this name.
function M.id(game_name)
  return (string.gsub(game_name, " ", "_"))
end

-- Makes the file at path the module id, read when it is required and, like every module a game
-- loads (game_menu.lua), as source text only.
function M.preload(id, path)
  package.preload[id] = function(...)
    return assert(loadfile(path, "t"))(...)
  end
end

-- When the search path has no file of the underscored name, the listed file is the module: the
-- first of the folders that holds a file named game_name. Returns its path, or nil when require
-- is left to find the game.
function M.find_listed_file(game_name, id, folders)
  if game_name == id or package.loaded[id] or package.preload[id] then return end
  if package.searchpath(id, package.path) then return end
  for _, folder in ipairs(folders) do
    local path = folder .. "/" .. game_name
    local file = io.open(path, "r")
    if file then
      file:close()
      M.preload(id, path)
      return path
    end
  end
end

return M
