// Metatables and metamethods behind registered classes and namespaces.
#include "binding/binding.h"

namespace binding {

namespace {

// Name of the property or variable being assigned, for the error message of a bad value.
const char* g_assigning = nullptr;
// The bound function whose arguments are being read, and whether it is a method.
const char* g_calling = nullptr;
bool g_calling_method = false;

struct assigning_scope {
    const char* saved;
    explicit assigning_scope(const char* name) : saved(g_assigning) { g_assigning = name; }
    ~assigning_scope() { g_assigning = saved; }
    assigning_scope(const assigning_scope&) = delete;
    assigning_scope& operator=(const assigning_scope&) = delete;
};

// Pushes "file:line: " of the nearest frame running script code, or "" if there is none. Lua's
// own errors name the caller's line; a setter runs one C frame below __newindex, so level 1
// alone would name no line.
void push_script_where(lua_State* L) {
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            return;
        }
    }
    lua_pushliteral(L, "");
}

// Raises the message on top of the stack, prefixed with the script's file and line.
[[noreturn]] void script_error(lua_State* L) {
    push_script_where(L);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
    throw 0; // lua_error does not return
}

const char* type_name_at(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TUSERDATA && lua_getmetatable(L, idx)) {
        lua_getfield(L, -1, "__name");
        const char* n = lua_tostring(L, -1);
        lua_pop(L, 2); // the name stays alive: the metatable holds it
        if (n) return n;
    }
    return luaL_typename(L, idx);
}

int lua_absindex_compat(lua_State* L, int idx) {
    return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

// __index of an object: upvalue 1 the methods, upvalue 2 the property getters.
int object_index(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (lua_isnil(L, -1)) return 1;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// __newindex of an object: upvalue 1 the setters, 2 the getters, 3 the class name.
int object_newindex(lua_State* L) {
    const char* key = lua_tostring(L, 2);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) {
        assigning_scope scope(key ? key : "?");
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    const char* cls = lua_tostring(L, lua_upvalueindex(3));
    if (!lua_isnil(L, -1))
        lua_pushfstring(L, "property '%s' of '%s' is read-only", key, cls);
    else
        lua_pushfstring(L, "'%s' has no property named '%s'", cls, key ? key : "?");
    script_error(L);
}

// Registry key of the table: engine object (light userdata) -> {field -> held value}.
const char held_key = 0;

// Pushes the table of what `owner` holds, creating it (and the registry table) when create is
// true; pushes nil when there is none.
void push_holds(lua_State* L, const void* owner, bool create) {
    lua_pushlightuserdata(L, const_cast<char*>(&held_key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        if (!create) return;
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(&held_key));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, const_cast<void*>(owner));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1) && create) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<void*>(owner));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

void release_holds(lua_State* L, const void* owner) {
    lua_pushlightuserdata(L, const_cast<char*>(&held_key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, const_cast<void*>(owner));
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int object_gc(lua_State* L) {
    auto* h = static_cast<object_holder*>(lua_touserdata(L, 1));
    if (h && h->owned && h->ptr) release_holds(L, h->ptr);
    if (h && h->owned && h->ptr && h->destroy) h->destroy(h->ptr);
    if (h) h->ptr = nullptr;
    return 0;
}

int object_tostring(lua_State* L) {
    auto* h = static_cast<object_holder*>(lua_touserdata(L, 1));
    lua_pushfstring(L, "%s: %p", type_name_at(L, 1), h ? h->ptr : nullptr);
    return 1;
}

int no_constructor(lua_State* L) {
    lua_pushfstring(L, "class '%s' has no constructor", lua_tostring(L, lua_upvalueindex(1)));
    script_error(L);
}

// __index of a namespace: upvalue 1 the variable getters.
int namespace_index(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isnil(L, -1)) return 1;
    lua_call(L, 0, 1);
    return 1;
}

// __newindex of a namespace: upvalue 1 the setters, 2 the getters, 3 the namespace name.
int namespace_newindex(lua_State* L) {
    const char* key = lua_tostring(L, 2);
    const char* ns = lua_tostring(L, lua_upvalueindex(3));
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) {
        assigning_scope scope(key ? key : "?");
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (!lua_isnil(L, -1))
        lua_pushfstring(L, "'%s.%s' is read-only", ns, key);
    else
        lua_pushfstring(L, "'%s' has no variable named '%s'", ns, key ? key : "?");
    script_error(L);
}

} // namespace

void raw_setfield(lua_State* L, int t, const char* name) {
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, t);
}

void type_error(lua_State* L, int idx, const char* expected) {
    if (g_assigning) {
        lua_pushfstring(L, "bad value for '%s' (%s expected, got %s)", g_assigning, expected,
                        type_name_at(L, idx));
        script_error(L);
    }
    if (g_calling) {
        lua_pushfstring(L, "bad argument #%d to '%s' (%s expected, got %s)",
                        g_calling_method ? idx - 1 : idx, g_calling, expected,
                        type_name_at(L, idx));
        script_error(L);
    }
    lua_pushfstring(L, "%s expected, got %s", expected, type_name_at(L, idx));
    luaL_argerror(L, idx, lua_tostring(L, -1));
    // luaL_argerror does not return; this satisfies [[noreturn]] for the compiler.
    throw 0;
}

