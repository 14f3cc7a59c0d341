#pragma once
// One level's row on the level select: its number, its name, its best score and, for the level played
// last, a pulsing highlight.

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <array>
#include <memory>
#include <string>

/// Number at (36, 12, 30, 28), name at (72, 12, 185, 28), score at (284, 16, 54, 22) over the row
/// picture. The score label hides while the score is 0 (not beaten). The highlight is two pictures over
/// (20, 0, 253, 54): a base and a glow whose alpha swings between 0 and 1 every half second for as long
/// as the highlight is on.
class LevelCell : public platform::ui::TableViewCell {
public:
    using HighlightImages = std::array<platform::ui::Image::Ptr, 2>;

    static constexpr const char* kPicture = "img/UI/levelselect_cellbg.png";
    static constexpr unsigned kMaxScore = 999;
    static constexpr double kGlowDuration = 0.5; ///< seconds from dark to bright

    /// `devicePerformance` decides the labels' shadow: black from 10 on, none below.
    LevelCell(const platform::ui::Rect& frame, const std::string& reuseIdentifier, int devicePerformance);

    const std::string& name() const { return m_name; }
    void setName(const std::string& name);
    unsigned score() const { return m_score; }
    /// Stores min(score, 999) and shows it; the label hides at 0.
    void setScore(unsigned score);
    std::string levelNumber() const { return m_levelNumber->text(); }
    void setLevelNumber(const std::string& number) { m_levelNumber->setText(number); }
    const HighlightImages& highlightImages() const { return m_highlightImages; }
    void setHighlightImages(const HighlightImages& images) { m_highlightImages = images; }

    /// Adds the base and the glow (each once) and starts the glow pulsing.
    void startHighlight();
    /// Removes both.
    void stopHighlight();
    bool isHighlightOn() const { return m_cellHighlight->superview() == this; }

    std::shared_ptr<platform::ui::Label> nameView() const { return m_nameView; }
    std::shared_ptr<platform::ui::Label> scoreView() const { return m_scoreView; }
    std::shared_ptr<platform::ui::Label> levelNumberView() const { return m_levelNumber; }
    std::shared_ptr<platform::ui::ImageView> cellHighlightBase() const { return m_cellHighlightBase; }
    std::shared_ptr<platform::ui::ImageView> cellHighlight() const { return m_cellHighlight; }

private:
    unsigned m_score = 0;
    std::string m_name;
    platform::ui::Font m_nameFont;
    platform::ui::Font m_scoreFont;
    std::shared_ptr<platform::ui::Label> m_nameView;
    std::shared_ptr<platform::ui::Label> m_scoreView;
    std::shared_ptr<platform::ui::Label> m_levelNumber;
    std::shared_ptr<platform::ui::ImageView> m_cellHighlightBase;
    std::shared_ptr<platform::ui::ImageView> m_cellHighlight;
    HighlightImages m_highlightImages;
};
