/*
 * Tests how image files on disk are found, keyed and loaded through Image's static file-info
 * cache. The fixture makes a temporary folder the sole search path and empties the cache; a test
 * then writes files, registers their folder, which fills the cache, and looks keys up or loads by
 * name. The search paths and the cache are static state, so the fixture resets both around each
 * test.
 */
#include "core/file_mgr.h"
#include "image_fixtures.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using image::Image;
using namespace imgtest;

std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// A resource tree of its own as the only search path, and an empty cache.
class ImageCache : public ::testing::Test {
protected:
    // The old paths are saved before the clear, as base_paths is static and would otherwise stay
    // changed for later tests. Cache entries of an earlier test could answer for the same keys,
    // such as img/a, so they go too.
    void SetUp() override {
        m_saved = file::FileMgr::base_paths;
        file::FileMgr::base_paths.clear();
        file::FileMgr::addPath(m_dir.path());
        Image::m_file_info_cache.clear();
    }
    void TearDown() override {
        file::FileMgr::base_paths = m_saved;
        Image::m_file_info_cache.clear();
    }
    test::TempDir m_dir;
    std::set<std::string> m_saved;
};

TEST(ParseImageName, SuffixesAreMatchedWithoutCase) {
    struct Case {
        const char* name;
        Image::FileFormat kind;
        const char* base;
    } cases[] = {
        {"img/a.raw", Image::RAW, "img/a"},       {"a.PVR", Image::PVR, "a"},
        {"dir\\b.Jpg", Image::JPG, "dir/b"},      {"c.png", Image::PNG, "c"},
        {"d.metadata.txt", Image::METADATA, "d"}, {"d.METADATA.JSON", Image::METADATA, "d"},
        {".png", Image::NONE, "unchanged"},       {"e.gif", Image::NONE, "unchanged"},
        {"noext", Image::NONE, "unchanged"},
    };
    for (const Case& c : cases) {
        // The sentinel shows that a refused name leaves the output argument alone: for e.gif the
        // kind is NONE and base still reads "unchanged". An accepted name loses its whole suffix,
        // so d.metadata.txt gives d.
        std::string base = "unchanged";
        EXPECT_EQ(image::parseImageName(c.name, base), c.kind) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
    }
}

TEST_F(ImageCache, LowerKindWinsWhateverTheOrder) {
    const Bytes raw = makeRaw(rgbaFormat(1, 1));
    const Bytes png = makePng(1, 1, 3);
    m_dir.write("img/a.png", str(png));
    m_dir.write("img/a.raw", str(raw));
    Image::registerPathForImages("img", true);
    // Registering again (any order of discovery) keeps the RAW file.
    Image::registerAbsPathForImages(m_dir.path() + "/img", "img", true);
    const Image::FileInfo* info = Image::findImageInCache("img/a");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_file_format, Image::RAW);
    EXPECT_EQ(info->m_name, "a");
    EXPECT_EQ(info->m_path, m_dir.path() + "/img/a.raw");
    // One key holds one file. A name with a suffix is found when its kind agrees with the entry,
    // so img/a.raw gives the entry while img/a.png gives null although that file exists.
    EXPECT_EQ(Image::findImageInCache("img/a.raw"), info);
    EXPECT_EQ(Image::findImageInCache("a"), info);
    EXPECT_EQ(Image::findImageInCache("img/a.png"), nullptr);

    Image img;
    EXPECT_TRUE(img.load("img/a", false));
    // The PNG was made with 3 channels and the RAW with 4 bytes per pixel, so 4 proves which file
    // was read.
    EXPECT_EQ(img.m_format.m_bytes_per_pixel, 4);
}

TEST_F(ImageCache, RegistrationOrderDoesNotChangeTheChoice) {
    const std::string png = m_dir.write("one/a.png", str(makePng(1, 1, 3)));
    const std::string raw = m_dir.write("two/a.raw", str(makeRaw(rgbaFormat(1, 1))));
    const std::string other = m_dir.write("three/a.png", str(makePng(1, 1, 1)));
    for (bool rawFirst : {false, true}) {
        Image::m_file_info_cache.clear();
        // Both folders are registered under the prefix img, so their files compete for the key
        // img/a. Without the clear above, the second pass would start with the winner of the
        // first.
        Image::registerAbsPathForImages(m_dir.path() + (rawFirst ? "/two" : "/one"), "img", false);
        Image::registerAbsPathForImages(m_dir.path() + (rawFirst ? "/one" : "/two"), "img", false);
        ASSERT_NE(Image::findImageInCache("img/a"), nullptr);
        EXPECT_EQ(Image::findImageInCache("img/a")->m_path, raw) << rawFirst;
    }
    // Of two files of the same kind the first found stays.
    Image::m_file_info_cache.clear();
    Image::registerAbsPathForImages(m_dir.path() + "/one", "img", false);
    Image::registerAbsPathForImages(m_dir.path() + "/three", "img", false);
    EXPECT_EQ(Image::findImageInCache("img/a")->m_path, png);
    EXPECT_NE(other, png);
}

