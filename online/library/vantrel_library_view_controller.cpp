/*
 * Shows the catalogue as a row of covers and, for the tapped one, a detail mode with text, a store
 * button and a video preview. Views are given tags in loadView() and looked up by tag later, so
 * most methods cope with a view that is absent. Covers are requested by index as the row asks for
 * them and set when their reports arrive. A preview goes from playVideoForIndex() through
 * preloadFinished() to playbackFinished(), or ends early in cancelPlayback(). Callbacks hold the
 * screen weakly, and the destructor cancels what is still pending.
 */
#include "online/library/vantrel_library_view_controller.h"

#include "online/library/url_opener.h"
#include "online/library/vantrel_library.h"
#include "online/library/vantrel_library_events.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "shell/base_application_controller.h"
#include "shell/device_information_application_addon.h"
#include "shell/kit/weak_action.h"

#include <functional>
#include <sys/stat.h>

namespace ui = platform::ui;
namespace plist = platform::plist;

namespace {

// Positions are for the fixed 480 by 320 landscape layout. The buttons end at 35 + 101 = 136, left
// of the detail text, which starts at 155; the close button ends at 434 + 39 = 473.
constexpr float kButtonX = 35;
constexpr float kButtonWidth = 101;
const ui::Rect kCloseFrame{434, 6, 39, 37};
const ui::Rect kCornerFrame{0, 0, 150, 125};
const ui::Rect kDetailFrame{155, 0, 315, 320};
const ui::Color kButtonTitle{0.22f, 0.33f, 0.53f};
// Names the delayed stop of a preview, so that it can be cancelled without touching other delayed
// calls of this screen.
constexpr const char* kVideoTimeLimit = "videoTimeLimit";

} // namespace

// A null library means the shared one. The screen keeps a reference, so a library passed in must
// outlive it.
VantrelLibraryViewController::Ptr VantrelLibraryViewController::create(
    VantrelLibrary* library, std::shared_ptr<DeviceInformationApplicationAddon> device) {
    return std::make_shared<VantrelLibraryViewController>(library ? *library : VantrelLibrary::sharedLibrary(),
                                                          std::move(device));
}

// m_games points into m_items, so m_items must not be replaced or changed once this has run.
// m_games stays null when the catalogue could not be read or its "items" is missing, not an array,
// or empty; gameCount() is then 0 and loadView() shows the empty state.
VantrelLibraryViewController::VantrelLibraryViewController(VantrelLibrary& library,
                                                           std::shared_ptr<DeviceInformationApplicationAddon> device)
    : m_library(library), m_device(std::move(device)) {
    m_defaultImage = m_library.imageNamed("default", "png");
    if (auto items = m_library.getLocalizedLibraryItems())
        m_items = std::move(*items);
    auto games = m_items.find("items");
    if (games != m_items.end() && games->second.arrayValue() && !games->second.arrayValue()->empty())
        m_games = games->second.arrayValue();
}

// Cancelled cover requests never report. Delayed calls and observers are registered under the raw
// `this`, so they must be removed before the object goes. Observers are removed before the player
// stops, so a notice sent by stop() does not come back here.
VantrelLibraryViewController::~VantrelLibraryViewController() {
    for (auto& [index, request] : m_imageRequests)
        request->cancel();
    m_imageRequests.clear();
    ui::RunLoop::main().cancelPerforms(this);
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_mp)
        m_mp->stop();
    m_mp.reset();
    if (m_alert && m_alert->isVisible())
        m_alert->dismissWithClickedButtonIndex(0, false);
}

int VantrelLibraryViewController::gameCount() const {
    return m_games ? int(m_games->size()) : 0;
}

// Gives null for an index out of range, a record that is not a dictionary, or a missing key, so
// callers need no checks of their own first. The pointer leads into m_items and lives as long as
// it does.
const plist::Value* VantrelLibraryViewController::objectForKey(const std::string& key, int index) const {
    if (!m_games || index < 0 || index >= gameCount())
        return nullptr;
    const plist::Dictionary* record = (*m_games)[std::size_t(index)].dictionaryValue();
    if (!record)
        return nullptr;
    auto it = record->find(key);
    return it == record->end() ? nullptr : &it->second;
}

