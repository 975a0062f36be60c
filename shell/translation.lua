-- The player's language for the shell's and the kit's texts, from the program's catalogs:
--   local tr = require("translation")
--   local _, ngettext, fill = tr._, tr.ngettext, tr.fill
--   say(fill(ngettext("{n} game played", "{n} games played", n), {n = n}))
-- N_(text) only marks a text for the catalog; _() translates it where it is used. A whole
-- sentence is one text, its changing parts named places ({n}, {game}) the translation may move.
local M = {}

function M._(text, domain)
  if type(text) ~= "string" or text == "" then return text end
  return tqx.gettext(text, domain)
end

function M.N_(text)
  return text
end

function M.ngettext(one, many, n, domain)
  return tqx.ngettext(one, many, tonumber(n) or 0, domain)
end

-- The text with each {name} replaced by values[name]; a place without a value stays as written.
function M.fill(text, values)
  return (string.gsub(text, "{([%w_]+)}", function(name)
    local value = values[name]
    if value == nil then return nil end
    return tostring(value)
  end))
end

-- The file of a text in the player's language, beside the English one ("README.es" for
-- "README"), when there is one; else the file itself.
function M.file(path)
  local language = tqx.language()
  if language == "" then return path end
  local candidates = {language, (string.match(language, "^[^_.@]+"))}
  for _, code in ipairs(candidates) do
    local translated = path .. "." .. code
    local f = io.open(translated, "r")
    if f then
      f:close()
      return translated
    end
  end
  return path
end

return M
