/*
 * Implements the event bus: a name leads through one process-wide map to an entry holding its
 * subscriber list, and publishing walks that list and hands the raw payload pointer to the live
 * targets. Targets are owned heap records compared by value, so a subscriber is found again
 * through an equal callback rather than a handle. A publish depth on the entry decides whether an
 * unsubscribe erases at once or leaves a mark for the outermost publish to sweep. The RAII types
 * at the end pair a subscribe with its unsubscribe.
 */
#include "core/event.h"

#include "core/debug.h"

namespace evt {

// Each stored data type draws its number on its first typeId() call, so ids follow call order and
// mean something only within one run.
int ICallbackInfo::id_generator = 1;

const char* payloadKindName(PayloadKind kind) {
    switch (kind) {
    case PayloadKind::Unknown:
        return "unknown";
    case PayloadKind::None:
        return "none";
    case PayloadKind::Text:
        return "text";
    case PayloadKind::Structure:
        return "structure";
    }
    return "unknown";
}

// --- Callback ---

void Callback::PfnInfo::call(const ICallbackInfo* info, void* payload) {
    // The cast is unchecked: it holds because fromFunction pairs this caller with a
    // CallbackInfo<PfnInfo>.
    const auto& d = static_cast<const CallbackInfo<PfnInfo>*>(info)->data();
    if (d.function != nullptr) {
        d.function(d.user, payload);
    }
}

Callback Callback::fromFunction(PfnInfo::Function function, void* user) {
    return Callback(new CallbackInfo<PfnInfo>(PfnInfo{function, user}), &PfnInfo::call);
}

// Duplicates the target record because every Callback deletes its own; sharing the pointer would
// free it twice.
Callback::Callback(const Callback& other)
    : m_info(other.m_info != nullptr ? other.m_info->duplicate() : nullptr), m_caller(other.m_caller) {}

Callback::Callback(Callback&& other) noexcept : m_info(other.m_info), m_caller(other.m_caller) {
    other.m_info = nullptr;
    other.m_caller = nullptr;
}

Callback& Callback::operator=(const Callback& other) {
    if (this != &other) {
        // Copies before deleting, so a duplicate that throws leaves this callback as it was.
        ICallbackInfo* copy = other.m_info != nullptr ? other.m_info->duplicate() : nullptr;
        delete m_info;
        m_info = copy;
        m_caller = other.m_caller;
    }
    return *this;
}

Callback& Callback::operator=(Callback&& other) noexcept {
    if (this != &other) {
        delete m_info;
        m_info = other.m_info;
        m_caller = other.m_caller;
        other.m_info = nullptr;
        other.m_caller = nullptr;
    }
    return *this;
}

Callback::~Callback() {
    delete m_info;
}

void Callback::call(void* payload) const {
    if (m_caller != nullptr) {
        m_caller(m_info, payload);
    }
}

bool Callback::operator==(const Callback& other) const {
    // Callers are compared first, so equal target data reached through different caller functions
    // stays distinct; two empty callbacks are equal.
    if (m_caller != other.m_caller) {
        return false;
    }
    if (m_info == nullptr || other.m_info == nullptr) {
        return m_info == other.m_info;
    }
    return m_info->compareTo(other.m_info);
}

namespace detail {
void reportNullPayload() {
    dbg::print("Warning: an event subscriber expecting a payload was published none\n");
}
} // namespace detail

// --- Manager ---

std::map<std::string, Evt>& getMgr() {
    // Function-local: created by whichever global first touches the bus, destroyed after every global
    // constructed later (switches and subscribers unsubscribe into a live map).
    static std::map<std::string, Evt> mgr;
    return mgr;
}

Evt& getEvt(const std::string& name) {
    return getMgr()[name];
}

void Evt::claim() {
    if (m_claimed) {
        dbg::print("WARNING: Multiple event objects have been created for the same event!");
    }
    m_claimed = true;
}

std::size_t Evt::subscriberCount() const {
    std::size_t n = 0;
    for (const Entry& e : m_entries) {
        n += e.removed ? 0 : 1;
    }
    return n;
}

bool Evt::isSubscribed(const Callback& callback) const {
    for (const Entry& e : m_entries) {
        if (!e.removed && e.callback == callback) {
            return true;
        }
    }
    return false;
}

void subscribe(Evt& evt, Callback callback) {
    if (evt.isSubscribed(callback)) {
        return;
    }
    evt.m_entries.push_back(Evt::Entry{std::move(callback), false});
}

void subscribe(const std::string& name, Callback callback) {
    subscribe(getEvt(name), std::move(callback));
}

void unsubscribe(Evt& evt, Callback callback) {
    for (auto it = evt.m_entries.begin(); it != evt.m_entries.end(); ++it) {
        if (it->removed || !(it->callback == callback)) {
            continue;
        }
        if (evt.m_publish_depth > 0) {
            // A publish is walking the list by position: keep the slot, drop it when the walk ends.
            it->removed = true;
            evt.m_has_removed = true;
        } else {
            evt.m_entries.erase(it);
        }
        return;
    }
}

void unsubscribe(const std::string& name, Callback callback) {
    unsubscribe(getEvt(name), std::move(callback));
}

void doPublish(Evt& evt, void* payload) {
    // The count is fixed before the first call: with 3 entries, a fourth appended by a subscriber
    // is not reached by this walk.
    const std::size_t n = evt.m_entries.size();
    ++evt.m_publish_depth;
    for (std::size_t i = 0; i < n && i < evt.m_entries.size(); ++i) {
        // Re-read at every step: a subscriber may append (reallocating the list) or remove entries.
        const Evt::Entry& entry = evt.m_entries[i];
        if (entry.removed || entry.callback.getCaller() == nullptr) {
            continue;
        }
        // The info stays alive for the whole call: a removal only marks the entry while we publish,
        // and a reallocation moves the callback without touching its info.
        Callback::Caller caller = entry.callback.getCaller();
        const ICallbackInfo* info = entry.callback.getInfo();
        caller(info, payload);
    }
    // Sweeps only at depth 0: when a subscriber publishes the same event again, the inner walk
    // ends at depth 1 and must leave marked slots for the outer one, whose index would otherwise
    // shift.
    if (--evt.m_publish_depth == 0 && evt.m_has_removed) {
        std::erase_if(evt.m_entries, [](const Evt::Entry& e) { return e.removed; });
        evt.m_has_removed = false;
    }
}

void doPublish(const std::string& name, void* payload) {
    doPublish(getEvt(name), payload);
}

void publish(const std::string& name) {
    doPublish(name, nullptr);
}

bool acceptsTextPayload(const std::string& name) {
    // Uses find rather than getEvt, so asking about a name does not create its entry; an unseen
    // name is accepted.
    auto it = getMgr().find(name);
    return it == getMgr().end() || it->second.getPayloadKind() != PayloadKind::Structure;
}

// --- AutoSubscriber, AutoSwitch, Subscription ---

AutoSubscriber::AutoSubscriber(std::string name, Callback callback)
    : m_name(std::move(name)), m_callback(std::move(callback)) {
    subscribe(m_name, m_callback);
}

AutoSubscriber::~AutoSubscriber() {
    unsubscribe(m_name, m_callback);
}

AutoSwitch::AutoSwitch(std::string name, bool initial)
    : m_name(std::move(name)), m_callback(memberCallback(this, &AutoSwitch::set)), m_value(initial) {
    Evt& evt = getEvt(m_name);
    // Fills in the kind only while it is Unknown, so a kind set by an earlier event declaration
    // survives.
    if (evt.getPayloadKind() == PayloadKind::Unknown) {
        evt.setPayloadKind(PayloadKind::Text);
    }
    subscribe(evt, m_callback);
}

AutoSwitch::~AutoSwitch() {
    unsubscribe(m_name, m_callback);
}

void AutoSwitch::set(const char* text) {
    // Only the first character counts: "1" and "off" switch on, "0" and "0.5" switch off.
    m_value = text != nullptr && text[0] != '\0' && text[0] != '0';
}

Subscription::Subscription(std::string name, Callback callback)
    : Subscription(getEvt(name), std::move(callback)) {}

Subscription::Subscription(Evt& evt, Callback callback) : m_evt(&evt), m_callback(std::move(callback)) {
    subscribe(*m_evt, m_callback);
}

Subscription::Subscription(Subscription&& other) noexcept
    : m_evt(other.m_evt), m_callback(std::move(other.m_callback)) {
    // The list entry stays as it is, since it matches by value; clearing the source keeps its
    // destructor from unsubscribing it.
    other.m_evt = nullptr;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Must come before the assignments, because unsubscribing needs the old entry and the old
        // callback to find what to remove.
        reset();
        m_evt = other.m_evt;
        m_callback = std::move(other.m_callback);
        other.m_evt = nullptr;
    }
    return *this;
}

Subscription::~Subscription() {
    reset();
}

void Subscription::reset() {
    if (m_evt != nullptr) {
        unsubscribe(*m_evt, m_callback);
        m_evt = nullptr;
    }
}

} // namespace evt