// Missing and wrongly typed values both come back as an empty string, which callers treat as "not
// given".
std::string VantrelLibraryViewController::stringForKey(const std::string& key, int index) const {
    const plist::Value* value = objectForKey(key, index);
    return value && value->stringValue() ? *value->stringValue() : std::string();
}

// Gives null before the view is loaded, so a lookup never goes through view() too early. The cast
// is there because this method is const and view() is called on a non-const object.
std::shared_ptr<ui::View> VantrelLibraryViewController::tagged(int tag) const {
    if (!isViewLoaded())
        return nullptr;
    return const_cast<VantrelLibraryViewController*>(this)->view()->viewWithTag(tag);
}

// Null when the view is not loaded or the tagged view is of another type.
std::shared_ptr<VantrelLibraryView> VantrelLibraryViewController::coverRow() const {
    return std::dynamic_pointer_cast<VantrelLibraryView>(tagged(kCoverRowTag));
}

// Landscape only, in either direction, to match the 480 by 320 layout.
bool VantrelLibraryViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

// Builds the whole screen once, including the detail mode buttons, which start transparent and
// untouchable. Order matters: views added to the root later lie above earlier ones, so the logo,
// name and buttons are over the cover row.
void VantrelLibraryViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 480, 320});
    root->setOpaque(true);
    root->setClipsToBounds(true);
    root->setBackgroundColor(ui::Color::white());
    // Set before the rest is built, because buildEmptyState() finds the row through tagged(),
    // which needs a loaded view.
    setView(root);
    auto self = std::static_pointer_cast<VantrelLibraryViewController>(ptr());
    const float width = root->bounds().width();
    const float height = root->bounds().height();

    auto row = std::make_shared<VantrelLibraryView>(root->bounds());
    using Screen = VantrelLibraryViewController;
    row->setDataSource({.requestCover = weakCall(self, std::mem_fn(&Screen::coverFlowViewRequestImage))});
    row->setDelegate({.selectionChanged = weakCall(self, std::mem_fn(&Screen::coverFlowViewSelectionDidChange))});
    row->setLibraryDelegate(
        {.selectedItemTapped = weakCall(self, std::mem_fn(&Screen::libraryViewClickedSelectedItem))});
    row->setOpaque(true);
    row->setTag(kCoverRowTag);
    row->setBackgroundColor(ui::Color::white());
    row->setDefaultImage(m_defaultImage);
    root->addSubview(row);
    auto watermark = std::make_shared<ui::ImageView>(m_library.imageNamed("watermark", "png"));
    watermark->sizeToFit();
    // With the 480 by 320 root this is (240, 140), slightly above the middle.
    watermark->setCenter({width / 2, height / 2 - 20});
    watermark->setTransform(ui::AffineTransform::scale(1.2f, 1.2f));
    row->addSubview(watermark);
    // Put behind the row's other subviews so that the covers are drawn over it.
    row->sendSubviewToBack(watermark.get());

    auto logo = std::make_shared<ui::ImageView>(m_library.imageNamed("logo", "png"));
    logo->sizeToFit();
    logo->setFrame({8, 10, logo->bounds().width(), logo->bounds().height()});
    logo->setTag(kLogoTag);
    root->addSubview(logo);

    std::weak_ptr<VantrelLibraryViewController> weak = self;
    // Makes a button handler out of a method. It must hold the screen weakly: the screen owns the
    // root view, which owns the buttons and their handlers, so a strong pointer would be a cycle
    // that keeps them all alive.
    auto on = [weak](void (VantrelLibraryViewController::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    };
    auto close = std::make_shared<ui::Button>(kCloseFrame);
    close->setImage(m_library.imageNamed("close_button", "png"), ui::ControlState::Normal);
    close->setTag(kCloseTag);
    close->addTarget(this, on(&VantrelLibraryViewController::close), ui::ControlEventTouchUpInside);
    root->addSubview(close);

    auto name = std::make_shared<ui::Label>(ui::Rect{0, 245, width, 60});
    name->setShadowColor(ui::Color::white());
    name->setShadowOffset({1, 1});
    name->setTextColor({0.2f, 0.2f, 0.2f});
    name->setFont(ui::Font::boldSystemFont(22));
    name->setBackgroundColor(ui::Color::clear());
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setTag(kNameTag);
    root->addSubview(name);

    // Over the shrunken cover in detail mode: a tap there goes back. It has nothing to draw, so it stays
    // invisible when detail mode shows the buttons.
    auto corner = std::make_shared<ui::Button>(kCornerFrame);
    corner->setAlpha(0);
    corner->setTag(kCornerTag);
    // Takes no touches outside detail mode, where it would swallow taps meant for the covers
    // beneath it.
    corner->setUserInteractionEnabled(false);
    corner->addTarget(this, on(&VantrelLibraryViewController::leaveDetailMode), ui::ControlEventTouchUpInside);
    root->addSubview(corner);

    // y0 is 160 - 15 = 145, so the store button spans 145 to 185, the video button 195 to 255 and
    // the back button 265 to 305, all below the corner area that ends at 125.
    const float y0 = height / 2 - 15;
    auto plate = m_library.imageNamed("button", "png");
    // The plate may be null when the picture is missing; the buttons are then built without a
    // background. Stretching lets one picture serve heights of 40 and 60.
    if (plate)
        plate = plate->stretchable(12, 12);
    // Buttons go directly under the root because entering and leaving detail mode find them by
    // walking the root's children; one nested deeper would be missed.
    auto makeButton = [&](float y, float h, const std::string& title, int tag, void (VantrelLibraryViewController::*method)()) {
        auto button = std::make_shared<ui::Button>(ui::Rect{kButtonX, y, kButtonWidth, h});
        button->setBackgroundImage(plate, ui::ControlState::Normal);
        button->setTitle(title, ui::ControlState::Normal);
        button->setTitleColor(kButtonTitle, ui::ControlState::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlState::Highlighted);
        button->titleLabel()->setFont(ui::Font::boldSystemFont(14));
        button->setAlpha(0);
        button->setUserInteractionEnabled(false);
        button->setTag(tag);
        button->addTarget(this, on(method), ui::ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    // Only a starting title: libraryViewClickedSelectedItem() sets the free or paid wording for
    // the game at hand.
    makeButton(y0, 40, m_library.localizedString("Paid App Store"), kAppStoreTag,
               &VantrelLibraryViewController::appStoreButtonClicked);
    auto video = makeButton(y0 + 50, 60, m_library.localizedString("Video Preview"), kVideoTag,
                            &VantrelLibraryViewController::videoPreviewButtonClicked);
    // The title may wrap onto several lines, which is why this button is 60 high and the others
    // 40.
    video->titleLabel()->setNumberOfLines(0);
    video->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    video->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    makeButton(y0 + 120, 40, m_library.localizedString("Back"), kBackTag, &VantrelLibraryViewController::leaveDetailMode);

    // Stops before any cover count or selection is set, since index 0 would not exist.
    if (gameCount() == 0) {
        buildEmptyState(*root);
        return;
    }
    row->setNumberOfCovers(gameCount());
    // A selection outside the catalogue shows its first game.
    const plist::Value* initial = nullptr;
    auto it = m_items.find("initialSelectedIndex");
    if (it != m_items.end())
        initial = &it->second;
    // With five games, an initial index of 7 or -1 becomes 0; a missing entry also gives 0.
    int selected = initial ? initial->intValue() : 0;
    if (selected < 0 || selected >= gameCount())
        selected = 0;
    row->setSelectedCover(selected);
    row->centerOnSelectedCover(false);
    // Set directly, so that the first name shows without waiting for a change of selection.
    name->setText(stringForKey("name", selected));
}

// Needs the row to be in the root already, as coverRow() is used unchecked. The note leaves 60 on
// both sides: 60 + 360 + 60 = 480.
void VantrelLibraryViewController::buildEmptyState(ui::View& root) {
    coverRow()->setUserInteractionEnabled(false);
    auto note = std::make_shared<ui::Label>(ui::Rect{60, 120, 360, 80});
    note->setText(m_library.localizedString("Empty Library"));
    note->setTextColor({0.3f, 0.3f, 0.3f});
    note->setFont(ui::Font::boldSystemFont(18));
    note->setNumberOfLines(0);
    note->setTextAlignment(ui::TextAlignment::Center);
    note->setBackgroundColor(ui::Color::clear());
    note->setTag(kEmptyTag);
    root.addSubview(note);
}

// Called by the row when it wants a cover. A record without "imageName" is passed over, and the
// row's default image stands in.
void VantrelLibraryViewController::coverFlowViewRequestImage(ui::CoverFlowView&, int index) {
    if (m_imageRequests.count(index) || index < 0 || index >= gameCount())
        return; // one request in flight per cover
    const std::string imageName = stringForKey("imageName", index);
    if (imageName.empty())
        return;
    auto [base, type] = VantrelLibrary::splitExtension(imageName);
    std::string prefix;
    auto it = m_items.find("imageURLPrefix");
    if (it != m_items.end() && it->second.stringValue())
        prefix = *it->second.stringValue();
    std::string url;
    // Adds a slash only where the prefix lacks one: "covers" and "covers/" with "a.png" both give
    // "covers/a.png". Without a prefix the address stays empty, which leaves the load operation
    // with its local files only.
    if (!prefix.empty())
        url = prefix + (prefix.back() == '/' ? "" : "/") + imageName;
    std::weak_ptr<VantrelLibraryViewController> weak = std::static_pointer_cast<VantrelLibraryViewController>(ptr());
    // The entry has to be in place before the report arrives, because onAsyncImageLoad() erases it
    // by index. The index travels as the context, stored as an int.
    m_imageRequests[index] = m_library.requestImageNamed(
        base, type, url,
        [weak](const VantrelLibraryLoadImageOperation::Report& report) {
            if (auto screen = weak.lock())
                screen->onAsyncImageLoad(report);
        },
        index);
}

void VantrelLibraryViewController::onAsyncImageLoad(const VantrelLibraryLoadImageOperation::Report& report) {
    // The pointer form of any_cast gives null instead of throwing when the context is not an int,
    // so the type must match the one passed in the request.
    const int* index = std::any_cast<int>(&report.context);
    if (!index)
        return;
    // Erased on failure as well as success, so the row may ask for the same cover again later.
    m_imageRequests.erase(*index);
    if (report.success && report.image)
        if (auto row = coverRow())
            row->setImage(report.image, *index);
}

// Keeps the name under the row in step with the selection; a game without a name clears the label.
void VantrelLibraryViewController::coverFlowViewSelectionDidChange(ui::CoverFlowView&, int index) {
    if (auto name = std::dynamic_pointer_cast<ui::Label>(tagged(kNameTag)))
        name->setText(stringForKey("name", index));
}

// Enters detail mode. The flag is set first, so that a further call does nothing until
// leaveDetailMode() has cleared it; otherwise a second detail view would be added and the event
// published twice.
void VantrelLibraryViewController::libraryViewClickedSelectedItem(int index) {
    if (m_detailMode || index < 0 || index >= gameCount())
        return;
    m_detailMode = true;
    const std::string analyticsName = stringForKey("analyticsName", index);
    g_vantrelLibraryGameSelected.publish(analyticsName.c_str());
    // Not checked for null: this method is called by the row itself, so the row exists.
    auto row = coverRow();
    row->enterDetailMode();
    if (auto store = std::dynamic_pointer_cast<ui::Button>(tagged(kAppStoreTag))) {
        const plist::Value* free = objectForKey("free", index);
        // A record without a "free" entry counts as paid.
        store->setTitle(m_library.localizedString(free && free->boolValue() ? "Free App Store" : "Paid App Store"),
                        ui::ControlState::Normal);
    }
    auto root = view();
    auto detail = getDetailViewForIndex(index);
    // Transparent before it is added, so that the block below has a change from 0 to 1 to animate.
    detail->setAlpha(0);
    root->addSubview(detail);

    ui::View::beginAnimations("fadeButtons");
    ui::View::setAnimationDuration(kFadeButtonsDuration);
    // Reaches every button directly under the root, the invisible corner button included. The
    // close button is caught too and is therefore turned off again just after; the detail view is
    // no button and is faded in separately.
    for (auto& child : root->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(child)) {
            child->setAlpha(0.9f);
            child->setUserInteractionEnabled(true);
        }
    if (auto close = tagged(kCloseTag)) {
        close->setAlpha(0);
        close->setUserInteractionEnabled(false);
    }
    detail->setAlpha(1);
    ui::View::commitAnimations();
    // Only a game whose preview the library holds offers one.
    if (auto video = tagged(kVideoTag))
        video->setHidden(videoPathForIndex(index).empty());

    // The name label spans the full width at the height of the detail text, so it has to fade out
    // for the text to be readable.
    ui::View::beginAnimations("fadeTitles");
    ui::View::setAnimationDuration(kFadeTitlesDuration);
    tagged(kNameTag)->setAlpha(0);
    tagged(kLogoTag)->setAlpha(0);
    ui::View::commitAnimations();
}

// Reached from both the back button and the corner, so the flag makes a second call harmless. It
// is cleared at once, yet detail mode cannot be entered again straight away: the row takes no
// touches until its exit animation of one second has stopped.
void VantrelLibraryViewController::leaveDetailMode() {
    if (!m_detailMode)
        return;
    m_detailMode = false;
    if (auto row = coverRow())
        row->exitDetailMode();
    auto root = view();
    // Done outside the animation blocks, so the buttons vanish at once. The loop also hides the
    // close button, which gives the block below a change from 0 to 1 to fade in.
    for (auto& child : root->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(child)) {
            child->setAlpha(0);
            child->setUserInteractionEnabled(false);
        }
    ui::View::beginAnimations("fadeButtons");
    ui::View::setAnimationDuration(kFadeButtonsDuration);
    if (auto close = tagged(kCloseTag)) {
        close->setAlpha(1);
        close->setUserInteractionEnabled(true);
    }
    // A new detail view is built on each entry, so the old one must leave the root or a later
    // lookup by tag could find the stale one.
    if (auto detail = tagged(kDetailTag))
        detail->removeFromSuperview();
    ui::View::commitAnimations();

    ui::View::beginAnimations("fadeTitles");
    ui::View::setAnimationDuration(kFadeTitlesDuration);
    tagged(kNameTag)->setAlpha(1);
    tagged(kLogoTag)->setAlpha(1);
    ui::View::commitAnimations();
}

// Lays the text out as one column: `bottom` is the lower edge of what has been placed, and each
// label starts from it. The title ends at 18 + 50 = 68, the first header fills 68 to 93, and a
// first paragraph 36 high fills 93 to 129. The next paragraph starts at 139, while a new section
// would start at 144. Sections and items of the wrong type are skipped without leaving a gap.
std::shared_ptr<ui::ScrollView> VantrelLibraryViewController::getDetailViewForIndex(int index) const {
    auto detail = std::make_shared<ui::ScrollView>(kDetailFrame);
    detail->setShowsHorizontalScrollIndicator(false);
    detail->setBackgroundColor(ui::Color::clear());
    detail->setOpaque(false);
    detail->setTag(kDetailTag);
    // 315 - 15 = 300, which leaves a strip free on the right of the text.
    const float width = kDetailFrame.width() - 15;

    auto title = std::make_shared<ui::Label>(ui::Rect{0, 18, width, 50});
    title->setTextColor({0.3f, 0.3f, 0.3f});
    title->setShadowColor(ui::Color::lightGray());
    title->setShadowOffset({2, 2});
    title->setFont(ui::Font::boldSystemFont(32));
    title->setAdjustsFontSizeToFitWidth(true);
    title->setBackgroundColor(ui::Color::clear());
    title->setTextAlignment(ui::TextAlignment::Left);
    title->setText(stringForKey("name", index));
    detail->addSubview(title);

    float bottom = title->frame().maxY();
    // Expected to be an array of dictionaries, each with a "header" string and an "items" array of
    // strings. Without it the view holds only the title.
    const plist::Value* sections = objectForKey("detailText", index);
    const ui::Font body = ui::Font::systemFont(15);
    bool firstSection = true;
    if (sections && sections->arrayValue())
        for (const plist::Value& section : *sections->arrayValue()) {
            const plist::Dictionary* record = section.dictionaryValue();
            if (!record)
                continue;
            auto header = std::make_shared<ui::Label>(ui::Rect{0, bottom + (firstSection ? 0 : 15), width, 25});
            firstSection = false;
            header->setTextColor({108 / 255.f, 102 / 255.f, 133 / 255.f});
            header->setFont(ui::Font::boldSystemFont(14));
            header->setAdjustsFontSizeToFitWidth(true);
            header->setBackgroundColor(ui::Color::clear());
            header->setTextAlignment(ui::TextAlignment::Left);
            auto heading = record->find("header");
            // A section without a readable header still gets its empty label and so keeps its 25
            // of height.
            header->setText(heading != record->end() && heading->second.stringValue() ? *heading->second.stringValue() : "");
            detail->addSubview(header);
            bottom = header->frame().maxY();

            auto items = record->find("items");
            // The header has already been placed, so a section without items shows as a heading
            // alone.
            if (items == record->end() || !items->second.arrayValue())
                continue;
            bool firstItem = true;
            for (const plist::Value& item : *items->second.arrayValue()) {
                if (!item.stringValue())
                    continue;
                const std::string& text = *item.stringValue();
                // Measured with the same font, width and wrapping as the label below uses; if they
                // differed, the label's frame would not fit its text.
                const ui::Size size = body.sizeOfText(text, {width, 999}, ui::LineBreakMode::WordWrap);
                auto paragraph = std::make_shared<ui::Label>(ui::Rect{0, bottom + (firstItem ? 0 : 10), size.width, size.height});
                firstItem = false;
                paragraph->setTextColor({0.05f, 0.05f, 0.05f});
                paragraph->setFont(body);
                paragraph->setNumberOfLines(0);
                paragraph->setLineBreakMode(ui::LineBreakMode::WordWrap);
                paragraph->setBackgroundColor(ui::Color::clear());
                paragraph->setTextAlignment(ui::TextAlignment::Left);
                paragraph->setText(text);
                detail->addSubview(paragraph);
                bottom = paragraph->frame().maxY();
            }
        }
    // The content is as wide as the frame, so it scrolls only vertically, and the extra 50 keeps
    // the last line clear of the lower edge. With `bottom` at 400 the content is 450 high in a
    // frame of 320.
    detail->setContentSize({kDetailFrame.width(), bottom + 50});
    return detail;
}

// The index comes from the row's current selection, which cannot move in detail mode because the
// row takes no touches. Without a row it is -1 and nothing happens.
void VantrelLibraryViewController::appStoreButtonClicked() {
    auto row = coverRow();
    const int index = row ? row->selectedIndex() : -1;
    if (index < 0 || index >= gameCount())
        return;
    // Published before the address is looked at, so the press counts even for a game that has
    // none.
    g_vantrelLibraryAppStoreButtonClicked.publish(stringForKey("analyticsName", index).c_str());
    const std::string url = stringForKey("appStoreURL", index);
    if (url.empty())
        return;
    // Without a browser the player would see nothing at all: tell them where to go instead.
    std::weak_ptr<VantrelLibraryViewController> weak =
        std::static_pointer_cast<VantrelLibraryViewController>(ptr());
    // The address is captured by value, as the callback may run after this method has returned.
    online::openAddress(url, [weak, url] {
        if (auto self = weak.lock())
            self->showAddress(url);
    });
}

// Only one alert is kept in m_alert, so one still on screen is dismissed before it is replaced.
void VantrelLibraryViewController::showAddress(const std::string& url) {
    if (m_alert && m_alert->isVisible())
        m_alert->dismissWithClickedButtonIndex(0, false);
    std::string message = m_library.localizedString("Open Address Message");
    const std::size_t slot = message.find("%@");
    // The text "Visit %@ today" gets the address in place of the two characters "%@". A text
    // without that slot is replaced by the address alone, so the player sees it in either case.
    if (slot != std::string::npos)
        message.replace(slot, 2, url);
    else
        message = url;
    m_alert = std::make_shared<ui::AlertView>(m_library.localizedString("Open Address Title"), message,
                                              std::weak_ptr<ui::AlertViewDelegate>(),
                                              m_library.localizedString("Connection Error Ok Button"));
    // Shown in the screen's window if it has one, otherwise with none given.
    m_alert->show(isViewLoaded() && view()->window() ? view()->window() : nullptr);
}

// Uses the selection in the same way as the store button, and publishes the press whether or not
// playback can begin.
void VantrelLibraryViewController::videoPreviewButtonClicked() {
    auto row = coverRow();
    const int index = row ? row->selectedIndex() : -1;
    if (index < 0 || index >= gameCount())
        return;
    g_vantrelLibraryVideoPreviewClicked.publish(stringForKey("analyticsName", index).c_str());
    playVideoForIndex(index);
}

// The "videoWifiURL" value is used as a file name, never as an address. An empty result means
// there is no preview: it hides the video button on entering detail mode and stops
// playVideoForIndex(), which looks again because the file may have changed since.
std::string VantrelLibraryViewController::videoPathForIndex(int index) const {
    const std::string name = stringForKey("videoWifiURL", index);
    // Previews are the library's own files: a plain file name in the bundle's "video" folder.
    if (name.empty() || !VantrelLibrary::isPlainFileName(name))
        return {};
    const std::string path = m_library.bundlePath() + "/video/" + name;
    struct stat info {};
    // Refuses a missing file, a directory or other special file, and one above kMaxVideoBytes; a
    // file of exactly that size passes.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxVideoBytes)
        return {};
    return path;
}

// Covers the screen with a loading overlay and creates the player, then returns; playback starts
// in preloadFinished().
void VantrelLibraryViewController::playVideoForIndex(int index) {
    auto device = m_device ? m_device : DeviceInformationApplicationAddon::sharedDeviceInformation();
    if (device->deviceConnectivity() == 0) {
        showAlert("Connection Error Message");
        return;
    }
    const std::string path = videoPathForIndex(index);
    // An overlay already on screen means a preview is being loaded, so a second press is ignored.
    if (path.empty() || tagged(kVideoOverlayTag))
        return;
    auto root = view();
    auto overlay = std::make_shared<ui::View>(root->bounds());
    overlay->setBackgroundColor(ui::Color::black());
    overlay->setAlpha(0.7f);
    overlay->setTag(kVideoOverlayTag);
    overlay->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::WhiteLarge);
    // Slightly above the middle, with the label placed right under the spinner's lower edge. The
    // flexible margins on all sides keep the spinner centred if the overlay changes size.
    spinner->setCenter({overlay->bounds().width() / 2, overlay->bounds().height() / 2 - 5});
    spinner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                 ui::FlexibleBottomMargin);
    spinner->startAnimating();
    overlay->addSubview(spinner);
    auto loading = std::make_shared<ui::Label>(
        ui::Rect{0, spinner->frame().maxY(), overlay->bounds().width(), 30});
    loading->setTextColor(ui::Color::white());
    loading->setFont(ui::Font::systemFont(22));
    loading->setTextAlignment(ui::TextAlignment::Center);
    loading->setBackgroundColor(ui::Color::clear());
    loading->setText(platform::localized("Loading..."));
    overlay->addSubview(loading);
    // Placed where the screen's own close button sits, but inside the overlay, so it goes away
    // with it and the loops over the root's buttons never reach it.
    auto cancel = std::make_shared<ui::Button>(kCloseFrame);
    cancel->setImage(m_library.imageNamed("close_button_white", "png"), ui::ControlState::Normal);
    cancel->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleBottomMargin);
    std::weak_ptr<VantrelLibraryViewController> weak = std::static_pointer_cast<VantrelLibraryViewController>(ptr());
    cancel->addTarget(this, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->cancelPlayback();
    }, ui::ControlEventTouchUpInside);
    overlay->addSubview(cancel);
    root->addSubview(overlay);

    // Must come before the observer is added: it removes all observers of this screen and would
    // take the new one with them. It also ends an earlier player and its time limit.
    releasePlayer();
    m_mp = ui::MoviePlayer::create(path);
    m_mp->setScalingMode(ui::MovieScalingMode::AspectFill);
    // Limited to this player, so a notice from another one does not start playback here.
    ui::NotificationCenter::defaultCenter().addObserver(
        this, ui::MoviePlayer::kContentPreloadDidFinishNotification,
        [weak](const ui::Notification& notification) {
            if (auto screen = weak.lock())
                screen->preloadFinished(notification);
        },
        m_mp.get());
}

