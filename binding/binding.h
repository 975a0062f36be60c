// Our Lua binding layer: namespaces, classes, functions, properties and variables.
//
//   binding::namespace_builder(L, "tqx")
//       .add_function("rest", &al_rest)
//       .begin_class<sound>("sound")
//           .add_constructor<>()
//           .add_function("load", &sound::load)
//           .add_property("pan", &sound::get_pan, &sound::set_pan_noreturn)
//       .end_class()
//       .begin_namespace("keys").add_variable("KEY_A", &key_a, false).end_namespace();
//
// Objects made by a script's constructor call, and objects a function returns in a
// std::unique_ptr, belong to their userdata and die in __gc; plain pointers the engine returns
// are pushed as references nothing frees. Lua errors thrown through C++ frames
// unwind them (LuaJIT on x86-64 uses C++-compatible exceptions), so bound code stays RAII-clean.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <utility>

#include "binding/stack.h"

namespace binding {

namespace detail {

// A callable copied into a full userdata, so closures can carry member pointers.
template <class F> void push_callable(lua_State* L, F f) {
    void* mem = lua_newuserdata(L, sizeof(F));
    new (mem) F(f);
}
template <class F> F& upvalue_callable(lua_State* L, int n) {
    return *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(n)));
}

// Converts the arguments at first, first+1 ... left to right, so errors name the first bad one.
template <class... A, size_t... I>
std::tuple<plain_t<A>...> read_args(lua_State* L, int first, std::index_sequence<I...>) {
    (void)L, (void)first; // unused when there are no arguments
    return std::tuple<plain_t<A>...>{get<A>(L, first + static_cast<int>(I))...};
}

template <class R, class Call> int call_and_push(lua_State* L, Call&& call) {
    if constexpr (std::is_void_v<R>) {
        (void)L;
        call();
        return 0;
    } else {
        push(L, call());
        return 1;
    }
}

// The object at index 1 of a method call; a wrong self is an error, never a crash.
template <class T> T* self(lua_State* L) {
    void* p =
        is_object(L, 1, class_info<T>::key()) ? to_object(L, 1, class_info<T>::key()) : nullptr;
    if (!p) self_error(L, class_info<T>::name());
    return static_cast<T*>(p);
}

// The name a bound function was registered under: upvalue 2 of its closure.
inline const char* bound_name(lua_State* L) {
    return lua_tostring(L, lua_upvalueindex(2));
}

// Reads a call's arguments (from first on) under the function's own name, so an error reads the
// same wherever the call stands, a tail call included.
template <class... A> std::tuple<plain_t<A>...> read_call(lua_State* L, int first, bool method) {
    calling_scope scope(bound_name(L), method);
    return read_args<A...>(L, first, std::index_sequence_for<A...>{});
}
template <class T> T* read_self(lua_State* L) {
    calling_scope scope(bound_name(L), true);
    return self<T>(L);
}

// Free function: arguments from index 1.
template <class R, class... A> int free_thunk(lua_State* L) {
    using F = R (*)(A...);
    F f = upvalue_callable<F>(L, 1);
    auto args = read_call<A...>(L, 1, false);
    return call_and_push<R>(L, [&] { return std::apply(f, args); });
}

// Member function: self at index 1, arguments from index 2.
template <class T, class M, class R, class... A> int member_thunk(lua_State* L) {
    M m = upvalue_callable<M>(L, 1);
    T* obj = read_self<T>(L);
    auto args = read_call<A...>(L, 2, true);
    return call_and_push<R>(
        L, [&] { return std::apply([&](auto&... a) -> R { return (obj->*m)(a...); }, args); });
}

// Free function taking the object first: an adaptor published as a method.
template <class T, class R, class... A> int adaptor_thunk(lua_State* L) {
    using F = R (*)(T*, A...);
    F f = upvalue_callable<F>(L, 1);
    T* obj = read_self<T>(L);
    auto args = read_call<A...>(L, 2, true);
    return call_and_push<R>(
        L, [&] { return std::apply([&](auto&... a) -> R { return f(obj, a...); }, args); });
}

template <class T, class V> int field_get_thunk(lua_State* L) {
    using P = V T::*;
    P p = upvalue_callable<P>(L, 1);
    push(L, self<T>(L)->*p);
    return 1;
}
template <class T, class V> int field_set_thunk(lua_State* L) {
    using P = V T::*;
    P p = upvalue_callable<P>(L, 1);
    T* obj = self<T>(L);
    obj->*p = get<V>(L, 2);
    // The engine object keeps only a plain pointer: the script object behind it must live as
    // long as the field holds it, or a collected sound would be played through the field.
    if constexpr (std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>>)
        hold_field(L, obj, lua_upvalueindex(1), 2);
    return 0;
}

template <class T, class... A> int constructor_thunk(lua_State* L) {
    // The call goes through the class table's __call, which passes the table first; without it
    // the author's first argument is argument #1 again.
    lua_remove(L, 1);
    constructing_scope scope(class_info<T>::name());
    auto args = read_args<A...>(L, 1, std::index_sequence_for<A...>{});
    T* obj = std::apply([](auto&... a) { return new T(a...); }, args);
    push_object(L, class_info<T>::key(), obj, true, [](void* p) { delete static_cast<T*>(p); });
    return 1;
}

template <class V> int variable_get_thunk(lua_State* L) {
    push(L, *static_cast<V*>(lua_touserdata(L, lua_upvalueindex(1))));
    return 1;
}
template <class V> int variable_set_thunk(lua_State* L) {
    // Called as setter(value).
    *static_cast<V*>(lua_touserdata(L, lua_upvalueindex(1))) = get<V>(L, 1);
    return 0;
}

