-- Runs one minigame as the game's shell runs it, without the logo and the menus: the same window,
-- search paths, shell modules and globals (`sr`, `music`, the cue sounds, `show_message`,
-- `format_time`, ...), then the game's entry function. Started by tools/run_minigame.sh:
--
--   tqx-host run_minigame.lua GAME
--
-- in a game folder (sounds/, extras/). GAME is the name of a game in extras/, or the path of a
-- game file anywhere; a path's file name, spaces made "_", is the game's id.
local target = tqx.arg[3]
if type(target) ~= "string" or target == "" then
  error("usage: tqx-host run_minigame.lua GAME (a game in extras/, or the path of a game file)", 0)
end

-- What the start module does before its logo.
tqx.game_window("Gloam Manor", true)
require("requires")
sr = tqx.screen_reader()
math.randomseed(os.time())
for _ = 1, 5 do math.random() end
-- A game starts with the menu music loaded and stopped, as the shell leaves it.
music = tqx.sound()
music:load("sounds/menu_music.opus")

local name = target
if target:find("/", 1, true) then
  name = target:match("([^/]+)$")
  if not name then error("not a game file: " .. target, 0) end
  local id = (string.gsub(name, " ", "_"))
  local chunk, problem = loadfile(target)
  if not chunk then error(problem, 0) end
  package.preload[id] = chunk
else
  local id = (string.gsub(name, " ", "_"))
  local listed = io.open("extras/" .. name, "r")
  if listed then listed:close() end
  if not listed and not package.searchpath(id, package.path) then
    error("no minigame " .. name .. " in " .. lfs.currentdir() .. "/extras", 0)
  end
end

local results = {run_game(name)}
local shown = {}
for i = 1, math.max(#results, 1) do shown[i] = tostring(results[i]) end
local id = (string.gsub(name, " ", "_"))
print("run_game_" .. id .. " returned " .. table.concat(shown, ", ") ..
  (results[1] == true and " (lost)" or ""))
