-- The shell's helpers as minigames call them: the built-in house, format_time and arrow_movement
-- (held keys, the timer and the sound pool are the minigame's own globals; here they are
-- stand-ins that record what the helper asks of them).
local t = require("testlib")

json = require("dkjson")
require("lfs")
-- No network here: the house download fails the way an unreachable server does.
package.loaded.house_download = {get = function(url)
  requested_url = url
  return nil, "network is unreachable"
end}
require("globals")

t.eq(requested_url, os.getenv("GLOAM_MANOR_HOUSE_URL") or requested_url,
  "the download asks for the address the environment gives")
t.truthy(requested_url:match("/gloam%-manor%-v2%.json$"), "the house document's path")

-- The built-in house, room by room.
local built_in = {
  {"porch", "sounds/walk_on_porch.opus", 1, {{"dunk_the_fruit", false}, {"spooky_jumble", true}}},
  {"back yard", "sounds/walk_in_backyard.opus", 0,
    {{"gourd_dash", false}, {"hag_construct", false}}},
  {"celler", "sounds/walk_into_celler.opus", 0, {{"flee_the_vault", false}}},
  {"living room", "sounds/walk_into_living_room.opus", 0,
    {{"ring_toss", false}, {"bone_minstrel", false}}},
}
t.eq(house, default_house, "house is default_house")
t.eq(#house, #built_in, "the built-in house has four rooms")
for i, room in ipairs(built_in) do
  local what = "room " .. i
  t.eq(house[i].name, room[1], what .. " name")
  t.eq(house[i].sound, room[2], what .. " sound")
  t.eq(house[i].testing, room[3], what .. " testing count")
  t.eq(#house[i].games, #room[4], what .. " game count")
  for j, game in ipairs(room[4]) do
    t.eq(house[i].games[j].name, game[1], what .. " game " .. j)
    t.eq(house[i].games[j].testing, game[2], what .. " game " .. j .. " testing")
  end
end
t.eq(next_diagonal, "x", "next_diagonal starts on x")
t.eq(testing_mode, false, "testing games are hidden")
t.eq(type(buy_url), "string", "buy_url is set")

-- house_from_text: the one decode and check of a house document, from the server or the saved
-- file. A house, or nil and the reason the log gives.
local deep = string.rep("[", 5000) .. string.rep("]", 5000)
local refused = {
  {"[]", "not a list of rooms"},
  {"42", "not a list of rooms"},
  {"null", "not a list of rooms"},
  {'{"name":"porch"}', "not a list of rooms"},
  {'[{"sound":"a.opus","games":[]},{"name":""}]', "not a list of rooms"},
  {'[{"name":"a"}, 7]', "room 2 is not an object"},
  {deep, "nested too deeply"},
  {'[{"name":"a","x":' .. string.rep("[", 40) .. string.rep("]", 40) .. "}]", "nested too deeply"},
  -- Keys the decoder takes but the saved copy could never be written with.
  {'[{"name":"porch","games":[],[1]:2}]', "a key that is not a string"},
  {'[{"name":"porch",true:3}]', "a key that is not a string"},
  -- The encoder writes an object whose only number is "n" as a list that long: the saving of this
  -- one would never end.
  {'[{"name":"porch","games":[{"name":"g"},{"n":1e308}]}]', "an object that would be saved as a list"},
  {'[{"name":"porch","x":{"n":3}}]', "an object that would be saved as a list"},
}
for _, case in ipairs(refused) do
  local house_value, reason = house_from_text(case[1])
  t.eq(house_value, nil, "refused: " .. case[1]:sub(1, 40))
  t.eq(reason, case[2], "the reason for " .. case[1]:sub(1, 40))
end
local none, why = house_from_text('{"rooms": [')
t.eq(none, nil, "text that is not JSON is refused")
t.eq(type(why), "string", "with the decoder's message")
t.eq(house_from_text(nil), nil, "no text is no house")
-- Brackets inside strings are text, not nesting.
local one = house_from_text('[{"name":"' .. string.rep("[", 100) .. '\\\"","games":[]}]')
t.eq(one and #one, 1, "a room whose name is full of brackets is a house")
local two = house_from_text('[{"name":"porch","testing":1,"games":[{"name":"g","testing":false}]},' ..
  '{"name":5}]')
t.eq(two and two[1].games[1].name, "g", "a valid house decodes")
t.eq(two and two[2].name, 5, "a room named by a number is a room")
local with_n = house_from_text('[{"name":"porch","n":1e308,"games":[]}]')
t.eq(with_n and with_n[1].n, 1e308, "an object with other members beside n is saved as an object")

-- A room or game whose name is only control characters or white space would be a silent menu
-- item: it is named by its place. Names with something to say keep it.
local unnamed = house_from_text('[{"name":"porch","games":[]},' ..
  '{"name":"\\u0001\\u0007\\u001f\\u007f","games":[{"name":"\\t\\r\\n "},{"name":"ring_toss"},' ..
  '{"name":"\\u0085\\u009f"}]},' ..
  '{"name":" ","games":[]},{"name":"\\u0001attic","games":[{"name":"\\ufffd"}]}]')
t.eq(unnamed and unnamed[2].name, "Room 2", "a room named by control characters")
t.eq(unnamed and unnamed[2].games[1].name, "Game 1", "a game named by control characters")
t.eq(unnamed and unnamed[2].games[2].name, "ring_toss", "a game with a name keeps it")
t.eq(unnamed and unnamed[2].games[3].name, "Game 3", "a game named by C1 control characters")
t.eq(unnamed and unnamed[3].name, "Room 3", "a room named by a space")
t.eq(unnamed and unnamed[4].name, "\1attic", "a name with words beside a control character")
t.eq(unnamed and unnamed[4].games[1].name, "\239\191\189", "a replacement character is spoken")
t.eq(unnamed and unnamed[1].name, "porch", "the other rooms keep their names")

-- format_time: the examples a player hears.
local times = {
  {0, "0 seconds"}, {1, "1 second"}, {2, "2 seconds"}, {59, "59 seconds"}, {60, "1 minute"},
  {61, "1 minute and 1 second"}, {119, "1 minute and 59 seconds"}, {120, "2 minutes"},
  {125, "2 minutes and 5 seconds"}, {3600, "60 minutes"}, {30.5, "30.5 seconds"},
  {60.5, "1 minute"}, {0.5, "0 seconds"}, {-5, "0 seconds"}, {1.5, "1.5 seconds"},
}
for _, case in ipairs(times) do
  t.eq(format_time(case[1]), case[2], "format_time(" .. case[1] .. ")")
end
t.eq(format_time(1e15):match("^%d+ minutes and 40 seconds$") ~= nil, true,
  "format_time of a huge number returns")

-- arrow_movement's stand-ins.
local K = tqx.keys
local held = {}
kb = {key_down = function(_, key) return held[key] == true end}
local plays = {}
pool = {
  play_2d = function(_, file, lx, ly, angle, sx, sy, looping)
    plays[#plays + 1] = table.concat({"2d", file, lx, ly, angle, sx, sy, tostring(looping)}, " ")
    return 0
  end,
  play_stationary = function(_, file, looping)
    plays[#plays + 1] = table.concat({"stationary", file, tostring(looping)}, " ")
    return 0
  end,
}
move_timer = tqx.timer(1000) -- never ticks during the test: the count is what we set
local function hold(...)
  held = {}
  for _, name in ipairs({...}) do held[K["KEY_" .. name]] = true end
end
local function at(px, py, pprev_x, pprev_y)
  x, y, prev_x, prev_y, max_x, max_y, moved = px, py, pprev_x or px, pprev_y or py, 5, 5, false
  plays = {}
end
local function state() return string.format("(%d,%d) prev (%d,%d)", x, y, prev_x, prev_y) end

-- Edge sounds by argument count.
local edge_cases = {
  {{"u", "r", "d", "l"}, {"u", "r", "d", "l"}},
  {{"u", "r", "d"}, {"u", "r", "d", "r"}},
  {{"u", "r"}, {"u", "r", "u", "r"}},
  {{"a"}, {"a", "a", "a", "a"}},
  {{}, {"", "", "", ""}},
}
hold()
for _, case in ipairs(edge_cases) do
  arrow_movement(unpack(case[1]))
  t.same_list({up, right, down, left}, case[2], #case[1] .. " edge sounds: up right down left")
  t.same_list(edges, case[1], #case[1] .. " edge sounds: edges")
end
arrow_movement("u", "r", "d", "l")
at(3, 3)
move_timer.count = 1
hold("RIGHT")
arrow_movement("1", "2", "3", "4", "5")
t.same_list({up, right, down, left}, {"u", "r", "d", "l"}, "five edge sounds keep the old ones")
t.eq(x, 4, "five edge sounds: the movement still runs")
t.truthy(t.read_file("errors.log"):find(
  "Error in arrow_movement -- wrong number of parameters -- got 5, expected 0-4!", 1, true),
  "five edge sounds are logged")

-- Holding right and up from (1, 1) alternates the axes, one step per call.
at(1, 1)
next_diagonal = "x"
hold("RIGHT", "UP")
local expected_steps = {"(2,1) prev (1,1)", "(2,2) prev (1,1)", "(3,2) prev (2,1)",
  "(3,3) prev (2,2)"}
for i, want in ipairs(expected_steps) do
  moved = false
  move_timer.count = 1
  arrow_movement("u", "r", "d", "l")
  t.eq(state(), want, "right and up, call " .. i)
  t.eq(moved, true, "right and up, call " .. i .. " moved")
end

-- One case per call, first match wins; straight moves set the next diagonal axis.
local moves = {
  {{"RIGHT", "UP", "LEFT", "DOWN"}, "x", "(4,3)", "y"},
  {{"LEFT", "UP"}, "x", "(2,3)", "y"}, {{"LEFT", "UP"}, "y", "(3,4)", "x"},
  {{"RIGHT", "DOWN"}, "y", "(3,2)", "x"}, {{"LEFT", "DOWN"}, "x", "(2,3)", "y"},
  {{"RIGHT"}, "x", "(4,3)", "y"}, {{"LEFT"}, "x", "(2,3)", "y"},
  {{"UP"}, "y", "(3,4)", "x"}, {{"DOWN"}, "y", "(3,2)", "x"},
  {{"RIGHT", "LEFT"}, "x", "(4,3)", "y"}, {{"UP", "DOWN"}, "y", "(3,4)", "x"},
}
for _, case in ipairs(moves) do
  local what = table.concat(case[1], "+") .. " from next_diagonal " .. case[2]
  at(3, 3)
  next_diagonal = case[2]
  move_timer.count = 1
  hold(unpack(case[1]))
  arrow_movement("u", "r", "d", "l")
  t.eq(string.format("(%d,%d)", x, y), case[3], what .. ": position")
  t.eq(next_diagonal, case[4], what .. ": next diagonal")
end

-- A timer at 0 holds every move back.
at(3, 3)
move_timer.count = 0
hold("RIGHT")
arrow_movement("u", "r", "d", "l")
t.eq(state() .. tostring(moved), "(3,3) prev (3,3)false", "timer at 0: no move")

-- Borders: the edge sound plays once per arrival, two cells beyond the edge, and resets the timer.
local borders = {
  {"RIGHT", 5, 3, 4, 3, "2d r 5 3 0 7 3 false"},
  {"LEFT", 1, 3, 2, 3, "2d l 1 3 0 -1 3 false"},
  {"UP", 3, 5, 3, 4, "stationary u false"},
  {"DOWN", 3, 1, 3, 2, "stationary d false"},
}
for _, case in ipairs(borders) do
  local what = case[1] .. " at the border"
  at(case[2], case[3], case[4], case[5])
  hold(case[1])
  move_timer.count = 3
  arrow_movement("u", "r", "d", "l")
  t.same_list(plays, {case[6]}, what .. ": the first push plays the edge sound")
  t.eq(move_timer.count, 0, what .. ": the timer is reset")
  t.eq(string.format("(%d,%d)", x, y), string.format("(%d,%d)", case[2], case[3]),
    what .. ": no move")
  t.eq(moved, false, what .. ": moved stays false")
  move_timer.count = 3
  arrow_movement("u", "r", "d", "l")
  t.same_list(plays, {case[6]}, what .. ": pushing again plays nothing")
end

-- Away from the right border and back: the sound plays again on the new arrival.
at(5, 3, 5, 3)
hold("LEFT")
move_timer.count = 1
arrow_movement("u", "r", "d", "l")
hold("RIGHT")
move_timer.count = 1
arrow_movement("u", "r", "d", "l")
t.eq(state(), "(5,3) prev (4,3)", "back at the right border")
move_timer.count = 1
arrow_movement("u", "r", "d", "l")
t.same_list(plays, {"2d r 5 3 0 7 3 false"}, "arriving again plays the edge sound again")

-- Right and down at the right border: the x step bumps, the y step moves.
at(5, 3, 4, 3)
next_diagonal = "x"
hold("RIGHT", "DOWN")
move_timer.count = 1
arrow_movement("u", "r", "d", "l")
t.same_list(plays, {"2d r 5 3 0 7 3 false"}, "right and down at the border: bump on x")
move_timer.count = 1
arrow_movement("u", "r", "d", "l")
t.eq(state(), "(5,2) prev (5,3)", "right and down at the border: then a step down")
move_timer.count = 1
arrow_movement("u", "r", "d", "l")
t.eq(#plays, 1, "right and down at the border: no second bump")

-- No edge sounds given: a bump is silent.
at(5, 3, 4, 3)
hold("RIGHT")
move_timer.count = 1
arrow_movement()
t.eq(#plays, 0, "no edge sounds: nothing played at the border")
