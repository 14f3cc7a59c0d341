/*
 * Keeps a single process-wide pointer to the route table in force. Installed tables nest: each
 * remembers the one before it by plain pointer, so the last one installed must be the first to go.
 */
#include "menus/screen_routes.h"

#include "menus/progression/game_transition_view_controller.h"
#include "online/plus/kit_ui.h"

namespace ui = platform::ui;

namespace {

const ScreenRoutes* g_installed = nullptr;

} // namespace

const ScreenRoutes& ScreenRoutes::current() {
    static const ScreenRoutes none;
    return g_installed ? *g_installed : none;
}

ScreenRoutes::Installed::Installed(ScreenRoutes routes)
    : m_routes(std::move(routes)), m_previous(g_installed) {
    g_installed = &m_routes;
}

ScreenRoutes::Installed::~Installed() {
    if (g_installed == &m_routes)
        g_installed = m_previous;
}

void ScreenRoutes::serveOverlayPages(std::weak_ptr<const LevelDataSource> levelData) {
    plus::KitUI::shared().setGamePages(
        [levelData = std::move(levelData)](const std::string& path,
                                           const ui::Rect& frame) -> std::shared_ptr<ui::View> {
            // Looked up on each request, not captured, so a table installed later serves the pages
            // too.
            const auto& page = current().overlayPage;
            auto catalogue = levelData.lock();
            if (!page || !catalogue)
                return nullptr;
            return page(path, frame, *catalogue);
        });
}

void ScreenRoutes::introduceNetwork(const ChainScreen& first) const {
    if (!first || !networkIntroduction)
        return;
    if (auto screen = networkIntroduction()) {
        // The old next must be read before it is replaced: a chain A, B becomes A, introduction,
        // B.
        screen->setNext(first->next());
        first->setNext(screen);
    }
}