void self_error(lua_State* L, const char* class_name) {
    if (g_calling) {
        lua_pushfstring(L, "bad argument #1 to '%s' (%s expected)", g_calling, class_name);
        script_error(L);
    }
    lua_pushfstring(L, "%s expected", class_name);
    luaL_argerror(L, 1, lua_tostring(L, -1));
    throw 0;
}

calling_scope::calling_scope(const char* name, bool method)
    : saved_name_(g_calling), saved_method_(g_calling_method) {
    g_calling = name;
    g_calling_method = method;
}
calling_scope::~calling_scope() {
    g_calling = saved_name_;
    g_calling_method = saved_method_;
}

void push_object(lua_State* L, const void* key, void* ptr, bool owned, void (*destroy)(void*)) {
    auto* h = static_cast<object_holder*>(lua_newuserdata(L, sizeof(object_holder)));
    h->ptr = ptr;
    h->owned = owned;
    h->destroy = destroy;
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        // Not registered: free what we own rather than leak it, then fail loudly.
        if (owned && destroy) destroy(ptr);
        h->ptr = nullptr;
        luaL_error(L, "object of an unregistered class");
    }
    lua_setmetatable(L, -2);
}

void hold_field(lua_State* L, const void* owner, int field_idx, int value_idx) {
    field_idx = lua_absindex_compat(L, field_idx);
    value_idx = lua_absindex_compat(L, value_idx);
    const bool holding = !lua_isnoneornil(L, value_idx);
    push_holds(L, owner, holding);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, field_idx);
    if (holding)
        lua_pushvalue(L, value_idx);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool is_object(lua_State* L, int idx, const void* key) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return false;
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

void* to_object(lua_State* L, int idx, const void* key) {
    if (!is_object(L, idx, key)) return nullptr;
    auto* h = static_cast<object_holder*>(lua_touserdata(L, idx));
    if (!h->ptr) luaL_error(L, "object used after it was destroyed");
    return h->ptr;
}

void open_class(lua_State* L, const void* key, const char* name, int ns_table, int* class_table,
                int* methods, int* getters, int* setters) {
    lua_newtable(L); // the class table, tqx.<name>
    *class_table = lua_gettop(L);
    lua_newtable(L);
    *methods = lua_gettop(L);
    lua_newtable(L);
    *getters = lua_gettop(L);
    lua_newtable(L);
    *setters = lua_gettop(L);

    lua_newtable(L); // the objects' metatable
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    lua_pushvalue(L, *methods);
    lua_pushvalue(L, *getters);
    lua_pushcclosure(L, &object_index, 2);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, *setters);
    lua_pushvalue(L, *getters);
    lua_pushstring(L, name);
    lua_pushcclosure(L, &object_newindex, 3);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, &object_gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, &object_tostring);
    lua_setfield(L, -2, "__tostring");
    lua_pushboolean(L, 0); // scripts cannot replace or inspect it through getmetatable
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_newtable(L); // the class table's metatable: calling the class constructs
    lua_pushstring(L, name);
    lua_pushcclosure(L, &no_constructor, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, *class_table);

    lua_pushvalue(L, *class_table);
    raw_setfield(L, ns_table, name);
}

void set_class_call(lua_State* L, int class_table, lua_CFunction f) {
    lua_getmetatable(L, class_table);
    lua_pushcfunction(L, f);
    lua_setfield(L, -2, "__call");
    lua_pop(L, 1);
}

namespace_builder::namespace_builder(lua_State* L, const char* name) : L_(L) {
    base_top_ = lua_gettop(L);
    lua_getglobal(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, name);
    }
    open(name);
}

namespace_builder::namespace_builder(lua_State* L, namespace_builder* parent, const char* name)
    : L_(L), parent_(parent) {
    base_top_ = lua_gettop(L);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    raw_setfield(L, parent->table_, name);
    open(name);
}

void namespace_builder::open(const char* name) {
    table_ = lua_gettop(L_);
    lua_newtable(L_);
    getters_ = lua_gettop(L_);
    lua_newtable(L_);
    setters_ = lua_gettop(L_);

    lua_newtable(L_);
    lua_pushvalue(L_, getters_);
    lua_pushcclosure(L_, &namespace_index, 1);
    lua_setfield(L_, -2, "__index");
    lua_pushvalue(L_, setters_);
    lua_pushvalue(L_, getters_);
    lua_pushstring(L_, name);
    lua_pushcclosure(L_, &namespace_newindex, 3);
    lua_setfield(L_, -2, "__newindex");
    lua_setmetatable(L_, table_);
}

namespace_builder namespace_builder::begin_namespace(const char* name) {
    return namespace_builder(L_, this, name);
}

namespace_builder& namespace_builder::end_namespace() {
    lua_settop(L_, base_top_);
    return parent_ ? *parent_ : *this;
}

} // namespace binding
