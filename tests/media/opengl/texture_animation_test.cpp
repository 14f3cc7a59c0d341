// The animation clock of Texture, on objects made by hand: no GL needed.

#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"

#include <gtest/gtest.h>

namespace {

using opengl::Texture;
using opengl::TextureObject;

// Fills in by hand the fields the clock reads. Identity matrices will do, because these tests look
// at frame numbers and not at what a frame shows.
TextureObject sheet(int frames, float speed, bool loops, float delay, bool smooth = true) {
    TextureObject object;
    object.m_frames.assign(std::size_t(frames), Matrix4<float>::identity());
    object.m_frame_count = frames;
    object.m_frame_speed = speed;
    object.m_loops = loops;
    object.m_delay_between_loops = delay;
    object.m_smooth = smooth;
    return object;
}

// The state expected at a moment counted from the start of the animation, not from the step
// before.
struct Step {
    double time;
    int frame;
    int next;
    float blend;
};

// updateAnimation() takes elapsed seconds, so each absolute time is turned into the difference
// from the last one: 0.0625 then 0.3125 advances by 0.25. The steps must therefore be listed in
// rising order.
void expectSteps(TextureObject& object, std::initializer_list<Step> steps) {
    Texture texture(&object);
    double clock = 0.0;
    for (const Step& s : steps) {
        texture.updateAnimation(s.time - clock);
        clock = s.time;
        EXPECT_EQ(texture.m_frame, s.frame) << "at " << s.time;
        EXPECT_EQ(texture.m_next_frame, s.next) << "at " << s.time;
        EXPECT_NEAR(texture.m_blend, s.blend, 1e-5) << "at " << s.time;
    }
}

TEST(TextureAnimation, CopiesTheObjectWhenMade) {
    TextureObject object = sheet(4, 8.0f, true, 0.5f);
    object.m_frame_size = Vector2<int>(16, 16);
    Texture texture(&object);
    EXPECT_FALSE(texture.m_owns_object);
    EXPECT_TRUE(texture.m_animated);
    EXPECT_EQ(texture.m_num_frames, 4u);
    EXPECT_EQ(texture.m_frame_speed, 8.0f);
    EXPECT_EQ(texture.m_frame_size, Vector2<int>(16, 16));
    object.m_frame_speed = 2.0f; // later changes of the object do not reach the copy
    EXPECT_EQ(texture.m_frame_speed, 8.0f);

    TextureObject still;
    Texture plain(&still);
    EXPECT_FALSE(plain.m_animated);
    EXPECT_EQ(plain.m_num_frames, 1u);
}

TEST(TextureAnimation, LoopsWithADelayBetweenPasses) {
    // 4 frames at 8 per second: a pass takes 0.5 s, then 0.5 s rest on frame 0 (next 1, blend 0).
    TextureObject object = sheet(4, 8.0f, true, 0.5f);
    // At 0.3125 s the position is 0.3125 x 8 = 2.5, so frame 2 is half blended into 3. At 3.5 the
    // last frame blends toward 0 because the sheet loops. 1.0625 s is one full period of 1 s plus
    // 0.0625, the same state as the first step.
    expectSteps(object, {{0.0625, 0, 1, 0.5f},
                         {0.3125, 2, 3, 0.5f},
                         {0.4375, 3, 0, 0.5f},
                         {0.75, 0, 1, 0.0f},
                         {1.0625, 0, 1, 0.5f},
                         {1.25, 2, 3, 0.0f}});
}

TEST(TextureAnimation, NegativeSpeedPlaysBackwards) {
    TextureObject object = sheet(4, -8.0f, true, 0.0f);
    // Each 0.125 s is one frame. Playback starts on the last frame, 3, and from frame 0 the next
    // one wraps to 3.
    expectSteps(object, {{0.0, 3, 2, 0.0f}, {0.125, 2, 1, 0.0f}, {0.25, 1, 0, 0.0f}, {0.375, 0, 3, 0.0f}});
}

TEST(TextureAnimation, NonLoopingRestsOnTheLastFrame) {
    TextureObject object = sheet(4, 8.0f, false, 0.0f);
    // The last frame is its own next frame, so nothing blends back to the start when the sheet
    // does not loop.
    expectSteps(object, {{0.25, 2, 3, 0.0f}, {0.375, 3, 3, 0.0f}, {0.5, 3, 3, 0.0f}, {5.0, 3, 3, 0.0f}});
    Texture texture(&object);
    texture.updateAnimation(0.25);
    EXPECT_TRUE(texture.animationIsInProgress());
    texture.updateAnimation(0.25);
    EXPECT_FALSE(texture.animationIsInProgress()); // 8 x 0.5 = 4 frames shown
}

TEST(TextureAnimation, BackwardAnimationsEnd) {
    TextureObject object = sheet(4, -8.0f, false, 0.0f);
    Texture texture(&object);
    EXPECT_TRUE(texture.animationIsInProgress());
    // 0.5 s at 8 frames per second covers the 4 frames, whatever the sign of the speed.
    texture.updateAnimation(0.5);
    EXPECT_EQ(texture.m_frame, 0);
    EXPECT_FALSE(texture.animationIsInProgress());

    Texture ended(&object);
    // Ending moves the clock to the length of one pass, 4 / 8 = 0.5 s. The update by zero seconds
    // below adds no time, so the frame checked is the one that belongs to that end.
    ended.endAnimation();
    EXPECT_NEAR(ended.m_time, 0.5, 1e-6);
    EXPECT_FALSE(ended.animationIsInProgress());
    ended.updateAnimation(0.0);
    EXPECT_EQ(ended.m_frame, 0);
}

TEST(TextureAnimation, SpeedZeroNeverMovesNorDividesByZero) {
    TextureObject object = sheet(4, 0.0f, false, 0.0f);
    Texture texture(&object);
    // A pass at speed 0 would last 4 / 0 seconds, so both the update and the jump to the end have
    // to leave the clock at 0.
    texture.updateAnimation(1.0);
    EXPECT_EQ(texture.m_time, 0.0);
    EXPECT_EQ(texture.m_frame, 0);
    texture.endAnimation();
    EXPECT_EQ(texture.m_time, 0.0);
}

TEST(TextureAnimation, PausedAndUnsmoothed) {
    TextureObject object = sheet(4, 8.0f, true, 0.0f, /*smooth=*/false);
    Texture texture(&object);
    // 0.1875 x 8 = 1.5, which with smoothing would be half way from frame 1 to frame 2.
    texture.updateAnimation(0.1875);
    EXPECT_EQ(texture.m_frame, 1);
    EXPECT_EQ(texture.m_next_frame, 1); // without smoothing there is nothing to blend toward
    texture.m_paused = true;
    // Had the clock run on, 0.3125 x 8 = 2.5 would give frame 2.
    texture.updateAnimation(0.125);
    EXPECT_EQ(texture.m_frame, 1);
    texture.m_paused = false;
    texture.resetAnimation();
    EXPECT_EQ(texture.m_time, 0.0);
    EXPECT_EQ(texture.m_frame, 0);
    EXPECT_EQ(texture.m_blend, 0.0f);
}

TEST(TextureAnimation, ManagerUpdateStepsOnlyTheAnimatedSet) {
    TextureObject object = sheet(4, 8.0f, true, 0.0f);
    Texture listed(&object);
    Texture unlisted(&object);
    // The set holds plain pointers and these textures live on the stack, so the entry is put in by
    // hand and taken out again before the texture goes.
    opengl::TextureMgr::m_animated_textures.insert(&listed);
    opengl::TextureMgr::update(0.125, false);
    opengl::TextureMgr::m_animated_textures.erase(&listed);
    EXPECT_EQ(listed.m_frame, 1);
    EXPECT_EQ(unlisted.m_frame, 0);
}

} // namespace
