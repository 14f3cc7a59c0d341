#pragma once
// The event bus: modules declare events by name, subscribe callbacks to them and publish them with an
// untyped payload pointer. Publishing is synchronous, on the publisher's thread, in subscription order.
// Main thread only; no locks.
//
// Static registration and static libraries: an `evt::AutoSubscriber` or `evt::AutoSwitch` at file scope
// only exists when the linker keeps its object file, and a linker drops the object files of a static
// library that nothing references. The build links every object file of our subsystem libraries into
// each program (zd_keep_registrations in cmake/Subsystem.cmake), so such globals always run. Their
// order across files is still unspecified: never rely on it. Lua class set-ups, which must run in a
// fixed order, go into the ordered table of core/lua_ready.h instead of file-level subscribers.

#include <compare>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace evt {

/// What a published payload points at. Scripts may publish only events whose payload is not a
/// structure: a structure's subscribers would read a script's text as their record.
enum class PayloadKind {
    Unknown,   ///< named but never declared (scripts may publish it with text)
    None,      ///< the payload is null
    Text,      ///< the payload is a zero-terminated C string
    Structure, ///< the payload is the address of a native record
};
/// "unknown", "none", "text", "structure".
const char* payloadKindName(PayloadKind kind);

/// Abstract description of one subscriber's target.
class ICallbackInfo {
public:
    virtual ~ICallbackInfo() = default;
    /// Type id of the callback kind (one per stored data type).
    virtual int id() const = 0;
    /// Address of the stored target data.
    virtual const void* info() const = 0;
    /// A new heap copy, owned by the caller.
    virtual ICallbackInfo* duplicate() const = 0;
    /// Same kind and equal stored data.
    virtual bool compareTo(const ICallbackInfo* other) const = 0;

    /// Next type id to hand out; starts at 1.
    static int id_generator;
};

/// An `ICallbackInfo` holding one T; equality is T's operator==.
template <class T> class CallbackInfo : public ICallbackInfo {
public:
    explicit CallbackInfo(T data) : m_data(std::move(data)) {}
    static int typeId() {
        static const int id = ICallbackInfo::id_generator++;
        return id;
    }
    int id() const override { return typeId(); }
    const void* info() const override { return &m_data; }
    ICallbackInfo* duplicate() const override { return new CallbackInfo<T>(m_data); }
    bool compareTo(const ICallbackInfo* other) const override {
        return other != nullptr && other->id() == typeId() && m_data == *static_cast<const T*>(other->info());
    }
    const T& data() const { return m_data; }

private:
    T m_data;
};

/// One subscriber: a target description (owned) and the function that calls it. A value type.
class Callback {
public:
    using Caller = void (*)(const ICallbackInfo* info, void* payload);

    /// A plain function called with (user, payload).
    struct PfnInfo {
        using Function = void (*)(void* user, void* payload);
        Function function = nullptr;
        void* user = nullptr;
        bool operator==(const PfnInfo&) const = default;
        static void call(const ICallbackInfo* info, void* payload);
    };

    /// A member function of C on one object; M is the member pointer type.
    template <class C, class M> struct MfnInfo {
        C* object = nullptr;
        M member = nullptr;
        bool operator==(const MfnInfo& other) const {
            return object == other.object && member == other.member;
        }
    };

    /// An empty callback: no target, no caller; publishing skips it.
    Callback() = default;
    /// Takes ownership of info.
    Callback(ICallbackInfo* info, Caller caller) : m_info(info), m_caller(caller) {}
    Callback(const Callback& other);
    Callback(Callback&& other) noexcept;
    Callback& operator=(const Callback& other);
    Callback& operator=(Callback&& other) noexcept;
    ~Callback();

    /// Calls the caller with (info, payload); nothing when the caller is null.
    void call(void* payload) const;
    /// Same caller, and both infos null or equal.
    bool operator==(const Callback& other) const;

    const ICallbackInfo* getInfo() const { return m_info; }
    Caller getCaller() const { return m_caller; }

    /// function(user, payload).
    static Callback fromFunction(PfnInfo::Function function, void* user);

private:
    ICallbackInfo* m_info = nullptr;
    Caller m_caller = nullptr;
};