void VantrelLibraryViewController::preloadFinished(const ui::Notification& notification) {
    // The preload notice is needed once only; the same owner is registered again below for the end
    // of playback.
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto overlay = tagged(kVideoOverlayTag))
        overlay->removeFromSuperview();
    if (!m_mp)
        return;
    // A file longer than kMaxVideoSeconds is treated like one that failed to load: the player is
    // released and the player of the game sees the preload message.
    const bool failed = notification.userInfo.count(ui::MoviePlayer::kErrorKey) > 0 ||
                        m_mp->duration() > kMaxVideoSeconds;
    if (failed) {
        releasePlayer();
        showAlert("Preload Error Message");
        return;
    }
    std::weak_ptr<VantrelLibraryViewController> weak = std::static_pointer_cast<VantrelLibraryViewController>(ptr());
    ui::NotificationCenter::defaultCenter().addObserver(
        this, ui::MoviePlayer::kPlaybackDidFinishNotification,
        [weak](const ui::Notification&) {
            if (auto screen = weak.lock())
                screen->playbackFinished();
        },
        m_mp.get());
    // Published before play(), so that listeners have acted by the time the movie starts.
    misc::onWillPlayMovie.publish();
    m_mp->play();
    // However long the file says it is, a preview ends after the time limit.
    ui::RunLoop::main().performAfter(kMaxVideoSeconds, [weak] {
        if (auto screen = weak.lock())
            if (screen->m_mp)
                screen->m_mp->stop();
    }, this, kVideoTimeLimit);
}

