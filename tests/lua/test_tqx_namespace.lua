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

-- tqx.keys: every name and value is held to the reference by test_reference_drift.lua, a write
-- of one by test_script_errors.lua; here, what the table does with a name it lacks.
local K = tqx.keys
t.eq(K.KEY_BACKSLASH2, nil, "a name not in the table is nil")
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