namespace detail {
template <class C, class M> void memberCaller(const ICallbackInfo* info, void* payload) {
    const auto& d = static_cast<const CallbackInfo<Callback::MfnInfo<C, M>>*>(info)->data();
    if constexpr (std::is_invocable_v<M, C*, void*>) {
        (d.object->*d.member)(payload);
    } else if constexpr (std::is_invocable_v<M, C*, const char*>) {
        (d.object->*d.member)(static_cast<const char*>(payload));
    } else {
        (d.object->*d.member)();
    }
}
/// Reports a typed subscriber that was handed a null payload (it is skipped, not called).
void reportNullPayload();
} // namespace detail

/// A callback on object->member. The member takes the payload (`void*`), a C string (`const char*`,
/// for text events) or nothing. Equal to another when member and object are the same. The object
/// must unsubscribe before it dies (see `evt::Subscription`).
template <class C, class M> Callback memberCallback(C* object, M member) {
    static_assert(std::is_invocable_v<M, C*, void*> || std::is_invocable_v<M, C*, const char*> ||
                      std::is_invocable_v<M, C*>,
                  "member must take void*, const char* or nothing");
    using Data = Callback::MfnInfo<C, M>;
    return Callback(new CallbackInfo<Data>(Data{object, member}), &detail::memberCaller<C, M>);
}

/// The UI form: a screen subscribes its own methods (selector first, then target) when it is set up
/// and unsubscribes an equal callback when it goes away. Same as `memberCallback(target, member)`.
template <class C, class M> Callback objcCallback(M member, C* target) {
    return memberCallback(target, member);
}

/// One entry of the manager: the subscribers of one name, in subscription order.
class Evt {
public:
    /// Warns when the entry is already claimed, then marks it claimed.
    void claim();
    bool isClaimed() const { return m_claimed; }
    /// What the payload of this event points at; set by its declaration.
    void setPayloadKind(PayloadKind kind) { m_kind = kind; }
    PayloadKind getPayloadKind() const { return m_kind; }

    /// Subscribers not removed.
    std::size_t subscriberCount() const;
    /// Whether a callback equal to this one is subscribed.
    bool isSubscribed(const Callback& callback) const;

private:
    friend void subscribe(Evt&, Callback);
    friend void unsubscribe(Evt&, Callback);
    friend void doPublish(Evt&, void*);

    struct Entry {
        Callback callback;
        bool removed = false;
    };
    /// Removed subscribers stay as marked entries while a publish walks the list, so that positions do
    /// not move under it; the outermost publish drops them when it ends.
    std::vector<Entry> m_entries;
    int m_publish_depth = 0;
    bool m_has_removed = false;
    bool m_claimed = false;
    PayloadKind m_kind = PayloadKind::Unknown;
};

/// The process-wide map from event name to entry, created on first use. Entries are never removed,
/// so their addresses stay valid until exit.
std::map<std::string, Evt>& getMgr();
/// The entry of a name, inserted empty when new.
Evt& getEvt(const std::string& name);

/// Appends a copy unless an equal callback is already subscribed.
void subscribe(Evt& evt, Callback callback);
void subscribe(const std::string& name, Callback callback);
/// Removes the first equal callback, if any.
void unsubscribe(Evt& evt, Callback callback);
void unsubscribe(const std::string& name, Callback callback);
/// Calls the subscribers present when the publish starts, in order. Subscribers added during the
/// publish are not called by it; subscribers removed during it are not called after their removal,
/// and removing one never makes the publish skip another.
void doPublish(Evt& evt, void* payload);
void doPublish(const std::string& name, void* payload);
/// Publishes the name with a null payload.
void publish(const std::string& name);
/// Whether a text payload may be published under this name (from a script, say): false when the
/// event was declared with a structure payload, whose subscribers would misread the text.
bool acceptsTextPayload(const std::string& name);

template <class T> constexpr PayloadKind payloadKindOf() {
    if constexpr (std::is_void_v<T>) {
        return PayloadKind::None;
    } else if constexpr (std::is_same_v<std::remove_cv_t<T>, char>) {
        return PayloadKind::Text;
    } else {
        return PayloadKind::Structure;
    }
}

