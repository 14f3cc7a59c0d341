// Pictures read ahead on a worker land in the pictures' cache exactly as the main thread would load
// them, never replace one the cache got meanwhile, and stay through purges until let go.

#include "menus/level_select/picture_read_ahead.h"
#include "shell/kit/asset_provider.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using platform::ui::Image;

class PictureReadAheadTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        dir.mkdir("img/UI");
        // "b" has a sharper version beside it, which a screen of two pixels a point loads instead.
        write("img/UI/a.png", 2, 3, 10);
        write("img/UI/b.png", 1, 1, 20);
        write("img/UI/b@2x.png", 2, 2, 30);
        write("img/UI/c.png", 3, 1, 40);
    }
    void TearDown() override {
        Image::setPreferredScale(previousScale);
        UiFixture::TearDown();
    }
    void write(const char* name, int width, int height, std::uint8_t shade) {
        std::vector<std::uint8_t> pixels(std::size_t(width * height * 4), shade);
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        ASSERT_TRUE(Image::fromPremultiplied(width, height, pixels)->savePNG(dir.file(name)));
    }
    /// The worker's pictures, landed on the main thread.
    void finish(PictureReadAhead& ahead) {
        ahead.waitUntilDecoded();
        step();
    }

    const int previousScale = Image::preferredScale();
    test::TempDir dir;
    AssetProvider provider{dir.path()};
};

TEST_F(PictureReadAheadTest, PicturesLandInTheCacheAsTheMainThreadLoadsThem) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Image::setPreferredScale(scale);
        AssetProvider assets{dir.path()};
        PictureReadAhead ahead(assets);
        ahead.start({"img/UI/a.png", "img/UI/b.png", "img/UI/missing.png", "../img/UI/c.png"});
        finish(ahead);
        EXPECT_EQ(assets.cachedCount(), 2u) << "nothing for a missing file or a path outside the folder";
        for (const char* path : {"img/UI/a.png", "img/UI/b.png"}) {
            auto cached = assets.imageForKey(path);
            ASSERT_TRUE(cached) << path;
            EXPECT_EQ(assets.imageAtPath(path), cached) << "the screen finds it without loading";
            auto loaded = assets.newUncachedImageAtPath(path);
            ASSERT_TRUE(loaded);
            EXPECT_EQ(cached->width(), loaded->width());
            EXPECT_EQ(cached->height(), loaded->height());
            EXPECT_EQ(cached->scale(), loaded->scale());
            EXPECT_EQ(cached->pixels(), loaded->pixels()) << path;
        }
        EXPECT_EQ(assets.imageForKey("img/UI/b.png")->width(), scale == 2 ? 2 : 1);
    }
}

TEST_F(PictureReadAheadTest, APictureTheCacheAlreadyHasOrGotMeanwhileStays) {
    auto before = provider.imageAtPath("img/UI/a.png");
    PictureReadAhead ahead(provider);
    ahead.start({"img/UI/a.png", "img/UI/b.png"});
    ahead.waitUntilDecoded();
    auto meanwhile = provider.imageAtPath("img/UI/b.png"); // the row came into view first
    step();
    EXPECT_EQ(provider.imageForKey("img/UI/a.png"), before);
    EXPECT_EQ(provider.imageForKey("img/UI/b.png"), meanwhile);
}

TEST_F(PictureReadAheadTest, HeldThroughPurgesUntilLetGoAndNothingLandsAfterItWent) {
    std::optional<PictureReadAhead> ahead(provider);
    ahead->start({"img/UI/a.png"});
    finish(*ahead);
    provider.purgeUnusedAssets();
    EXPECT_TRUE(provider.imageForKey("img/UI/a.png")) << "a purge does not undo the read-ahead";
    ahead->release();
    provider.purgeUnusedAssets();
    EXPECT_FALSE(provider.imageForKey("img/UI/a.png"));

    ahead->start({"img/UI/c.png"});
    ahead->waitUntilDecoded();
    ahead.reset(); // the screen went before the picture landed
    step();
    EXPECT_EQ(provider.cachedCount(), 0u);
}

} // namespace
