#include "platform/log.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

using platform::ui::Image;

// A provider over a temporary resource folder holding three small pictures.
class AssetProviderTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        for (const char* name : {"img/UI/a.png", "img/UI/b.png", "img/UI/c.png"}) {
            dir.mkdir("img/UI");
            auto image = Image::fromPremultiplied(2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 255));
            ASSERT_TRUE(image->savePNG(dir.file(name)));
        }
    }

    test::TempDir dir;
    AssetProvider provider{dir.path()};
};

TEST_F(AssetProviderTest, CachesByPathAndLoadsOtherPathsAgain) {
    EXPECT_EQ(provider.basePath(), dir.path() + "/");
    auto a = provider.imageAtPath("img/UI/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 2);
    EXPECT_EQ(a->height(), 3);
    EXPECT_EQ(provider.imageAtPath("img/UI/a.png"), a);
    // Another spelling of the same file is another entry.
    auto again = provider.imageAtPath("img/UI/./a.png");
    ASSERT_TRUE(again);
    EXPECT_NE(again, a);
    EXPECT_EQ(provider.cachedCount(), 2u);
    // Uncached loads are new every time and leave the cache alone.
    auto one = provider.newUncachedImageAtPath("img/UI/b.png");
    ASSERT_TRUE(one);
    EXPECT_NE(provider.newUncachedImageAtPath("img/UI/b.png"), one);
    EXPECT_EQ(provider.cachedCount(), 2u);
}

TEST_F(AssetProviderTest, MissingFileIsNotCachedAndIsTriedAgain) {
    EXPECT_EQ(provider.imageAtPath("img/UI/late.png"), nullptr);
    EXPECT_EQ(provider.cachedCount(), 0u);
    dir.write("img/UI/late.png", "");
    EXPECT_EQ(provider.imageAtPath("img/UI/late.png"), nullptr); // unreadable
    auto image = Image::fromPremultiplied(1, 1, {0, 0, 0, 255});
    ASSERT_TRUE(image->savePNG(dir.file("img/UI/late.png")));
    EXPECT_TRUE(provider.imageAtPath("img/UI/late.png"));
    EXPECT_EQ(provider.cachedCount(), 1u);
}

TEST_F(AssetProviderTest, RefusesPathsOutsideTheResourceFolder) {
    // A file beside the resource folder that a data file might try to name.
    dir.mkdir("res");
    AssetProvider inner(dir.path() + "/res");
    platform::LogCapture log;
    for (const char* path : {"../img/UI/a.png", "img/../../img/UI/a.png", "..", "img/UI/..",
                             "/etc/passwd", "", "img/UI/a.png/.."}) {
        EXPECT_EQ(inner.imageAtPath(path), nullptr) << path;
        EXPECT_EQ(inner.newUncachedImageAtPath(path), nullptr) << path;
    }
    EXPECT_EQ(inner.cachedCount(), 0u);
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_TRUE(AssetProvider::isSafeResourcePath("img/UI/..a.png"));
    EXPECT_TRUE(AssetProvider::isSafeResourcePath("rooms/Tutorial.bundle/Contents/Resources/logo.png"));
    EXPECT_FALSE(AssetProvider::isSafeResourcePath(std::string_view("img\0/x", 6)));
}

TEST_F(AssetProviderTest, PurgeDropsOnlyPicturesNobodyElseHolds) {
    auto shown = std::make_shared<platform::ui::ImageView>(provider.imageAtPath("img/UI/a.png"));
    auto held = provider.imageAtPath("img/UI/b.png");
    provider.imageAtPath("img/UI/c.png");
    provider.setImage(Image::fromPremultiplied(1, 1, {0, 0, 0, 0}), "made in code");
    EXPECT_EQ(provider.cachedCount(), 4u);
    provider.purgeUnusedAssets();
    EXPECT_EQ(provider.cachedCount(), 2u);
    EXPECT_TRUE(provider.imageForKey("img/UI/a.png"));
    EXPECT_TRUE(provider.imageForKey("img/UI/b.png"));
    EXPECT_FALSE(provider.imageForKey("img/UI/c.png"));
    EXPECT_FALSE(provider.imageForKey("made in code"));
}

TEST_F(AssetProviderTest, DeferredPurgeRunsOnTheNextPassAfterTheScreenLetGo) {
    auto screen = std::make_shared<platform::ui::View>();
    auto picture = std::make_shared<platform::ui::ImageView>(provider.imageAtPath("img/UI/a.png"));
    screen->addSubview(picture);
    auto kept = provider.imageAtPath("img/UI/b.png");
    picture.reset();
    provider.purgeUnusedAssetsDeferred();
    screen.reset(); // the screen releases its views after asking
    EXPECT_EQ(provider.cachedCount(), 2u);
    step();
    EXPECT_EQ(provider.cachedCount(), 1u);
    EXPECT_TRUE(provider.imageForKey("img/UI/b.png"));
}

TEST_F(AssetProviderTest, DeferredPurgeOfAGoneProviderDoesNothing) {
    auto& loop = platform::ui::RunLoop::main();
    // Only the address is kept, as the key the run loop files the provider's performs under; volatile, so
    // the compiler does not take asking about it after the provider is gone for a use of the provider.
    volatile std::uintptr_t gone = 0;
    {
        AssetProvider shortLived(dir.path());
        gone = reinterpret_cast<std::uintptr_t>(&shortLived);
        shortLived.imageAtPath("img/UI/a.png");
        shortLived.purgeUnusedAssetsDeferred();
        EXPECT_EQ(loop.pendingPerforms(reinterpret_cast<const void*>(gone), "purgeUnusedAssets"), 1);
    }
    // The purge would run on the destroyed provider if it were still pending.
    EXPECT_EQ(loop.pendingPerforms(reinterpret_cast<const void*>(gone)), 0) << "the provider's going cancels its purge";
    step();
}

TEST(AssetProviderShared, OneProviderOverTheGameResourcesWithACacheFolderInTheWritableFolder) {
    EXPECT_EQ(&AssetProvider::assetProvider(), &AssetProvider::assetProvider());
    EXPECT_TRUE(AssetProvider::cachePath().ends_with("/zandoro2/images"));
}

} // namespace
