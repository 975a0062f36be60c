-- The house download's reply parsing, fed from byte sources instead of a network: framing by
-- length, by chunks and by the end of the stream, and every limit holding however the bytes come.
local t = require("testlib")
local http = require("house_http")

local limits = {body = 100, line = 40, headers = 5}

-- A source giving text in pieces of at most size bytes, then the end; it counts what it gave.
local function source_of(text, size)
  local at, given = 1, 0
  local src = {}
  function src.read(max)
    if at > #text then return nil, "closed" end
    local n = math.min(max, size or max)
    local piece = string.sub(text, at, at + n - 1)
    at = at + #piece
    given = given + #piece
    return piece
  end
  function src.given() return given end
  return src
end

-- A source that repeats piece for ever after head.
local function endless(head, piece)
  local given, pending = 0, head
  local src = {}
  function src.read(max)
    if pending == "" then pending = piece end
    local out = string.sub(pending, 1, max)
    pending = string.sub(pending, #out + 1)
    given = given + #out
    return out
  end
  function src.given() return given end
  return src
end

local ok_json = '[{"name":"tower","games":[]}]'
local cases = {
  -- {what, reply, status or nil, body or error}
  {"by length", "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n[1,2,3]extra", 200, "[1,2,3]"},
  {"to the end", "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n" .. ok_json, 200,
    ok_json},
  {"bare line ends", "HTTP/1.1 404 Not Found\nContent-Length: 4\n\nnope", 404, "nope"},
  {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" ..
    "3;ext=1\r\n[1,\r\n0004\r\n2,3]\r\n0\r\nX-Trailer: a\r\n\r\n", 200, "[1,2,3]"},
  {"chunked wins over length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n" ..
    "transfer-encoding: Chunked\r\n\r\n2\r\n[]\r\n0\r\n\r\n", 200, "[]"},
  {"interim reply first",
    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]", 200, "[]"},
  {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 204, ""},
  {"body at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" .. string.rep("x", 100),
    200, string.rep("x", 100)},
  {"length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", nil,
    "house document larger than 100 bytes"},
  {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", nil,
    "house document larger than 100 bytes"},
  {"to the end over the limit", "HTTP/1.1 200 OK\r\n\r\n" .. string.rep("x", 101), nil,
    "house document larger than 100 bytes"},
  {"chunks over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" ..
    "40\r\n" .. string.rep("x", 64) .. "\r\n40\r\n", nil, "house document larger than 100 bytes"},
  {"chunk of 0x7fffffff", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\n", nil,
    "house document larger than 100 bytes"},
  {"chunk of 0xfffffffff", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\n",
    nil, "house document larger than 100 bytes"},
  {"zeros before a chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" ..
    "000000000000002\r\n[]\r\n0\r\n\r\n", 200, "[]"},
  {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", nil,
    "malformed chunk size"},
  {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" ..
    "2\r\n[]xx\r\n0\r\n\r\n", nil, "malformed chunk"},
  {"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", nil,
    "unsupported transfer coding"},
  {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n[]", nil,
    "conflicting content lengths"},
  {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\n[]", nil,
    "malformed content length"},
  {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n[]", nil, "closed"},
  {"no status line", "<html>hello</html>\r\n\r\n", nil, "malformed status line"},
  {"nothing", "", nil, "closed"},
  {"bad header", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", nil, "malformed header line"},
  {"long line", "HTTP/1.1 200 OK\r\nX: " .. string.rep("a", 40) .. "\r\n\r\n", nil,
    "header line longer than 40 bytes"},
  {"line at the limit", "HTTP/1.1 200 OK\r\nX: " .. string.rep("a", 37) .. "\r\n\r\n[]", 200, "[]"},
  {"too many headers", "HTTP/1.1 200 OK\r\n" .. string.rep("X: a\r\n", 5) .. "\r\n", nil,
    "more than 5 header lines"},
  {"interim replies count", string.rep("HTTP/1.1 100 Continue\r\n\r\n", 6), nil,
    "more than 5 header lines"},
}
for _, case in ipairs(cases) do
  for _, size in ipairs({1, 7, 100000}) do
    local what = case[1] .. " (" .. size .. "-byte reads)"
    local reply, problem = http.read_reply(source_of(case[2], size).read, limits)
    if case[3] then
      t.eq(problem, nil, what .. ": no error")
      t.eq(reply and reply.status, case[3], what .. ": status")
      t.eq(reply and reply.body, case[4], what .. ": body")
    else
      t.eq(reply, nil, what .. ": refused")
      t.eq(problem, case[4], what .. ": why")
    end
  end
end

-- Headers come back by lower-case name, every value kept.
local reply = http.read_reply(source_of("HTTP/1.1 302 Found\r\nLocation: /b\r\nSet-X: 1\r\n" ..
  "set-x: 2\r\nContent-Length: 0\r\n\r\n").read, limits)
t.eq(reply and reply.headers.location[1], "/b", "the location")
t.same_list(reply and reply.headers["set-x"], {"1", "2"}, "repeated headers")

-- A server that never stops: what is read stays within the limits, never the whole stream.
local floods = {
  {"endless line", endless("HTTP/1.1 200 OK\r\nX: ", "a"), "header line longer than 40 bytes"},
  {"endless headers", endless("HTTP/1.1 200 OK\r\n", "X: a\r\n"), "more than 5 header lines"},
  {"endless body", endless("HTTP/1.1 200 OK\r\n\r\n", "[1,"),
    "house document larger than 100 bytes"},
  {"endless chunk size", endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "0"),
    "header line longer than 40 bytes"},
  {"endless chunks", endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n"),
    "house document larger than 100 bytes"},
}
for _, case in ipairs(floods) do
  local result, problem = http.read_reply(case[2].read, limits)
  t.eq(result, nil, case[1] .. ": refused")
  t.eq(problem, case[3], case[1] .. ": why")
  t.truthy(case[2].given() < 1000, case[1] .. ": read " .. case[2].given() .. " bytes, not more")
end

-- The defaults the game downloads with.
t.eq(http.defaults.body, 65536, "a house document is at most 64 KiB")
t.eq(http.defaults.seconds, 5, "the whole download gets 5 s")
t.eq(http.defaults.redirects, 5, "five redirects are followed")

-- Addresses the client refuses before any connection.
local refused = {
  {"https://example.com/h.json", "unsupported address https://example.com/h.json"},
  {"ftp://example.com/h.json", "unsupported address ftp://example.com/h.json"},
  {"http://user@example.com/h.json", "malformed address"},
  {"http://example.com:99999/h.json", "malformed address"},
  {"http://example.com/h json", "malformed address"},
  {"http://example.com/h\r\nX: injected", "malformed address"},
  {"not an address", "malformed address"},
}
for _, case in ipairs(refused) do
  local body, problem = http.get(case[1])
  t.eq(body, nil, case[1] .. ": no body")
  t.eq(problem, case[2], case[1] .. ": why")
end
