-- The core of tqx as scripts see it: arguments, key codes, paths, rest, log, clipboard.
local t = require("testlib")

-- tqx.arg: the host passes its command line as the game does, program path first.
local a = tqx.arg
t.eq(type(a), "table", "tqx.arg is a table")
t.eq(#a, 2, "tqx.arg holds the program path and the script")
t.truthy(a[1]:match("tqx%-host$"), "tqx.arg[1] is the program path")
t.truthy(a[2]:match("test_tqx_namespace%.lua$"), "tqx.arg[2] is the script")
local b = tqx.arg
t.truthy(a ~= b, "every read of tqx.arg is a new table")
a[1] = "changed"
t.truthy(tqx.arg[1] ~= "changed", "changing a read copy leaves the stored list")
tqx.arg = {"x", "", "with space", 5}
t.same_list(tqx.arg, {"x", "", "with space", "5"}, "assigning a table replaces the list")
t.raises(function() tqx.arg = "x" end, "table expected, got string", "assigning a string")
t.raises(function() tqx.arg = nil end, "table expected, got nil", "assigning nil")
t.eq(#tqx.arg, 4, "a rejected assignment keeps the list")

-- tqx.keys: Allegro's key codes by runs, as the reference gives them (docs/core.md, tqx.keys).
local K = tqx.keys
local runs = {
  {"KEY_A", 1}, {"KEY_Z", 26}, {"KEY_0", 27}, {"KEY_9", 36}, {"KEY_PAD_0", 37}, {"KEY_PAD_9", 46},
  {"KEY_F1", 47}, {"KEY_F12", 58}, {"KEY_ESCAPE", 59}, {"KEY_BACKSPACE", 63}, {"KEY_ENTER", 67},
  {"KEY_BACKSLASH", 70}, {"KEY_COMMA", 72}, {"KEY_SPACE", 75}, {"KEY_LEFT", 82}, {"KEY_RIGHT", 83},
  {"KEY_UP", 84}, {"KEY_DOWN", 85}, {"KEY_PAD_ENTER", 91}, {"KEY_KANJI", 102},
  {"KEY_VOLUME_UP", 108}, {"KEY_UNKNOWN", 128}, {"KEY_MODIFIERS", 215}, {"KEY_LSHIFT", 215},
  {"KEY_CAPSLOCK", 226}, {"KEY_MAX", 227},
}
for _, r in ipairs(runs) do t.eq(K[r[1]], r[2], "tqx.keys." .. r[1]) end
local order = {
  "A","B","C","D","E","F","G","H","I","J","K","L","M","N","O","P","Q","R","S","T","U","V","W","X",
  "Y","Z","0","1","2","3","4","5","6","7","8","9","PAD_0","PAD_1","PAD_2","PAD_3","PAD_4","PAD_5",
  "PAD_6","PAD_7","PAD_8","PAD_9","F1","F2","F3","F4","F5","F6","F7","F8","F9","F10","F11","F12",
  "ESCAPE","TILDE","MINUS","EQUALS","BACKSPACE","TAB","OPENBRACE","CLOSEBRACE","ENTER","SEMICOLON",
  "QUOTE","BACKSLASH","COMMA","FULLSTOP","SLASH","SPACE","INSERT","DELETE","HOME","END","PGUP",
  "PGDN","LEFT","RIGHT","UP","DOWN","PAD_SLASH","PAD_ASTERISK","PAD_MINUS","PAD_PLUS","PAD_DELETE",
  "PAD_ENTER","PRINTSCREEN","PAUSE","ABNT_C1","YEN","KANA","CONVERT","NOCONVERT","AT","CIRCUMFLEX",
  "COLON2","KANJI","VOLUME_UP","VOLUME_DOWN","SEARCH","DPAD_CENTER","BUTTON_X","BUTTON_Y",
  "DPAD_UP","DPAD_DOWN","DPAD_LEFT","DPAD_RIGHT","SELECT","START","BUTTON_L1","BUTTON_R1",
  "BUTTON_L2","BUTTON_R2","BUTTON_A","BUTTON_B","THUMBL","THUMBR","UNKNOWN",
}
-- Each run counts up by one: 1..70, then 72..102, then 108..128.
local expected = 1
for i, name in ipairs(order) do
  if name == "COMMA" then expected = 72 elseif name == "VOLUME_UP" then expected = 108 end
  t.eq(K["KEY_" .. name], expected, "tqx.keys.KEY_" .. name .. " (entry " .. i .. ")")
  expected = expected + 1
end
local mods = {"LSHIFT","RSHIFT","LCTRL","RCTRL","ALT","ALTGR","LWIN","RWIN","MENU","SCROLLLOCK",
  "NUMLOCK","CAPSLOCK"}
for i, name in ipairs(mods) do t.eq(K["KEY_" .. name], 214 + i, "tqx.keys.KEY_" .. name) end
t.eq(#order + 1 + #mods + 1, 136, "the table has 136 names")
t.eq(K.KEY_MODIFIERS == K.KEY_LSHIFT, true, "KEY_MODIFIERS equals KEY_LSHIFT")
t.eq(K.KEY_BACKSLASH2, nil, "a name not in the table is nil")
t.raises(function() K.KEY_A = 5 end, "read-only", "writing tqx.keys.KEY_A")
t.eq(K.KEY_A, 1, "tqx.keys.KEY_A unchanged after the write")
t.raises(function() K.KEY_NEW = 5 end, "KEY_NEW", "adding a key")
t.eq(K.KEY_NEW, nil, "no key added")

-- rest takes seconds, numeric strings too; other values are errors. Nothing has installed the
-- platform system yet: resting must not depend on it.
tqx.rest(0)
tqx.rest(-1)
tqx.rest(0 / 0)
tqx.rest(0.01)
tqx.rest("0.01")
t.raises(function() tqx.rest({}) end, "number expected, got table", "rest with a table")
t.raises(function() tqx.rest() end, "number expected, got no value", "rest without an argument")

-- Paths end in "/"; the data path is not created.
local data = tqx.get_data_path("GloamTestOrg", "GloamTestApp")
t.eq(data:sub(-1), "/", "get_data_path ends with /")
t.truthy(data:find("GloamTestApp", 1, true), "get_data_path names the application")
t.eq(os.rename(data, data), nil, "get_data_path does not create the directory")
local res = tqx.get_resources_path()
t.eq(res:sub(-1), "/", "get_resources_path ends with /")
local host_dir = b[1]:gsub("[^/]+$", "")
t.eq(res, host_dir, "get_resources_path is the program's directory")

-- log writes verbatim into errors.log in the working directory.
tqx.log("a")
tqx.log("b")
tqx.log(" 50%d%s\n")
tqx.log(nil)
tqx.log(7)
t.eq(t.read_file("errors.log"), "ab 50%d%s\n7", "errors.log holds the texts verbatim")

-- No window yet: the clipboard adaptor refuses.
t.eq(tqx.copy_to_clipboard("x"), false, "copy_to_clipboard without a window")