/// A declared event with payload type T (`void`: no payload; `char`: a C string, published as the
/// string itself; anything else: a structure published by address). Declare once, as a global or a
/// member; a second declaration of the same name warns and shares the entry.
template <class T> class Event {
public:
    Event(std::string name, std::string description)
        : m_name(std::move(name)), m_description(std::move(description)), m_evt(&evt::getEvt(m_name)) {
        m_evt->claim();
        m_evt->setPayloadKind(payloadKindOf<T>());
    }
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    Evt& getEvt() const { return *m_evt; }

    void subscribe(Callback callback) const { evt::subscribe(*m_evt, std::move(callback)); }
    void unsubscribe(Callback callback) const { evt::unsubscribe(*m_evt, std::move(callback)); }

    void publish() const requires std::is_void_v<T> { doPublish(*m_evt, nullptr); }
    void publish(const char* text) const requires std::is_same_v<T, char> {
        doPublish(*m_evt, const_cast<char*>(text));
    }
    template <class U = T>
    void publish(const U& value) const requires(!std::is_void_v<T> && !std::is_same_v<T, char>) {
        doPublish(*m_evt, const_cast<U*>(&value));
    }

    /// Calls (object->*member)(payload as const T&), or (object->*member)() for T = void. A null
    /// payload for a non-void T is reported and the member is not called.
    template <class C, class M> static void mfnCaller(const ICallbackInfo* info, void* payload) {
        const auto& d = static_cast<const CallbackInfo<Callback::MfnInfo<C, M>>*>(info)->data();
        if constexpr (std::is_void_v<T>) {
            (d.object->*d.member)();
        } else {
            if (payload == nullptr) {
                detail::reportNullPayload();
                return;
            }
            (d.object->*d.member)(*static_cast<const T*>(payload));
        }
    }
    /// Typed plain function: function(user, payload as const T&); void T: function(user).
    using TypedFunction =
        std::conditional_t<std::is_void_v<T>, void (*)(void*),
                           void (*)(void*, const std::conditional_t<std::is_void_v<T>, int, T>&)>;
    struct TypedPfn {
        TypedFunction function = nullptr;
        void* user = nullptr;
        bool operator==(const TypedPfn&) const = default;
    };
    static void pfnCaller(const ICallbackInfo* info, void* payload) {
        const auto& d = static_cast<const CallbackInfo<TypedPfn>*>(info)->data();
        if constexpr (std::is_void_v<T>) {
            d.function(d.user);
        } else {
            if (payload == nullptr) {
                detail::reportNullPayload();
                return;
            }
            d.function(d.user, *static_cast<const T*>(payload));
        }
    }

    /// A callback on object->member, the member taking const T& (or nothing for T = void).
    template <class C, class M> static Callback memberCallback(C* object, M member) {
        using Data = Callback::MfnInfo<C, M>;
        return Callback(new CallbackInfo<Data>(Data{object, member}), &Event::mfnCaller<C, M>);
    }
    /// A callback on function(user, const T&) (or function(user) for T = void).
    static Callback functionCallback(TypedFunction function, void* user) {
        return Callback(new CallbackInfo<TypedPfn>(TypedPfn{function, user}), &Event::pfnCaller);
    }

private:
    std::string m_name;
    std::string m_description;
    Evt* m_evt;
};

/// A subscription by name for the life of the object; used as a file-level global (see the note at
/// the top of this file about static libraries).
class AutoSubscriber {
public:
    AutoSubscriber(std::string name, Callback callback);
    ~AutoSubscriber();
    AutoSubscriber(const AutoSubscriber&) = delete;
    AutoSubscriber& operator=(const AutoSubscriber&) = delete;

private:
    std::string m_name;
    Callback m_callback;
};

/// A debug display switch driven by publishing its name with a text: off for a null or empty text or
/// one beginning with '0', on otherwise. Drawing code reads the value.
class AutoSwitch {
public:
    AutoSwitch(std::string name, bool initial);
    ~AutoSwitch();
    AutoSwitch(const AutoSwitch&) = delete;
    AutoSwitch& operator=(const AutoSwitch&) = delete;

    void set(const char* text);
    bool getValue() const { return m_value; }
    operator bool() const { return m_value; }

private:
    std::string m_name;
    Callback m_callback;
    bool m_value;
};

/// An RAII subscription: subscribes on construction and unsubscribes an equal callback on destruction
/// (or on reset). For UI objects and anything else whose life is shorter than the program's.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::string name, Callback callback);
    Subscription(Evt& evt, Callback callback);
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    /// Unsubscribes now; later calls do nothing.
    void reset();
    bool isActive() const { return m_evt != nullptr; }

private:
    Evt* m_evt = nullptr;
    Callback m_callback;
};

} // namespace evt
