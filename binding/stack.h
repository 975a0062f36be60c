// Value conversions between Lua and C++: one stack<T> trait per type, with push and get.
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <lua.hpp>

namespace binding {

// Raises "bad argument #n to 'f' (<expected> expected, got <type>)", or, inside a property or
// variable write, "bad value for 'p' (<expected> expected, got <type>)". Both begin with the
// script's file and line, as Lua's own errors do. Never returns.
[[noreturn]] void type_error(lua_State* L, int idx, const char* expected);

// While one is alive, argument errors name the bound function whose arguments are being read:
// "bad argument #1 to 'key_pressed' (...)". The name and whether the function is a method are
// the binding's own, not Lua's guess from the calling code, which a tail call erases; a
// method's object is not counted, however it was called.
class calling_scope {
  public:
    calling_scope(const char* name, bool method);
    ~calling_scope();
    calling_scope(const calling_scope&) = delete;
    calling_scope& operator=(const calling_scope&) = delete;

  private:
    const char* saved_name_;
    bool saved_method_;
};

// A constructor's arguments: the error names the class, 'timer' in
// "bad argument #1 to 'timer' (...)".
class constructing_scope : public calling_scope {
  public:
    explicit constructing_scope(const char* class_name) : calling_scope(class_name, false) {}
};

// Raises "bad argument #1 to '<name of the call being read>' (<class> expected)" for a method
// called on something that is not its object. Never returns.
[[noreturn]] void self_error(lua_State* L, const char* class_name);

// Identity of a registered class: the registry key of its metatable and its script name.
template <class T> struct class_info {
    static const void* key() {
        static const char k = 0;
        return &k;
    }
    static const char*& name() {
        static const char* n = "object";
        return n;
    }
};

// The userdata behind every object a script holds. Only script-constructed objects are owned.
struct object_holder {
    void* ptr;
    bool owned;
    void (*destroy)(void*);
};

// Pushes ptr as an object of the class whose metatable is stored under key.
void push_object(lua_State* L, const void* key, void* ptr, bool owned, void (*destroy)(void*));
// The object at idx if it is of that class, else null (nil also gives null).
void* to_object(lua_State* L, int idx, const void* key);
bool is_object(lua_State* L, int idx, const void* key);
// Keeps the value at value_idx alive while the engine object `owner` holds it in the field named
// by the (unique) value at field_idx; nil lets the earlier value go. What an object holds is let
// go when the object itself is destroyed through its userdata.
void hold_field(lua_State* L, const void* owner, int field_idx, int value_idx);

template <class T, class Enable = void> struct stack;

template <> struct stack<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
};

// Numbers: also accepted as numeric strings; anything else is an error naming the argument.
inline lua_Number get_number(lua_State* L, int idx) {
    if (!lua_isnumber(L, idx)) type_error(L, idx, "number");
    return lua_tonumber(L, idx);
}

template <class T> struct stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T get(lua_State* L, int idx) { return static_cast<T>(get_number(L, idx)); }
};

// Integers truncate toward zero (2.9 -> 2, -2.9 -> -2); out-of-range values saturate.
template <class T>
struct stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T get(lua_State* L, int idx) {
        const lua_Number n = get_number(L, idx);
        if (std::isnan(n)) return 0;
        if (n <= static_cast<lua_Number>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (n >= static_cast<lua_Number>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(n);
    }
};

// Strings: numbers become their text; nil, booleans, tables and the rest become "".
template <> struct stack<std::string> {
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string get(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) return std::string();
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
};

// The file a pool plays: text, or a number as text. Anything else (a misspelt key of a table of
// sounds gives nil) is a type error naming the script's line, where an empty name would only
// fail without a word.
struct file_name {
    std::string text;
};

template <> struct stack<file_name> {
    static file_name get(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) type_error(L, idx, "string");
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return file_name{std::string(s, len)};
    }
};

template <> struct stack<const char*> {
    static void push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    // The text lives on the Lua stack for the duration of the call.
    static const char* get(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) return "";
        return lua_tostring(L, idx);
    }
};

// Lists of strings: a result is a new sequence; a parameter is any table, all of its values.
template <> struct stack<std::vector<std::string>> {
    static void push(lua_State* L, const std::vector<std::string>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            stack<std::string>::push(L, v[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
    static std::vector<std::string> get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) type_error(L, idx, "table");
        if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
        std::vector<std::string> out;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            out.push_back(stack<std::string>::get(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
};

// Pointers to registered classes: nil is null; the engine's pointers are pushed unowned.
template <class T> struct stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    using plain = std::remove_cv_t<T>;
    static void push(lua_State* L, T* p) {
        if (!p)
            lua_pushnil(L);
        else
            push_object(L, class_info<plain>::key(), const_cast<plain*>(p), false, nullptr);
    }
    static T* get(lua_State* L, int idx) {
        if (lua_isnil(L, idx) || lua_isnone(L, idx)) return nullptr;
        if (!is_object(L, idx, class_info<plain>::key()))
            type_error(L, idx, class_info<plain>::name());
        return static_cast<T*>(to_object(L, idx, class_info<plain>::key()));
    }
};

// An object handed to the script: its userdata owns it, and the garbage collector frees it once
// no script can reach it any more.
template <class T> struct stack<std::unique_ptr<T>, std::enable_if_t<std::is_class_v<T>>> {
    static void push(lua_State* L, std::unique_ptr<T> p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        push_object(L, class_info<T>::key(), p.release(), true,
                    [](void* q) { delete static_cast<T*>(q); });
    }
};

template <class T> using plain_t = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T> void push(lua_State* L, T&& v) {
    stack<plain_t<T>>::push(L, std::forward<T>(v));
}
template <class T> plain_t<T> get(lua_State* L, int idx) {
    return stack<plain_t<T>>::get(L, idx);
}

} // namespace binding
