/*
 * Builds a screen's view on demand: `view()` loads it at first use, a memory warning drops it
 * while it is outside a window, and the next `view()` loads it again. The constructor and
 * destructor maintain the list of living controllers that the warning broadcast walks. The action
 * flag outlasts the view, so one loaded during an action also starts with interaction off.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {
std::vector<ViewController*>& living() {
    static std::vector<ViewController*> list;
    return list;
}
} // namespace

ViewController::ViewController() {
    living().push_back(this);
}

ViewController::~ViewController() {
    std::erase(living(), this);
}

std::shared_ptr<View> ViewController::view() {
    if (!m_view) {
        loadView();
        if (!m_view)
            m_view = std::make_shared<View>(Rect(0, 0, 480, 320));
        if (m_actionUnderway) {
            m_interactionBeforeAction = m_view->isUserInteractionEnabled();
            m_view->setUserInteractionEnabled(false);
        }
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    m_view = std::move(view);
}

NavigationController* ViewController::navigationController() const {
    return m_navigation;
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Rect(0, 0, 480, 320));
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_view = v;
}

void ViewController::didReceiveMemoryWarning() {
    if (m_view && !m_view->window()) {
        m_view->removeFromSuperview();
        m_view.reset();
        viewDidUnload();
    }
}

void ViewController::broadcastMemoryWarning() {
    // Walks a copy, since a handler may create or destroy controllers; the look-up in the current
    // list skips those destroyed meanwhile.
    auto list = living();
    for (auto* vc : list)
        if (std::find(living().begin(), living().end(), vc) != living().end())
            vc->didReceiveMemoryWarning();
}

bool ViewController::beginAction() {
    // A second call must not save the setting again: it would record the disabled state, and
    // `endAction` would restore that.
    if (m_actionUnderway)
        return false;
    m_actionUnderway = true;
    if (m_view) {
        m_interactionBeforeAction = m_view->isUserInteractionEnabled();
        m_view->setUserInteractionEnabled(false);
    }
    return true;
}

void ViewController::endAction() {
    if (!m_actionUnderway)
        return;
    m_actionUnderway = false;
    if (m_view)
        m_view->setUserInteractionEnabled(m_interactionBeforeAction);
}

} // namespace platform::ui
