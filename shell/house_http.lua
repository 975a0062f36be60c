-- The house download's HTTP client: one GET over plain HTTP/1.1, every read bounded and one
-- deadline over the whole download, name lookup and redirects included.
--
-- get(url, limits) fetches a document; read_reply(source, limits) parses one reply from a byte
-- source and needs no network. limits (all optional): seconds, body, line, headers, redirects.
local socket = require("socket")

local M = {}

-- A house document is a few kilobytes and its server's headers a few hundred bytes: far more than
-- either is no house server. Whatever the server sends, memory stays within a few hundred KiB.
M.defaults = {
  seconds = 5, -- the whole download, from the name lookup to the last byte
  body = 65536, -- the document
  line = 8192, -- one status, header, chunk size or trailer line
  headers = 100, -- header and trailer lines of one reply
  redirects = 5, -- redirects followed; the reply after the last one is taken as it is
}

local function settings(limits)
  local s = {}
  for k, v in pairs(M.defaults) do s[k] = (limits and limits[k]) or v end
  return s
end

local function too_large(s) return "house document larger than " .. s.body .. " bytes" end

-- A buffered reader over source(max), which returns 1 to max bytes, or nil and why not ("closed"
-- at the end). Every read asks the source for no more than the caller still accepts.
local function reader(source)
  local buffer, at = "", 1
  local r = {}

  local function more(max)
    local data, problem = source(max)
    if not data then return nil, problem or "closed" end
    if type(data) ~= "string" or #data == 0 or #data > max then return nil, "bad read" end
    buffer = string.sub(buffer, at) .. data
    at = 1
    return true
  end

  -- The next line without its end (CRLF or LF), or nil and why not.
  function r.line(limit)
    while true do
      local stop = string.find(buffer, "\n", at, true)
      if stop then
        local text = string.sub(buffer, at, stop - 1)
        at = stop + 1
        if string.sub(text, -1) == "\r" then text = string.sub(text, 1, -2) end
        if #text > limit then return nil, "header line longer than " .. limit .. " bytes" end
        return text
      end
      local have = #buffer - at + 1
      -- A line may still end in "\r\n" past its limit; anything longer never fits.
      if have > limit + 1 then return nil, "header line longer than " .. limit .. " bytes" end
      local ok, problem = more(math.min(4096, limit + 2 - have))
      if not ok then return nil, problem end
    end
  end

  -- Exactly n bytes (n small enough to be accepted), appended to parts.
  function r.exactly(n, parts)
    while n > 0 do
      if at > #buffer then
        local ok, problem = more(math.min(n, 16384))
        if not ok then return nil, problem end
      end
      local take = math.min(n, #buffer - at + 1)
      parts[#parts + 1] = string.sub(buffer, at, at + take - 1)
      at = at + take
      n = n - take
    end
    return true
  end

  -- Everything up to the end of the stream, at most limit bytes, appended to parts.
  function r.rest(limit, parts)
    local size = 0
    while true do
      if at <= #buffer then
        local piece = string.sub(buffer, at)
        at = #buffer + 1
        size = size + #piece
        if size > limit then return nil, "too large" end
        parts[#parts + 1] = piece
      end
      local ok, problem = more(math.min(16384, limit + 1 - size))
      if not ok then
        if problem == "closed" then return true end
        return nil, problem
      end
    end
  end

  return r
end

-- Header lines up to the empty one: a table of lower-case names to lists of values.
local function read_fields(r, s, fields, count)
  while true do
    local line, problem = r.line(s.line)
    if not line then return nil, problem end
    if line == "" then return fields, count end
    count = count + 1
    if count > s.headers then return nil, "more than " .. s.headers .. " header lines" end
    local name, value = string.match(line, "^([!#$%%&'*+%-.^_`|~%w]+):[ \t]*(.-)[ \t]*$")
    if not name then return nil, "malformed header line" end
    name = string.lower(name)
    fields[name] = fields[name] or {}
    table.insert(fields[name], value)
  end
end

local function chunked_body(r, s, parts)
  local size = 0
  while true do
    local line, problem = r.line(s.line)
    if not line then return nil, problem end
    local digits, rest = string.match(line, "^(%x+)(.*)$")
    if not digits or not (rest == "" or string.match(rest, "^[ \t]*;")) then
      return nil, "malformed chunk size"
    end
    digits = string.gsub(digits, "^0+", "")
    -- Read the size as text first: a number of many digits must never be taken for a length.
    if #digits > 8 then return nil, too_large(s) end
    local n = tonumber(digits ~= "" and digits or "0", 16)
    if n == 0 then
      local trailers, trailer_problem = read_fields(r, s, {}, 0)
      if not trailers then return nil, trailer_problem end
      return true
    end
    size = size + n
    if size > s.body then return nil, too_large(s) end
    local ok, read_problem = r.exactly(n, parts)
    if not ok then return nil, read_problem end
    local ending, end_problem = r.line(s.line)
    if not ending then return nil, end_problem end
    if ending ~= "" then return nil, "malformed chunk" end
  end
end

-- Reads one reply from source(max). Returns {status = number, headers = {name = {values}},
-- body = text}, or nil and why not. The body never exceeds limits.body.
function M.read_reply(source, limits)
  local s = settings(limits)
  local r = reader(source)
  local status, headers
  -- Interim replies (1xx) come before the real one; they count against the header lines.
  local count = 0
  repeat
    local line, problem = r.line(s.line)
    if not line then return nil, problem end
    local code = string.match(line, "^HTTP/1%.[01] (%d%d%d)")
    if not code then return nil, "malformed status line" end
    status = tonumber(code)
    count = count + 1
    if count > s.headers then return nil, "more than " .. s.headers .. " header lines" end
    local fields, counted = read_fields(r, s, {}, count)
    if not fields then return nil, counted end
    headers, count = fields, counted
  until status >= 200

  local parts = {}
  if status ~= 204 and status ~= 304 then
    local coding, length = headers["transfer-encoding"], headers["content-length"]
    if coding then
      if #coding ~= 1 or string.lower(coding[1]) ~= "chunked" then
        return nil, "unsupported transfer coding"
      end
      local ok, problem = chunked_body(r, s, parts)
      if not ok then return nil, problem end
    elseif length then
      for i = 2, #length do
        if length[i] ~= length[1] then return nil, "conflicting content lengths" end
      end
      local digits = string.match(length[1], "^0*(%d+)$")
      if not digits then return nil, "malformed content length" end
      if #digits > 9 or tonumber(digits) > s.body then return nil, too_large(s) end
      local ok, problem = r.exactly(tonumber(digits), parts)
      if not ok then return nil, problem end
    else
      local ok, problem = r.rest(s.body, parts)
      if not ok then return nil, problem == "too large" and too_large(s) or problem end
    end
  end
  return {status = status, headers = headers, body = table.concat(parts)}
end

-- An http address split into host, port and request target, or nil and why not.
local function split_url(url)
  if type(url) ~= "string" or string.find(url, "[%z\1-\32\127]") then
    return nil, "malformed address"
  end
  local scheme, authority, target = string.match(url, "^(%a[%w+.%-]*)://([^/?#]*)([^#]*)")
  if not scheme then return nil, "malformed address" end
  if string.lower(scheme) ~= "http" then
    -- A redirect may name a long address; the log gets its start.
    return nil, "unsupported address " .. string.sub(url, 1, 100)
  end
  local host, port = string.match(authority, "^(%[[%x:.]+%])(.*)$")
  if host then
    host = string.sub(host, 2, -2)
  else
    host, port = string.match(authority, "^([%w.%-]+)(.*)$")
  end
  if not host then return nil, "malformed address" end
  if port == "" then
    port = 80
  else
    port = tonumber(string.match(port, "^:(%d%d?%d?%d?%d?)$"))
    if not port or port < 1 or port > 65535 then return nil, "malformed address" end
  end
  if target == "" then target = "/" end
  if string.sub(target, 1, 1) ~= "/" then target = "/" .. target end
  return {host = host, port = port, authority = authority, target = target}
end

-- The address a Location value names, taken against the address that answered with it.
local function redirected(parts, location)
  if string.match(location, "^%a[%w+.%-]*:") then return location end
  if string.sub(location, 1, 2) == "//" then return "http:" .. location end
  if string.sub(location, 1, 1) == "/" then return "http://" .. parts.authority .. location end
  local path = string.match(parts.target, "^[^?]*") or "/"
  return "http://" .. parts.authority .. (string.match(path, "^(.*/)") or "/") .. location
end

local function left(deadline) return deadline - socket.gettime() end

local lookup_ready, ffi = false, nil

-- glibc's asynchronous lookup can be given up on at the deadline; the plain lookup cannot. The
-- declarations carry names of their own so that they never clash with a minigame's.
local function asynchronous_lookup()
  if lookup_ready then return ffi end
  lookup_ready = true
  local ok, module = pcall(require, "ffi")
  if not ok then return nil end
  ok = pcall(module.cdef, [[
    struct gloam_addrinfo {
      int ai_flags, ai_family, ai_socktype, ai_protocol;
      unsigned int ai_addrlen;
      void *ai_addr;
      char *ai_canonname;
      struct gloam_addrinfo *ai_next;
    };
    struct gloam_gaicb {
      const char *ar_name;
      const char *ar_service;
      const struct gloam_addrinfo *ar_request;
      struct gloam_addrinfo *ar_result;
      int ret;
      int reserved[5];
    };
    int gloam_getaddrinfo_a(int mode, struct gloam_gaicb *list[], int nitems, void *sevp)
      __asm__("getaddrinfo_a");
    int gloam_gai_error(struct gloam_gaicb *req) __asm__("gai_error");
    int gloam_gai_cancel(struct gloam_gaicb *req) __asm__("gai_cancel");
    const char *gloam_gai_strerror(int code) __asm__("gai_strerror");
    int gloam_getnameinfo(const void *sa, unsigned int salen, char *host, unsigned int hostlen,
                          char *serv, unsigned int servlen, int flags) __asm__("getnameinfo");
    void gloam_freeaddrinfo(struct gloam_addrinfo *res) __asm__("freeaddrinfo");
    void *gloam_calloc(size_t n, size_t size) __asm__("calloc");
    void gloam_free(void *p) __asm__("free");
  ]])
  if not ok or not pcall(function() return module.C.gloam_getaddrinfo_a end) then return nil end
  ffi = module
  return ffi
end

local EAI_INPROGRESS, EAI_CANCELED, EAI_ALLDONE = -100, -101, -103
local AF_INET, AF_INET6, SOCK_STREAM, NI_NUMERICHOST = 2, 10, 1, 1
-- The log says what LuaSocket's own lookup said for the failures a player meets.
local lookup_failures = {
  [-2] = "host or service not provided, or not known",
  [-3] = "temporary failure in name resolution",
  [-4] = "non-recoverable failure in name resolution",
  [-10] = "memory allocation failure",
}

local function lookup_failure(code)
  return lookup_failures[code] or string.lower(ffi.string(ffi.C.gloam_gai_strerror(code)))
end

-- The numeric addresses a finished request found, freeing them.
local function found_addresses(request)
  local C, addresses, text = ffi.C, {}, ffi.new("char[64]")
  local entry = request.ar_result
  while entry ~= nil do
    local family = entry.ai_family
    if (family == AF_INET or family == AF_INET6) and
      C.gloam_getnameinfo(entry.ai_addr, entry.ai_addrlen, text, 64, nil, 0, NI_NUMERICHOST) == 0
    then
      addresses[#addresses + 1] = ffi.string(text)
    end
    entry = entry.ai_next
  end
  if request.ar_result ~= nil then C.gloam_freeaddrinfo(request.ar_result) end
  return addresses
end

-- The numeric addresses of host, or nil and why not, by the deadline.
local function lookup(host, deadline)
  if string.match(host, "^%d+%.%d+%.%d+%.%d+$") or string.find(host, ":", 1, true) then
    return {host}
  end
  if not asynchronous_lookup() then
    -- Without the asynchronous call the lookup runs to its own end; it still counts against the
    -- deadline.
    local found, problem = socket.dns.getaddrinfo(host)
    if not found then return nil, problem end
    if left(deadline) <= 0 then return nil, "timeout" end
    local addresses = {}
    for _, entry in ipairs(found) do addresses[#addresses + 1] = entry.addr end
    return addresses
  end
  local C = ffi.C
  -- The request belongs to the resolver's thread until it finishes: its memory is freed only then,
  -- and never for a lookup given up at the deadline (a few bytes, once).
  local function allocate(ctype, size)
    return ffi.cast(ctype .. " *", C.gloam_calloc(1, size or ffi.sizeof(ctype)))
  end
  local request = allocate("struct gloam_gaicb")
  local hints = allocate("struct gloam_addrinfo")
  local name = allocate("char", #host + 1)
  local function release()
    C.gloam_free(request)
    C.gloam_free(hints)
    C.gloam_free(name)
  end
  if request == nil or hints == nil or name == nil then
    release()
    return nil, lookup_failure(-10)
  end
  ffi.copy(name, host)
  hints.ai_socktype = SOCK_STREAM
  request.ar_name = name
  request.ar_request = hints
  local started = C.gloam_getaddrinfo_a(1, ffi.new("struct gloam_gaicb *[1]", request), 1, nil)
  if started ~= 0 then
    release()
    return nil, lookup_failure(started)
  end
  local code = C.gloam_gai_error(request)
  while code == EAI_INPROGRESS do
    local wait = left(deadline)
    if wait <= 0 then
      local cancelled = C.gloam_gai_cancel(request)
      if cancelled == EAI_ALLDONE then found_addresses(request) end
      if cancelled == EAI_CANCELED or cancelled == EAI_ALLDONE then release() end
      return nil, "timeout"
    end
    socket.sleep(math.min(0.01, wait))
    code = C.gloam_gai_error(request)
  end
  local addresses = found_addresses(request)
  release()
  if code ~= 0 then return nil, lookup_failure(code) end
  if #addresses == 0 then return nil, lookup_failure(-2) end
  return addresses
end

-- A byte source over a connected socket whose every wait ends by the deadline.
local function socket_source(sock, deadline)
  local ended = false
  return function(max)
    if ended then return nil, "closed" end
    while true do
      local wait = left(deadline)
      if wait <= 0 then return nil, "timeout" end
      if not sock:dirty() then
        local readable = socket.select({sock}, nil, wait)
        if not readable or #readable == 0 then
          if left(deadline) <= 0 then return nil, "timeout" end
        end
      end
      sock:settimeout(0)
      local data, problem, partial = sock:receive(max)
      if data then return data end
      if partial and partial ~= "" then
        if problem == "closed" then ended = true end
        return partial
      end
      if problem ~= "timeout" then return nil, problem end
    end
  end
end

-- Connects to one of the host's addresses by the deadline.
local function connect(parts, deadline)
  local addresses, problem = lookup(parts.host, deadline)
  if not addresses then return nil, problem end
  for _, address in ipairs(addresses) do
    local wait = left(deadline)
    if wait <= 0 then return nil, "timeout" end
    local make = string.find(address, ":", 1, true) and socket.tcp6 or socket.tcp
    local sock
    sock, problem = make()
    if sock then
      sock:settimeout(wait)
      local ok
      ok, problem = sock:connect(address, parts.port)
      if ok then return sock end
      sock:close()
    end
  end
  return nil, problem
end

local redirects = {[301] = true, [302] = true, [303] = true, [307] = true, [308] = true}

-- One reply from url: the reply table of read_reply, or nil and why not.
local function fetch(parts, s, deadline)
  local sock, problem = connect(parts, deadline)
  if not sock then return nil, problem end
  local wait = left(deadline)
  if wait <= 0 then
    sock:close()
    return nil, "timeout"
  end
  sock:settimeout(wait)
  local sent
  sent, problem = sock:send("GET " .. parts.target .. " HTTP/1.1\r\nHost: " .. parts.authority ..
    "\r\nUser-Agent: Gloam Manor\r\nConnection: close\r\n\r\n")
  if not sent then
    sock:close()
    return nil, problem
  end
  local reply
  reply, problem = M.read_reply(socket_source(sock, deadline), s)
  sock:close()
  return reply, problem
end

-- GETs url: the body of the final reply whatever its status, or nil and why not.
function M.get(url, limits)
  local s = settings(limits)
  local deadline = socket.gettime() + s.seconds
  for hop = 0, s.redirects do
    local parts, problem = split_url(url)
    if not parts then return nil, problem end
    local reply
    reply, problem = fetch(parts, s, deadline)
    if not reply then return nil, problem end
    local location = reply.headers.location
    if not (redirects[reply.status] and location and hop < s.redirects) then
      return reply.body, reply.status
    end
    url = redirected(parts, location[1])
  end
end

return M
