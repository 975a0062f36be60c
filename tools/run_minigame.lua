-- Runs one minigame as the game's shell runs it, without the logo and the menus: the same window,
-- search paths, shell modules and globals (`sr`, `music`, the cue sounds, `show_message`,
-- `format_time`, ...), then the game's entry function. Started by tools/run_minigame.sh:
--
--   tqx-host run_minigame.lua GAME [SOURCE_EXTRAS]
--
-- in a game folder (sounds/, extras/). GAME is the name of a game, or the path of a game file
-- anywhere; a path's file name, spaces made "_", is the game's id. SOURCE_EXTRAS, a source
-- tree's extras/, is searched before the game folder's, for the game and for the kit.
--
-- Unlike the shell, the runner catches nothing: an error while loading or running the game
-- reaches the script host, which prints it with its traceback and ends with status 1. The
-- shell's watch and way out apply as in the game.
local target, source_extras = tqx.arg[3], tqx.arg[4]
if type(target) ~= "string" or target == "" then
  error("usage: tqx-host run_minigame.lua GAME (a game in extras/, or the path of a game file)", 0)
end
if source_extras == "" then source_extras = nil end

-- What the start module does before its logo.
tqx.game_window("Gloam Manor", true)

-- The shell asks the game-info server for the house while it loads. A game being written needs no
-- server: the house the shell already has (its saved copy, else the built-in one) is handed back as
-- the server's answer, so nothing is fetched and nothing is logged about it. Both the engine's
-- download and LuaSocket's client stand in for it while the shell loads.
local function house_so_far()
  return json.encode(default_house, {})
end
local offline = {
  house_download = {get = function() return house_so_far() end},
  ["socket.http"] = {request = function(request)
    if type(request) == "table" then
      if request.sink then request.sink(house_so_far()) end
      return 1, 200, {}, "HTTP/1.1 200 OK"
    end
    return house_so_far(), 200, {}, "HTTP/1.1 200 OK"
  end},
}
-- The shell's start after its window: its modules, the reader `sr` and the seeded random numbers.
for name, stand_in in pairs(offline) do package.loaded[name] = stand_in end
require("start_shell")()
for name in pairs(offline) do package.loaded[name] = nil end
http = require("socket.http")
http.TIMEOUT = 3

if source_extras then
  package.path = source_extras .. "/?;" .. package.path
end

-- A game starts with the menu music loaded and stopped, as the shell leaves it: a loop heard at
-- the player's music level.
music = tqx.sound()
music:load("sounds/menu_music.opus", "music")
music.loops = true

local minigame_file = require("minigame_file")
local name = target
local by_path = target:find("/", 1, true) ~= nil
if by_path then
  name = target:match("([^/]+)$")
  if not name then error("not a game file: " .. target, 0) end
end
local id = minigame_file.id(name)
minigame_file.starting(id)
if by_path then
  minigame_file.preload(id, target)
else
  -- Found as the shell finds it, in the source tree's extras/ first.
  local folders = {"extras"}
  if source_extras then table.insert(folders, 1, source_extras) end
  minigame_file.find_listed_file(name, id, folders)
  if not package.preload[id] and not package.searchpath(id, package.path) then
    local where = lfs.currentdir() .. "/extras"
    if source_extras then where = source_extras .. " or " .. where end
    error("no minigame " .. name .. " in " .. where, 0)
  end
end

-- Under the shell's watch, as the shell plays it: a game that goes 5 seconds without a rest or
-- keeps too much memory is stopped, holding Escape for 2 seconds leaves it, and one the watch
-- cannot reach ends the runner (status 75). An error keeps its traceback.
local function play()
  require(id)
  local entry = _G["run_game_" .. id]
  if type(entry) ~= "function" then
    error("the minigame " .. id .. " defines no function run_game_" .. id, 0)
  end
  return xpcall(entry, debug.traceback)
end
local results = {tqx.guarded_call(play)}
if not results[1] then
  local why, kind = results[2], results[3]
  if kind == "left" then
    print("run_game_" .. id .. ": you left the game (Escape held)")
    return
  elseif kind == "exit" then
    print("run_game_" .. id .. ": " .. tostring(why) .. "; only the game ended")
    return
  end
  error(why, 0)
end
if not results[2] then error(results[3], 0) end
local shown = {}
for i = 1, math.max(table.maxn(results) - 2, 1) do shown[i] = tostring(results[i + 2]) end
print("run_game_" .. id .. " returned " .. table.concat(shown, ", ") ..
  (results[3] == true and " (lost)" or ""))