// Clears the observer and the time limit, then leaves m_mp null, so that a new preview can start
// from a clean state.
void VantrelLibraryViewController::playbackFinished() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::RunLoop::main().cancelPerforms(this, kVideoTimeLimit);
    // Released on the next pass: the player is still posting this notice.
    auto player = std::move(m_mp);
    // The empty call exists only to hold the last reference for one more pass of the loop. It is
    // registered without the time limit's key, so cancelling that limit does not drop it early.
    ui::RunLoop::main().performAfter(0, [player] {}, this);
}

// For the overlay's cancel button, while the movie is still loading. The observer goes with the
// player, so preloadFinished() is not called for it afterwards.
void VantrelLibraryViewController::cancelPlayback() {
    releasePlayer();
    if (auto overlay = tagged(kVideoOverlayTag))
        overlay->removeFromSuperview();
}

// Observers are removed before stop(), so that the notice of the end does not reach
// playbackFinished() for a player being thrown away. May be called with no player.
void VantrelLibraryViewController::releasePlayer() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::RunLoop::main().cancelPerforms(this, kVideoTimeLimit);
    if (m_mp)
        m_mp->stop();
    m_mp.reset();
}

// The argument is a localization key, not the text itself; the title and the button are the same
// for every message.
void VantrelLibraryViewController::showAlert(const std::string& messageKey) {
    m_alert = std::make_shared<ui::AlertView>(m_library.localizedString("Connection Error Title"),
                                              m_library.localizedString(messageKey),
                                              std::weak_ptr<ui::AlertViewDelegate>(),
                                              m_library.localizedString("Connection Error Ok Button"));
    m_alert->show(isViewLoaded() && view()->window() ? view()->window() : nullptr);
}

// Does nothing when beginAction() refuses. Without a navigation controller there is no screen to
// pop, so the action just begun is ended here rather than left open.
void VantrelLibraryViewController::close() {
    if (!beginAction())
        return;
    if (ui::NavigationController* navigation = navigationController())
        navigation->popViewController(true);
    else
        endAction();
}
