-- Search paths for scripts and native modules, then the run-time modules and the shell's own.
respath = tqx.get_resources_path()
tqx.log("Resources path: " .. respath .. "\n")

-- The working directory first, then the program's own directory (respath already ends in "/").
package.path = "./?.lua;./?;./extras/?;" .. respath .. "/?.lua;" .. respath .. "/?;" ..
  respath .. "/extras/?;" .. package.path
tqx.log("Lua path: " .. package.path .. "\n")
package.cpath = respath .. "/?.so;" .. package.cpath
tqx.log("Lua module path: " .. package.cpath .. "\n")

require("lfs")
json = require("dkjson")
http = require("socket.http")
-- A game's request may not wait on a silent server longer than a game may go without a rest
-- (tqx.guarded_call): each wait of the request gives up after this many seconds.
http.TIMEOUT = 3
require("globals")
require("game_menu")
