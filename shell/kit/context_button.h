#pragma once

#include "platform/ui/button.h"

#include <any>

/// A button that carries any value its owner attaches.
class ContextButton : public platform::ui::Button {
public:
    using platform::ui::Button::Button;

    const std::any& context() const { return m_context; }
    void setContext(std::any context) { m_context = std::move(context); }

private:
    std::any m_context;
};
