// The credits of the about screen, top to bottom, from the main string table.
#include "menus/about/about_labels.h"
#include "menus/about/about_view_controller.h"
#include "platform/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/weak_action.h"

#include <sstream>

namespace ui = platform::ui;

namespace {

struct Credit {
    const char* role;  ///< key of the role's text ("Game Design:")
    const char* names; ///< key of the names, one per line
    float gap;         ///< points above the entry
    float fontSize;
};

// The same credits as the playable ones at the end of the game: a small independent team; pictures,
// movies, music and sounds made by our own generators.
constexpr Credit kCredits[] = {
    {"AB Game Design", "AB Game Design Names", 20, 14},
    {"AB Programming", "AB Programming Names", 5, 14},
    {"AB Level Design", "AB Level Design Names", 5, 14},
    {"AB Pictures", "AB Pictures Names", 5, 14},
    {"AB Movies", "AB Movies Names", 5, 14},
    {"AB Music & Sound", "AB Music & Sound Names", 5, 14},
    {"AB Voices", "AB Voices Names", 5, 14},
    {"AB Physics", "AB Physics Names", 40, 14},
    {"AB Screens", "AB Screens Names", 5, 14},
    {"AB Testing", "AB Testing Names", 5, 14},
    {"AB Tools", "AB Tools Names", 5, 12},
    {"AB Thanks", "AB Thanks Names", 5, 12},
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

void AboutViewController::buildCredits(ui::ScrollView& credits) {
    auto font = [](float size) { return ui::Font::named(kCreditsFont, size); };
    auto add = [&](const std::shared_ptr<ui::View>& v) {
        credits.addSubview(v);
        return v->frame().maxY();
    };

    auto logo =
        std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath("img/UI/logo.png"));
    logo->setFrame(ui::Rect(5, 0, 272, 199));
    logo->setContentMode(ui::ContentMode::ScaleAspectFit);
    float bottom = add(logo);
    bottom = add(centeredLabel(bottom + 50, font(16), platform::localized("AB Maker"), true));
    for (const Credit& credit : kCredits)
        bottom =
            add(justifiedLabel(bottom + credit.gap, font(credit.fontSize), platform::localized(credit.role),
                               lines(platform::localized(credit.names))));

    auto libraries =
        centeredMultiLabel(bottom + 40, font(14), lines(platform::localized("AB Uses Libraries")));
    bottom = add(libraries);
    auto info = std::make_shared<ui::Button>(ui::Rect(), ui::Button::Type::InfoLight);
    info->setCenter({242, libraries->center().y});
    info->addTarget(
        this,
        weakAction(std::static_pointer_cast<AboutViewController>(ptr()), &AboutViewController::infoClicked),
        ui::ControlEventTouchUpInside);
    credits.addSubview(info);
    m_infoButton = info;

    bottom = add(centeredLabel(bottom + 140, font(16), platform::localized("AB Product"), false));
    auto legal = centeredLabel(bottom + 5, font(16), platform::localized("AB Legal Notice"), false);
    legal->setTag(kLegalNoticeTag);
    bottom = add(legal);
    credits.setContentSize({credits.bounds().width(), bottom + 91});
}
