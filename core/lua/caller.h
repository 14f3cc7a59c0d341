#pragma once
// The Lua entries of native functions: Caller for free and static functions, MfnCaller and MfncCaller
// for member functions. Each reads its arguments in order through the lbl::Marshal hooks (self at stack
// index 1 for members), calls the function and pushes its result (none for void):
//
//     lbl::ExportSfn("aim", "Cannon", lbl::Caller<&cannonAim>);
//     lbl::ExportMfn<Object>("getType", lbl::MfncCaller<&Object::getType>, true);
//
// Arguments live in the call's own frame: a `T const&` of a number or bool is copied out of the shared
// slots at once, so a native function that calls back into Lua keeps its own values. A `T const&` or
// result of a type that has only value hooks (vectors, colours, std::string) goes through those. A hook
// that nobody installed raises a Lua error.

#include "core/lua/marshal.h"
#include "core/lua/object.h"

#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace lbl {

namespace detail {

template <class T> T read(lua_State* state, int index) {
    auto in = Marshal<T>::pfnIn;
    if (!in)
        NoHook(state, typeid(T).name());
    return in(state, index);
}

/// One argument of type A, read at construction and kept until the call returns.
template <class A> class Arg {
public:
    Arg(lua_State* state, int index) : m_value(read<A>(state, index)) {}
    A get() { return static_cast<A&&>(m_value); }

private:
    A m_value;
};

template <class T> class Arg<T const&> {
public:
    Arg(lua_State* state, int index) {
        if constexpr (std::is_scalar_v<T>) {
            m_copy.emplace(Marshal<T const&>::pfnIn ? Marshal<T const&>::pfnIn(state, index)
                                                    : read<T>(state, index));
        } else if (Marshal<T const&>::pfnIn) {
            m_ref = &Marshal<T const&>::pfnIn(state, index);
        } else if constexpr (std::is_move_constructible_v<T>) {
            m_copy.emplace(read<T>(state, index));
        } else {
            NoHook(state, typeid(T const&).name());
        }
    }
    T const& get() { return m_copy ? *m_copy : *m_ref; }

private:
    T const* m_ref = nullptr;
    std::optional<T> m_copy;
};

/// Arguments read from stack index `first` on, strictly in order (bases are built left to right).
template <size_t I, class A> struct ArgSlot {
    ArgSlot(lua_State* state, int first) : arg(state, first + static_cast<int>(I)) {}
    Arg<A> arg;
};
template <class Seq, class... A> struct ArgList;
template <size_t... I, class... A> struct ArgList<std::index_sequence<I...>, A...> : ArgSlot<I, A>... {
    ArgList([[maybe_unused]] lua_State* state, [[maybe_unused]] int first) : ArgSlot<I, A>(state, first)... {}
    template <class F> decltype(auto) apply(F&& f) {
        return f(static_cast<ArgSlot<I, A>&>(*this).arg.get()...);
    }
};
template <class... A> using Args = ArgList<std::index_sequence_for<A...>, A...>;

/// Pushes a result through the hooks of R, or of its plain type when R has none.
template <class R> void push(lua_State* state, R&& value) {
    using Plain = std::remove_cvref_t<R>;
    if (auto out = Marshal<R>::pfnOut) {
        out(state, std::forward<R>(value));
        return;
    }
    if constexpr (!std::is_same_v<R, Plain>) {
        if (auto out = Marshal<Plain>::pfnOut) {
            out(state, std::forward<R>(value));
            return;
        }
    }
    NoHook(state, typeid(R).name());
}

/// Calls with the arguments read from `first` on and pushes the result; returns the result count.
template <class R, class... A, class F> int invoke(lua_State* state, int first, F&& call) {
    Args<A...> args(state, first);
    if constexpr (std::is_void_v<R>) {
        args.apply(call);
        return 0;
    } else {
        // The result is pushed before it (and any resource it owns) is destroyed.
        push<R>(state, args.apply(call));
        return 1;
    }
}

template <class F> struct Signature;
template <class R, class... A> struct Signature<R (*)(A...)> {
    template <auto Fn> static int call(lua_State* state) {
        return invoke<R, A...>(state, 1, [](A... a) -> R { return Fn(static_cast<A&&>(a)...); });
    }
};
template <class R, class... A> struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

template <class R, class C, class... A> struct MemberSignature {
    template <auto Fn, class Self> static int call(lua_State* state) {
        Self self = read<Self>(state, 1);
        if (!self)
            NullObject(state, 1, Metatable<C>::szName);
        return invoke<R, A...>(state, 2, [self](A... a) -> R { return (self->*Fn)(static_cast<A&&>(a)...); });
    }
};

template <class F> struct Member;
template <class R, class C, class... A> struct Member<R (C::*)(A...)> : MemberSignature<R, C, A...> {
    using Class = C;
    static constexpr bool isConst = false;
};
template <class R, class C, class... A> struct Member<R (C::*)(A...) noexcept> : Member<R (C::*)(A...)> {};
template <class R, class C, class... A> struct Member<R (C::*)(A...) const> : MemberSignature<R, C, A...> {
    using Class = C;
    static constexpr bool isConst = true;
};
template <class R, class C, class... A>
struct Member<R (C::*)(A...) const noexcept> : Member<R (C::*)(A...) const> {};

} // namespace detail

/// Lua entry of a free or static function.
template <auto Fn> int Caller(lua_State* state) {
    return detail::Signature<decltype(Fn)>::template call<Fn>(state);
}

/// Lua entry of a member function; the object comes through Marshal<C*> (const objects are refused,
/// a null one raises). A virtual member dispatches on the object's real class.
template <auto Fn> int MfnCaller(lua_State* state) {
    using M = detail::Member<decltype(Fn)>;
    return M::template call<Fn, typename M::Class*>(state);
}

/// Lua entry of a const member function; the object comes through Marshal<C const*>.
template <auto Fn> int MfncCaller(lua_State* state) {
    using M = detail::Member<decltype(Fn)>;
    static_assert(M::isConst, "MfncCaller needs a const member function");
    return M::template call<Fn, typename M::Class const*>(state);
}

} // namespace lbl
