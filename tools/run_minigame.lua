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
-- reaches the script host, which prints it with its traceback and ends with status 1.
local target, source_extras = tqx.arg[3], tqx.arg[4]
if type(target) ~= "string" or target == "" then
  error("usage: tqx-host run_minigame.lua GAME (a game in extras/, or the path of a game file)", 0)
end
if source_extras == "" then source_extras = nil end

-- What the start module does before its logo.
tqx.game_window("Gloam Manor", true)

-- The shell asks the game-info server for the house while it loads. A game being written needs no
-- server: the house the shell already has (its saved copy, else the built-in one) is handed back as
-- the server's answer, so nothing is fetched and nothing is logged about it. Both the shell's own
-- HTTP client and LuaSocket's stand in for the download while the shell loads.
local function house_so_far()
  return json.encode(default_house, {})
end
local offline = {
  house_http = {get = function() return house_so_far() end},
  ["socket.http"] = {request = function(request)
    if type(request) == "table" then
      if request.sink then request.sink(house_so_far()) end
      return 1, 200, {}, "HTTP/1.1 200 OK"
    end
    return house_so_far(), 200, {}, "HTTP/1.1 200 OK"
  end},
}
for name, stand_in in pairs(offline) do package.loaded[name] = stand_in end
json = require("dkjson")
require("requires")
for name in pairs(offline) do package.loaded[name] = nil end
http = require("socket.http")

if source_extras then
  package.path = source_extras .. "/?;" .. package.path
end

sr = tqx.screen_reader()
math.randomseed(os.time())
for _ = 1, 5 do math.random() end
-- A game starts with the menu music loaded and stopped, as the shell leaves it.
music = tqx.sound()
music:load("sounds/menu_music.opus")

local function file_exists(path)
  local f = io.open(path, "r")
  if f then f:close() end
  return f ~= nil
end

local name = target
local file
if target:find("/", 1, true) then
  name = target:match("([^/]+)$")
  if not name then error("not a game file: " .. target, 0) end
  file = target
elseif source_extras and file_exists(source_extras .. "/" .. name) then
  file = source_extras .. "/" .. name
elseif file_exists("extras/" .. name) then
  file = "extras/" .. name
end
local id = (string.gsub(name, " ", "_"))
if file then
  local chunk, problem = loadfile(file)
  if not chunk then error(problem, 0) end
  package.preload[id] = chunk
elseif not package.searchpath(id, package.path) then
  local where = lfs.currentdir() .. "/extras"
  if source_extras then where = source_extras .. " or " .. where end
  error("no minigame " .. name .. " in " .. where, 0)
end

require(id)
local entry = _G["run_game_" .. id]
if type(entry) ~= "function" then
  error("the minigame " .. id .. " defines no function run_game_" .. id, 0)
end
local results = {entry()}
local shown = {}
for i = 1, math.max(table.maxn(results), 1) do shown[i] = tostring(results[i]) end
print("run_game_" .. id .. " returned " .. table.concat(shown, ", ") ..
  (results[1] == true and " (lost)" or ""))
