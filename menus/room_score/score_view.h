#pragma once
// One captioned score box of the room score screen: the caption on the left, the score in a plate on
// the right, and a spinner in the plate until the first score arrives.

#include "platform/ui/activity_indicator.h"
#include "platform/ui/color.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>

class GlowingTextView;

class ScoreView : public platform::ui::View {
public:
    using Ptr = std::shared_ptr<ScoreView>;

    static constexpr const char* kScoreBackground = "img/UI/levelselect_roomscore_bg.png";
    static constexpr float kCaptionFontSize = 23;
    static constexpr float kScoreFontSize = 28;

    /// Builds the caption (the left half and 10 points more, right aligned), the plate (20 points right
    /// of the middle, centred vertically), the hidden score label and the waiting spinner.
    static Ptr create(const platform::ui::Rect& frame);
    explicit ScoreView(const platform::ui::Rect& frame);

    std::string caption() const;
    void setCaption(const std::string& caption);
    /// The score shown; none until one is set.
    std::optional<std::string> score() const { return m_score; }
    /// Shows the score and drops the spinner for good.
    void setScore(const std::string& score);
    platform::ui::Color scoreColor() const;
    void setScoreColor(const platform::ui::Color& color);

    /// The spinner turns while the box is in a superview; stopped otherwise.
    void willMoveToSuperview(platform::ui::View* newSuperview) override;

    std::shared_ptr<platform::ui::Label> captionLabel() const { return m_caption; }
    std::shared_ptr<GlowingTextView> scoreLabel() const { return m_scoreLabel; }
    std::shared_ptr<platform::ui::ImageView> scoreBackground() const { return m_scoreBg; }
    /// Null once a score has been set.
    std::shared_ptr<platform::ui::ActivityIndicator> activityIndicator() const { return m_iv; }

private:
    std::shared_ptr<platform::ui::Label> m_caption;
    std::shared_ptr<platform::ui::ImageView> m_scoreBg;
    std::shared_ptr<GlowingTextView> m_scoreLabel;
    std::shared_ptr<platform::ui::ActivityIndicator> m_iv;
    std::optional<std::string> m_score;
};