TEST_F(ImageCache, KeysKeepTheirCaseAndFolderNamesThatContainThePrefix) {
    const Bytes png = makePng(1, 1, 1);
    m_dir.write("img/A.PNG", str(png));
    m_dir.write("img/img_logo.png", str(png));
    m_dir.write("img/imgs/x.png", str(png));
    m_dir.write("img/sub/img/y.png", str(png));
    m_dir.write("img/.hidden/z.png", str(png));
    Image::registerPathForImages("img", true);
    for (const char* key : {"img/A", "img/img_logo", "img/imgs/x", "img/sub/img/y"}) {
        auto it = Image::m_file_info_cache.find(key);
        ASSERT_NE(it, Image::m_file_info_cache.end()) << key;
        EXPECT_EQ(it->second.m_file_format, Image::PNG);
    }
    // Five files were written; the one under .hidden gets no entry.
    EXPECT_EQ(Image::m_file_info_cache.size(), 4u);
}

TEST_F(ImageCache, SymbolicLinkLoopsDoNotRecurseForever) {
    m_dir.write("img/sub/a.png", str(makePng(1, 1, 1)));
    // A link target is relative to the link's own folder: up leads from img/sub back to img, and
    // self leads to img again, so a scan that simply followed links would go on through
    // img/sub/up/sub/up.
    ASSERT_EQ(symlink("..", (m_dir.path() + "/img/sub/up").c_str()), 0);
    ASSERT_EQ(symlink(".", (m_dir.path() + "/img/self").c_str()), 0);
    Image::registerPathForImages("img", true);
    EXPECT_NE(Image::findImageInCache("img/sub/a"), nullptr);
}

TEST_F(ImageCache, DescriptionsAttachAndAloneAreNotFound) {
    m_dir.write("img/anim.png", str(makePng(8, 4, 4)));
    m_dir.write("img/anim.metadata.txt", "anim_framecount 2\n");
    m_dir.write("img/ghost.metadata.json", "{}");
    Image::registerPathForImages("img", false);
    EXPECT_EQ(Image::findImageInCache("img/ghost"), nullptr);
    EXPECT_EQ(Image::findImageInCache("ghost"), nullptr);
    Image img;
    ASSERT_TRUE(img.load("anim", false));
    EXPECT_EQ(img.m_format.m_frame_count, 2);
    EXPECT_EQ(img.m_frames.size(), 2u);
    // Two frames on an 8 x 4 sheet lie in one row, hence cells of 4 x 4.
    EXPECT_EQ(img.m_format.m_frame_size, Vector2<int>(4, 4));
}

TEST_F(ImageCache, MissingNamesAndBrokenFilesFail) {
    m_dir.write("img/empty.png", "");
    m_dir.write("img/broken.jpg", "not a jpeg at all");
    Image::registerPathForImages("img", false);
    platform::LogCapture log;
    Image img;
    EXPECT_FALSE(img.load("img/nothing", false));
    EXPECT_EQ(log.count("Image file not found"), 0);
    EXPECT_FALSE(img.load("img/nothing", true));
    EXPECT_EQ(log.count("Image file not found: img/nothing"), 1);
    // A file that is there but cannot be used is named in the log, once however often it is asked for.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(img.load("img/empty", true));
        // The broken file is logged even though false is passed; that flag silences a name that
        // was not found, not a file that cannot be decoded.
        EXPECT_FALSE(img.load("img/broken", false));
    }
    EXPECT_EQ(log.count(m_dir.file("img/empty.png") + " is empty"), 1);
    EXPECT_EQ(log.count(m_dir.file("img/broken.jpg") + " cannot be decoded"), 1);
}

} // namespace
