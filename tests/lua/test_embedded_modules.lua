-- Modules linked into the program are found by require with no file on disk.
local t = require("testlib")

package.path = ""
package.cpath = ""
local json = require("dkjson")
t.eq(type(json.encode), "function", "dkjson is embedded")
t.eq(json.encode({1, "two", true}), '[1,"two",true]', "embedded dkjson encodes")
local v = json.decode('{"rooms":[{"name":"Porch"}]}')
t.eq(v.rooms[1].name, "Porch", "embedded dkjson decodes")
local ok, err = pcall(require, "surely_not_a_module")
t.eq(ok, false, "an unknown module is not found")
t.truthy(tostring(err):find("surely_not_a_module", 1, true), "the error names the module")