// Pushes a C closure for f, with the name it is published under; which thunk depends on the
// shape of f.
template <class R, class... A> void push_function(lua_State* L, const char* name, R (*f)(A...)) {
    push_callable(L, f);
    lua_pushstring(L, name);
    lua_pushcclosure(L, &free_thunk<R, A...>, 2);
}

template <class T, class R, class... A>
void push_method(lua_State* L, const char* name, R (T::*m)(A...)) {
    push_callable(L, m);
    lua_pushstring(L, name);
    lua_pushcclosure(L, &member_thunk<T, R (T::*)(A...), R, A...>, 2);
}
template <class T, class R, class... A>
void push_method(lua_State* L, const char* name, R (T::*m)(A...) const) {
    push_callable(L, m);
    lua_pushstring(L, name);
    lua_pushcclosure(L, &member_thunk<T, R (T::*)(A...) const, R, A...>, 2);
}
template <class T, class R, class... A>
void push_method(lua_State* L, const char* name, R (*f)(T*, A...)) {
    push_callable(L, f);
    lua_pushstring(L, name);
    lua_pushcclosure(L, &adaptor_thunk<T, R, A...>, 2);
}

} // namespace detail

class namespace_builder;
// t[name] = top of stack, popping it, without metamethods (namespaces have a __newindex).
void raw_setfield(lua_State* L, int t, const char* name);

// Builds one class of a namespace. Members are kept in the three tables that the object's
// __index / __newindex consult: methods, property getters, property setters.
template <class T> class class_builder {
  public:
    class_builder(namespace_builder& parent, lua_State* L, const char* name);

    template <class... A> class_builder& add_constructor() {
        set_call(&detail::constructor_thunk<T, A...>);
        return *this;
    }

    template <class F> class_builder& add_function(const char* name, F f) {
        detail::push_method<T>(L_, name, f);
        set_member(methods_, name);
        return *this;
    }

    // Read-only property through a getter (member or adaptor) or a data member.
    template <class G> class_builder& add_property(const char* name, G getter) {
        push_getter(name, getter);
        set_member(getters_, name);
        return *this;
    }
    template <class G, class S> class_builder& add_property(const char* name, G getter, S setter) {
        push_getter(name, getter);
        set_member(getters_, name);
        push_setter(name, setter);
        set_member(setters_, name);
        return *this;
    }
    // Read-write data member.
    template <class V> class_builder& add_data(const char* name, V T::*field) {
        detail::push_callable(L_, field);
        lua_pushcclosure(L_, &detail::field_get_thunk<T, V>, 1);
        set_member(getters_, name);
        detail::push_callable(L_, field);
        lua_pushcclosure(L_, &detail::field_set_thunk<T, V>, 1);
        set_member(setters_, name);
        return *this;
    }

    namespace_builder& end_class();

  private:
    template <class V, std::enable_if_t<!std::is_function_v<V>, int> = 0>
    void push_getter(const char*, V T::*field) {
        detail::push_callable(L_, field);
        lua_pushcclosure(L_, &detail::field_get_thunk<T, V>, 1);
    }
    template <class F, std::enable_if_t<!std::is_member_object_pointer_v<F>, int> = 0>
    void push_getter(const char* name, F f) {
        detail::push_method<T>(L_, name, f);
    }
    template <class F> void push_setter(const char* name, F f) {
        detail::push_method<T>(L_, name, f);
    }

    void set_member(int table, const char* name) { lua_setfield(L_, table, name); }
    void set_call(lua_CFunction f);

    namespace_builder& parent_;
    lua_State* L_;
    const char* name_;
    int class_table_, methods_, getters_, setters_;
};

class namespace_builder {
  public:
    // Creates (or reopens) the global table `name`.
    namespace_builder(lua_State* L, const char* name);

    template <class F> namespace_builder& add_function(const char* name, F f) {
        detail::push_function(L_, name, f);
        raw_setfield(L_, table_, name);
        return *this;
    }
    // Scripts read *value; they may assign it only when writable (else a script error).
    template <class V> namespace_builder& add_variable(const char* name, V* value, bool writable) {
        lua_pushlightuserdata(L_, value);
        lua_pushcclosure(L_, &detail::variable_get_thunk<V>, 1);
        lua_setfield(L_, getters_, name);
        if (writable) {
            lua_pushlightuserdata(L_, value);
            lua_pushcclosure(L_, &detail::variable_set_thunk<V>, 1);
            lua_setfield(L_, setters_, name);
        }
        return *this;
    }

    template <class T> class_builder<T> begin_class(const char* name) {
        return class_builder<T>(*this, L_, name);
    }

    namespace_builder begin_namespace(const char* name);
    namespace_builder& end_namespace();

    lua_State* state() const { return L_; }
    int table() const { return table_; }

  private:
    namespace_builder(lua_State* L, namespace_builder* parent, const char* name);
    void open(const char* name);

    lua_State* L_;
    namespace_builder* parent_ = nullptr;
    int base_top_;
    int table_, getters_, setters_;
};

// Non-template parts of registration (binding.cpp).
void open_class(lua_State* L, const void* key, const char* name, int ns_table, int* class_table,
                int* methods, int* getters, int* setters);
void set_class_call(lua_State* L, int class_table, lua_CFunction f);

template <class T>
class_builder<T>::class_builder(namespace_builder& parent, lua_State* L, const char* name)
    : parent_(parent), L_(L), name_(name) {
    class_info<T>::name() = name;
    open_class(L, class_info<T>::key(), name, parent.table(), &class_table_, &methods_, &getters_,
               &setters_);
}

template <class T> void class_builder<T>::set_call(lua_CFunction f) {
    set_class_call(L_, class_table_, f);
}

template <class T> namespace_builder& class_builder<T>::end_class() {
    lua_settop(L_, class_table_ - 1);
    return parent_;
}

} // namespace binding
