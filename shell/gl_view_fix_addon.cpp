/*
 * Redraws a GL view right before navigation shows it; a controller whose view is another kind, or
 * null, is skipped.
 */
#include "shell/gl_view_fix_addon.h"

#include "platform/ui/view_controller.h"
#include "shell/gl_view.h"

void GLViewFixAddon::willShowViewController(platform::ui::NavigationController&,
                                            platform::ui::ViewController& shown, bool) {
    if (auto* view = dynamic_cast<GLView*>(shown.view().get()))
        view->drawView();
}
