#pragma once
// Actions that reach their target only while it lives: a screen's buttons, panels and delayed calls
// hold its actions, and an action must not keep the screen alive nor run on one that has gone.

#include "platform/ui/control.h"

#include <memory>
#include <type_traits>
#include <utility>

/// `method` of `target` as a button action; nothing happens once the target has gone.
template <class T>
platform::ui::Control::Action weakAction(const std::shared_ptr<T>& target, void (T::*method)()) {
    std::weak_ptr<T> weak = target;
    return [weak, method](platform::ui::Control&) {
        if (auto alive = weak.lock())
            (alive.get()->*method)();
    };
}

/// `call(target, args...)` while the target lives; once it has gone nothing, and a call that answers
/// answers a value-initialised one (0, false, empty). For callbacks with arguments (a panel that has
/// slid out, a finished animation) and for questions a control asks its owner.
template <class T, class F> auto weakCall(const std::shared_ptr<T>& target, F call) {
    std::weak_ptr<T> weak = target;
    return [weak, call = std::move(call)](auto&&... args) {
        using Answer = std::invoke_result_t<const F&, T&, decltype(args)...>;
        if (auto alive = weak.lock())
            return call(*alive, std::forward<decltype(args)>(args)...);
        return Answer();
    };
}
