/*
 * Runs the texture registry against a live GL context, from loading an image to the pixels drawn
 * with it. A name leads to one shared, counted TextureObject, each request gets a Texture of its
 * own, and objects without references stay until a collection. Other tests read back GL
 * parameters, matrices and pixels to check padding, formats, frames and mipmaps. The registry, its
 * units and the current renderer are global state, so tests that call GL directly must make the
 * caches forget what they knew, and textures are given back before a test ends.
 */
#include "core/file_mgr.h"
#include "media/image/image.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "platform/gl_check.h"
#include "platform/log.h"
#include "platform/png_codec.h"
#include "platform/text_limit.h"
#include "support/media/media_gl_test.h"
#include "support/temp_dir.h"

#include <cmath>
#include <string>

namespace {

using namespace opengl;
using test::makeImage;
using test::solidImage;

class TextureMgrTest : public test::MediaGLTest {
protected:
    // The images written here leave the image cache with their folder, so that a repeated run finds
    // them missing again.
    void TearDown() override {
        // The cache is searched by path prefix, so the folder is first put through fixPath().
        // rfind() with position 0 matches only at the start of a path.
        const std::string folder = file::FileMgr::fixPath(m_dir.path());
        std::erase_if(image::Image::m_file_info_cache,
                      [&](const auto& entry) { return entry.second.m_path.rfind(folder, 0) == 0; });
        test::MediaGLTest::TearDown();
    }

    // Writes img/<name>.png (a solid colour) into the temporary tree and registers the folder.
    void writeImage(const std::string& name, int width, int height) {
        // Every byte is 200, alpha included, so the picture is a slightly transparent grey.
        platform::RasterImage png;
        png.width = width;
        png.height = height;
        png.channels = 4;
        png.pixels.assign(std::size_t(width * height * 4), 200);
        m_dir.mkdir("img");
        // A failed ASSERT in this helper returns only from the helper; the calling test goes on,
        // though it is marked as failed.
        ASSERT_TRUE(platform::encodePNG(m_dir.file("img/" + name + ".png"), png));
        image::Image::registerAbsPathForImages(m_dir.file("img"), "img", true);
    }

    static GLint boundTextureOnUnit0() {
        // The unit is selected here with plain GL, behind the back of TextureUnit. Forgetting the
        // remembered unit makes the next activation reach GL instead of being skipped as a repeat.
        glActiveTexture(GL_TEXTURE0);
        TextureUnit::forgetActiveUnit();
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    // Lives as long as the fixture object, so TearDown() can still ask for its path.
    test::TempDir m_dir;
};

TEST_F(TextureMgrTest, NamedTexturesAreSharedAndCollectedWhenUnreferenced) {
    writeImage("tm_shared", 8, 8);
    // Two requests for one name give two Textures, so that each can run its own animation, over
    // one shared object with one GL texture.
    Texture* a = TextureMgr::getTexture("img/tm_shared", true);
    Texture* b = TextureMgr::getTexture("img/tm_shared", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ASSERT_EQ(a->m_object, b->m_object);
    // The object and its GL name are noted now, because a and b may not be read after their
    // release. The object itself may: at zero references it stays in the registry until it is
    // collected.
    TextureObject* object = a->m_object;
    const GLuint name = object->m_gl_name;
    EXPECT_EQ(object->m_refs, 2);
    EXPECT_TRUE(object->m_collectable);
    EXPECT_EQ(object->getSize(), Vector2<int>(8, 8));
    EXPECT_TRUE(glIsTexture(name));

    TextureMgr::releaseTexture(a);
    TextureMgr::releaseTexture(b);
    TextureMgr::releaseTexture(nullptr);
    EXPECT_EQ(object->m_refs, 0);
    ASSERT_EQ(TextureMgr::m_name_to_texture_object.count("img/tm_shared"), 1u); // kept until collected
    TextureMgr::collectGarbage();
    EXPECT_EQ(TextureMgr::m_name_to_texture_object.count("img/tm_shared"), 0u);
    EXPECT_FALSE(glIsTexture(name));

    Texture* again = TextureMgr::getTexture("img/tm_shared", true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_object->m_refs, 1);
    TextureMgr::releaseTexture(again);
    // With true as its second argument update() collects as well, so the entry goes without a call
    // to collectGarbage().
    TextureMgr::update(0.02, true);
    EXPECT_EQ(TextureMgr::m_name_to_texture_object.count("img/tm_shared"), 0u);
}

TEST_F(TextureMgrTest, AMissingImageStaysFailed) {
    platform::LogCapture log;
    EXPECT_EQ(TextureMgr::getTexture("img/tm_late", true), nullptr);
    EXPECT_TRUE(log.contains("Image file not found: img/tm_late"));
    // The failure is remembered as a null object under the name. The count is asserted first
    // because operator[] would itself insert a null entry and make the next check pass.
    ASSERT_EQ(TextureMgr::m_name_to_texture_object.count("img/tm_late"), 1u);
    EXPECT_EQ(TextureMgr::m_name_to_texture_object["img/tm_late"], nullptr);
    // The file now exists and its folder is registered, but the remembered null still answers for
    // both kinds of request.
    writeImage("tm_late", 4, 4);
    EXPECT_EQ(TextureMgr::getTexture("img/tm_late", false), nullptr);
    EXPECT_EQ(TextureMgr::getTextureObject("img/tm_late", false), nullptr);
}

// Levels name the pictures: names of no image are remembered only until the next collection (a level's
// load), only so many at a time, and a name longer than any image's is neither looked up nor kept, so
// that a level asking for ever new names leaves nothing behind. Each missing name is logged once while it
// is remembered, and one past the bound not at all (it would be on every request). The bound starts
// afresh at the collection.
TEST_F(TextureMgrTest, NamesOfNoImageAreBoundedAndForgottenAtTheCollection) {
    platform::LogCapture log;
    // The limits below are counted from the entries already present, whatever the setup has put
    // there.
    const std::size_t before = TextureMgr::m_name_to_texture_object.size();
    // The second round repeats the same names: those remembered must not be logged again, and
    // those past the bound must not be logged at all. So 10000 failing requests give at most 256
    // messages.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5000; ++i)
            EXPECT_EQ(TextureMgr::getTexture("img/tm_missing_" + std::to_string(i) + "_", true), nullptr);
    EXPECT_EQ(log.count("Image file not found: img/tm_missing_7_"), 1);
    EXPECT_LE(log.count("Image file not found: img/tm_missing_"), 256);
    EXPECT_LE(TextureMgr::m_name_to_texture_object.size(), before + 256);
    // The prefix adds four bytes to a string already of the greatest length, which puts the name
    // just past the limit.
    const std::string tooLong = "img/" + std::string(platform::kMaxNameBytes, 'x');
    EXPECT_EQ(TextureMgr::getTexture(tooLong, true), nullptr);
    EXPECT_EQ(TextureMgr::m_name_to_texture_object.count(tooLong), 0u);
    EXPECT_FALSE(log.contains("Image file not found: img/xxx"));

    TextureMgr::collectGarbage();
    // The nulls are gone and the older entries are still there, so the count is exactly what it
    // was.
    EXPECT_EQ(TextureMgr::m_name_to_texture_object.size(), before);
    log.clear();
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(TextureMgr::getTexture("img/tm_missing_after_", true), nullptr);
    EXPECT_EQ(log.count("Image file not found: img/tm_missing_after_"), 1);
    EXPECT_EQ(TextureMgr::m_name_to_texture_object.count("img/tm_missing_after_"), 1u);
    // A picture that appears later loads after the collection.
    writeImage("tm_missing_7_", 4, 4);
    // This name was among those remembered as missing in the first round. It loads only because
    // the collection dropped its null entry.
    Texture* late = TextureMgr::getTexture("img/tm_missing_7_", true);
    EXPECT_NE(late, nullptr);
    TextureMgr::releaseTexture(late);
}

// A shutdown frees every Texture it made that was not given back (holders learn it from generation()),
// and a late give-back of one of them, or of a Texture the registry never made, touches nothing. Under
// AddressSanitizer this test fails on a leak or a use after free.
TEST_F(TextureMgrTest, AShutdownFreesTexturesNotGivenBackAndIgnoresLateReleases) {
    writeImage("tm_kept", 4, 4);
    Texture* named = TextureMgr::getTexture("img/tm_kept", false);
    Texture* owning = TextureMgr::createTexture();
    Texture* returned = TextureMgr::getTexture("img/tm_kept", false);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(owning, nullptr);
    // One of the two Textures of the same name is given back in time, so the shutdown must free
    // the other and not this one a second time.
    TextureMgr::releaseTexture(returned);
    const unsigned generation = TextureMgr::generation();
    TextureMgr::shutdown();
    EXPECT_NE(TextureMgr::generation(), generation);
    // Both pointers refer to freed memory since the shutdown. A release may look up their
    // addresses but not read through them.
    TextureMgr::releaseTexture(named);
    TextureMgr::releaseTexture(owning);
    Texture onStack(nullptr); // owns its object, which goes with it
    TextureMgr::releaseTexture(&onStack);
    // Starts the registry again so that the teardown of the fixture finds it running. The name map
    // starts empty: builtins enter it when they are first asked for.
    TextureMgr::init();
    EXPECT_TRUE(TextureMgr::m_name_to_texture_object.empty());
}

TEST_F(TextureMgrTest, BuiltinsAreNeverCollected) {
    for (const char* name : {"builtin.white", "builtin.black", "builtin.checkerboard"}) {
        TextureObject* object = TextureMgr::getTextureObject(name, true);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_FALSE(object->m_collectable) << name;
        // getTextureObject() counts a reference for the caller. It is dropped by hand here, so
        // that at zero references only m_collectable keeps the object through the collection.
        --object->m_refs;
    }
    TextureMgr::collectGarbage();
    EXPECT_EQ(TextureMgr::m_name_to_texture_object.size(), 3u);
    EXPECT_EQ(TextureMgr::getTextureObject("builtin.checkerboard", true)->getSize(), Vector2<int>(2, 2));
}

TEST_F(TextureMgrTest, BindingNothingShowsWhiteWithoutTakingReferences) {
    TextureUnit* unit0 = TextureMgr::getUnit(0);
    ASSERT_NE(unit0, nullptr);
    // If binding nothing took a reference each time, the count checked below would be 51 instead
    // of 1.
    for (int i = 0; i < 50; ++i) {
        unit0->bind(nullptr, nullptr);
    }
    TextureObject* white = TextureMgr::m_name_to_texture_object["builtin.white"];
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->m_refs, 1); // the fallback's own, however often nothing is bound
    EXPECT_EQ(boundTextureOnUnit0(), GLint(white->m_gl_name));

    // Drawn, nothing bound shows the vertex colour unchanged.
    usePixelProjection();
    RendererMgr::bindRenderer(r_simple);
    r_simple->setTexture(nullptr);
    r_simple->setColor(Vector4<float>(1.0f, 0.5f, 0.0f, 1.0f));
    // The quad is given by its centre and size, so it covers 10 to 30 on both axes. Half green is
    // 0.5 x 255 = 127.5, hence the tolerance of 1 around 128.
    r_simple->renderQuad({20, 20}, {20, 20}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    EXPECT_TRUE(test::pixelNear(pixelAt(20, 20), {255, 128, 0, 255}, 1));
}

TEST_F(TextureMgrTest, OneUnitAndOneEnableFlagPerGLTextureUnit) {
    GLint count = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &count);
    ASSERT_GE(count, 2);
    EXPECT_EQ(TextureMgr::m_texture_units.size(), std::size_t(count));
    EXPECT_EQ(g_texture2d_enabled.size(), std::size_t(count));
    EXPECT_TRUE(g_texture2d_enabled[0]);
    // Units are numbered from 0 to count - 1, so count itself is the first index out of range and
    // yields null.
    EXPECT_EQ(TextureMgr::getUnit(unsigned(count)), nullptr);
    TextureUnit* last = TextureMgr::getUnit(unsigned(count - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_index, unsigned(count - 1));
    // glIsEnabled() answers for the active unit only. The checks therefore also show that
    // enable2D() and disable2D() leave their own unit active.
    last->enable2D();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(g_texture2d_enabled[std::size_t(count - 1)]);
    last->disable2D();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // A second init starts again rather than doubling the list.
    TextureMgr::init();
    EXPECT_EQ(TextureMgr::m_texture_units.size(), std::size_t(count));
}

// One image with the texture it should produce. The placement matrix takes quad coordinates from 0
// to 1 to the image's part of the texture, as tx + scale_x * u.
struct Placement {
    int width, height; // image
    int sx, sy;        // explicit size (0, 0: none)
    int pot_x, pot_y;  // expected texture size
    GLint wrap_s, wrap_t;
    float tx, ty, scale_x, scale_y; // expected placement matrix
};

TEST_F(TextureMgrTest, ImagesArePaddedToPowersOfTwoAndPlaced) {
    // A 100 x 60 image goes into 128 x 64 and shows 100/128 of its width. An axis repeats only
    // where the image fills it, since repeating would otherwise bring in the padding. With the
    // explicit size 63 on 64 texels the coordinates run from 0.5/64 to 63.5/64, from the centre of
    // the first texel to that of the last. A single texel starts at its centre, 0.5.
    const Placement cases[] = {
        {100, 60, 0, 0, 128, 64, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0, 100.0f / 128, 60.0f / 64},
        {64, 64, 0, 0, 64, 64, GL_REPEAT, GL_REPEAT, 0, 0, 1, 1},
        {64, 60, 0, 0, 64, 64, GL_REPEAT, GL_CLAMP_TO_EDGE, 0, 0, 1, 60.0f / 64},
        {64, 64, 63, 63, 64, 64, GL_REPEAT, GL_REPEAT, 0.5f / 64, 0.5f / 64, 63.0f / 64, 63.0f / 64},
        {1, 1, 0, 0, 1, 1, GL_REPEAT, GL_REPEAT, 0.5f, 0.5f, 1, 1},
    };
    for (const Placement& c : cases) {
        image::Image img = solidImage(c.width, c.height, {10, 20, 30, 255});
        // The explicit size travels in the image format, and zero leaves the size to the image
        // itself.
        img.m_format.m_size = Vector2<int>(c.sx, c.sy);
        Texture* texture = TextureMgr::createTexture();
        ASSERT_TRUE(texture->load(img, false, Vector2<int>(0, 0)));
        const TextureObject& object = *texture->m_object;
        EXPECT_EQ(object.m_pot_size, Vector2<int>(c.pot_x, c.pot_y)) << c.width << "x" << c.height;
        ASSERT_EQ(object.m_frames.size(), 1u);
        const Matrix4<float> expected =
            Matrix4<float>::translation(c.tx, c.ty, 0) * Matrix4<float>::scale(c.scale_x, c.scale_y, 1);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(object.m_frames[0].m[i], expected.m[i], 1e-6)
                << c.width << "x" << c.height << " " << i;
        }
        // These queries answer for the texture bound at the moment, so they count on load()
        // leaving the new texture bound on the active unit.
        GLint wrap_s = 0, wrap_t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        EXPECT_EQ(wrap_s, c.wrap_s) << c.width << "x" << c.height;
        EXPECT_EQ(wrap_t, c.wrap_t) << c.width << "x" << c.height;
        TextureMgr::releaseTexture(texture);
    }
}

// A 100 x 60 image in four colours, drawn one texel per pixel: every quadrant keeps its colour up to
// its outer edge, where the padding of the 128 x 64 texture starts.
TEST_F(TextureMgrTest, PaddedTextureDrawsItsOwnTexelsOnly) {
    // Row 0 is drawn at the bottom, so a row from 30 up belongs to the upper half.
    image::Image img = makeImage(100, 60, 4, [](int x, int y) -> std::vector<std::uint8_t> {
        const bool right = x >= 50, top = y >= 30;
        if (!right && !top) {
            return {255, 0, 0, 255};
        }
        if (right && !top) {
            return {0, 255, 0, 255};
        }
        if (!right) {
            return {0, 0, 255, 255};
        }
        return {255, 255, 255, 255};
    });
    Texture* texture = TextureMgr::createTexture();
    ASSERT_TRUE(texture->load(img, false, Vector2<int>(0, 0)));
    clear(0.2f, 0.2f, 0.2f);
    usePixelProjection();
    RendererMgr::bindRenderer(r_simple);
    r_simple->setTexture(texture);
    r_simple->setColor(Vector4<float>(1, 1, 1, 1));
    // Centre (60, 40) and size 100 x 60 cover x from 10 up to 110 and y from 10 up to 70. Pixels
    // 109 and 69 are thus the last column and row of the image, and x = 110 is the first pixel
    // outside.
    r_simple->renderQuad({60, 40}, {100, 60}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    savePNG("texture_padded_npot");
    // Compared without tolerance: any mixing with the padding at the outer corners would change
    // these values.
    EXPECT_EQ(pixelAt(10, 10), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(109, 10), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(10, 69), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(109, 69), (std::array<int, 4>{255, 255, 255, 255}));
    // The background, 0.2 x 255 = 51, shows that the quad ends where the image does.
    EXPECT_EQ(pixelAt(110, 40), (std::array<int, 4>{51, 51, 51, 255}));
    TextureMgr::releaseTexture(texture);
}

TEST_F(TextureMgrTest, GreyImagesUploadAsLuminance) {
    // One byte per pixel is brightness alone, which GL spreads over red, green and blue with full
    // alpha. The two-byte image carries its alpha as the second byte.
    image::Image grey = makeImage(6, 6, 1, [](int, int) -> std::vector<std::uint8_t> { return {128}; });
    image::Image grey_alpha = makeImage(6, 6, 2, [](int, int) -> std::vector<std::uint8_t> {
        return {200, 255};
    });
    Texture* a = TextureMgr::createTexture();
    Texture* b = TextureMgr::createTexture();
    ASSERT_TRUE(a->load(grey, false, Vector2<int>(0, 0)));
    ASSERT_TRUE(b->load(grey_alpha, false, Vector2<int>(0, 0)));
    usePixelProjection();
    RendererMgr::bindRenderer(r_simple);
    r_simple->setColor(Vector4<float>(1, 1, 1, 1));
    r_simple->setTexture(a);
    r_simple->renderQuad({20, 20}, {24, 24}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    r_simple->setTexture(b);
    r_simple->renderQuad({60, 20}, {24, 24}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    EXPECT_TRUE(test::pixelNear(pixelAt(20, 20), {128, 128, 128, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(60, 20), {200, 200, 200, 255}, 1));
    TextureMgr::releaseTexture(a);
    TextureMgr::releaseTexture(b);
}

TEST_F(TextureMgrTest, DataShorterThanItsFormatIsRefused) {
    image::Image img = solidImage(8, 8, {1, 2, 3, 4});
    // 8 x 8 pixels need at least 64 bytes even at one byte each. An upload from 10 bytes would
    // have GL read past the end of the vector.
    img.m_data.resize(10);
    Texture* texture = TextureMgr::createTexture();
    EXPECT_FALSE(texture->load(img, false, Vector2<int>(0, 0)));
    // A refused load still leaves one frame, so code that takes frame 0 of the object finds a
    // matrix there.
    EXPECT_EQ(texture->m_object->m_frames.size(), 1u);
    TextureMgr::releaseTexture(texture);
}

// PVRTC 4 bpp, 8 x 8: the first row of blocks (Morton indices 0 and 2) shows colour A (red), the second
// (1 and 3) colour B (blue). PVR data is stored top row first, so unless the file says it is flipped the
// first row ends up at the top of a drawn quad.
image::Image pvrImage(bool flipped, bool alpha) {
    image::Image img;
    img.releaseData();
    image::ImageFormat format;
    format.m_type = image::ImageFormat::TYPE_PVRTC;
    format.m_width = 8;
    format.m_height = 8;
    format.m_row_alignment = 0;
    format.m_pvr_header[image::ImageFormat::PVR_BITS_PER_PIXEL] = 4;
    format.m_pvr_header[image::ImageFormat::PVR_FLAGS] = (flipped ? 0x10000u : 0u) | (alpha ? 0x8000u : 0u);
    img.create(format);
    // 8 x 8 pixels at 4 bits are 32 bytes, four blocks of 8: a modulation word followed by a
    // colour word.
    img.m_data.assign(32, 0);
    // The low half is colour A, an opaque mark and five full bits of red. The high half is colour
    // B, an opaque mark and five full bits of blue.
    const std::uint32_t colour = 0x8000u | 0x7c00u | 0x80000000u | 0x001f0000u;
    for (int block = 0; block < 4; ++block) {
        // Two bits per pixel choose the mix: all zeros give pure colour A, all ones pure colour B.
        const std::uint32_t modulation = (block == 1 || block == 3) ? 0xffffffffu : 0u;
        for (int i = 0; i < 4; ++i) {
            // The words are written byte by byte, lowest first, so the data is the same on a host
            // of either byte order.
            img.m_data[std::size_t(block * 8 + i)] = std::uint8_t(modulation >> (8 * i));
            img.m_data[std::size_t(block * 8 + 4 + i)] = std::uint8_t(colour >> (8 * i));
        }
    }
    return img;
}

TEST_F(TextureMgrTest, PvrtcIsDecodedInSoftwareAndFlippedUnlessMarked) {
    // With this extension the driver could take the compressed data itself, and the software
    // decoder would go untested.
    ASSERT_FALSE(context().hasExtension("GL_IMG_texture_compression_pvrtc"));
    for (bool flipped : {false, true}) {
        Texture* texture = TextureMgr::createTexture();
        ASSERT_TRUE(texture->load(pvrImage(flipped, false), false, Vector2<int>(0, 0)));
        clear(0, 0, 0);
        usePixelProjection();
        RendererMgr::bindRenderer(r_simple);
        r_simple->setTexture(texture);
        r_simple->setColor(Vector4<float>(1, 1, 1, 1));
        r_simple->renderQuad({40, 40}, {64, 64}, {0, 0}, {1, 1}, 0.0f, 0.0f);
        if (!flipped) {
            savePNG("texture_pvrtc_software");
        }
        const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
        // The quad spans 8 to 72, eight pixels for each texel. Height 66 falls in the top texel
        // row and 14 in the bottom one, both well away from the middle, where filtering can mix
        // the two colours.
        EXPECT_EQ(pixelAt(40, 66), flipped ? blue : red) << "flipped " << flipped;
        EXPECT_EQ(pixelAt(40, 14), flipped ? red : blue) << "flipped " << flipped;
        TextureMgr::releaseTexture(texture);
    }
}

TEST_F(TextureMgrTest, ShortPvrtcDataFailsWithAMessage) {
    platform::LogCapture log;
    image::Image img = pvrImage(false, true);
    // Half of the 32 bytes that 8 x 8 pixels at 4 bits need.
    img.m_data.resize(16);
    Texture* texture = TextureMgr::createTexture();
    EXPECT_FALSE(texture->load(img, false, Vector2<int>(0, 0)));
    EXPECT_TRUE(log.contains("Error loading PVR texture"));
    TextureMgr::releaseTexture(texture);
}

TEST_F(TextureMgrTest, BindingUsesTheFrameMatrixAndSkipsRepeats) {
    image::Image img = solidImage(16, 16, {255, 255, 255, 255});
    // Four cells side by side, each a quarter of the width: cell 2 starts at 0.5 and ends at 0.75.
    for (int i = 0; i < 4; ++i) {
        img.m_frames.push_back(Matrix4<float>::translation(0.25f * float(i), 0, 0) *
                               Matrix4<float>::scale(0.25f, 1, 1));
    }
    Texture* texture = TextureMgr::createTexture();
    ASSERT_TRUE(texture->load(img, false, Vector2<int>(0, 0)));
    ASSERT_EQ(texture->m_object->m_frames.size(), 4u);
    TextureUnit* unit0 = TextureMgr::getUnit(0);
    const Matrix4<float> extra = Matrix4<float>::scale(2, 2, 1);
    // Frame 7 lies beyond the four frames and falls back to frame 0. The second pass binds the
    // same texture again, so a skipped bind must still bring the new matrix to GL.
    for (unsigned frame : {2u, 7u}) {
        unit0->bindTextureObject(texture->m_object, frame, &extra);
        // The extra matrix stands on the right, so it acts on the coordinates first and the frame
        // then places the result in the sheet.
        const Matrix4<float> expected = texture->m_object->m_frames[frame < 4 ? frame : 0] * extra;
        EXPECT_EQ(unit0->m_matrix, expected) << "frame " << frame;
        GLfloat gl_matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, gl_matrix);
        // Matrix4 stores its rows one after the other while GL returns columns, so the expected
        // matrix is transposed before the elements are compared.
        const Matrix4<float> columns = expected.transposed();
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(gl_matrix[i], columns.m[i]) << "frame " << frame << " element " << i;
        }
    }
    EXPECT_EQ(unit0->m_bound_name, static_cast<long long>(texture->m_object->m_gl_name));
    TextureMgr::releaseTexture(texture);
}

TEST_F(TextureMgrTest, ResyncPicksUpStateChangedBehindTheCaches) {
    Texture* texture = TextureMgr::createTexture();
    ASSERT_TRUE(texture->load(solidImage(4, 4, {9, 9, 9, 255}), false, Vector2<int>(0, 0)));
    TextureUnit* unit0 = TextureMgr::getUnit(0);
    // Fills the caches with this texture and its matrix. Without the resync, binding the same
    // texture below could be taken for a repeat and skipped.
    unit0->bind(texture, nullptr);
    RendererMgr::bindRenderer(r_simple);
    // Someone else's GL code: another binding, a texture matrix and unit 1 switched on.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(Matrix4<float>::scale(3, 3, 1).data());
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);

    TextureMgr::resyncWithGL();
    // With no current renderer, the next bindRenderer() cannot take r_simple for already bound and
    // has to set its state again.
    EXPECT_EQ(curr_renderer, nullptr);
    EXPECT_TRUE(g_texture2d_enabled[1]);
    // Plain GL calls after a resync still reach the unit that was active before it.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // The same texture as before the foreign calls, so only a cache that was really reset lets
    // this bind through.
    unit0->bind(texture, nullptr);
    EXPECT_EQ(boundTextureOnUnit0(), GLint(texture->m_object->m_gl_name));
    GLfloat gl_matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, gl_matrix);
    // A 4 x 4 image fills its texture, so its scale is 1. The foreign matrix would have left 3
    // here.
    EXPECT_EQ(gl_matrix[0], 1.0f);
    // Needs the flag picked up by the resync: with a stale false the call could be dropped as
    // needless and the unit would stay on. The unit is then activated because glIsEnabled() asks
    // about the active one.
    TextureMgr::getUnit(1)->disable2D();
    TextureMgr::getUnit(1)->activate();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    TextureMgr::releaseTexture(texture);
}

TEST_F(TextureMgrTest, AnimatedSheetsJoinTheAnimatedSetUntilReleased) {
    writeImage("tm_sheet", 32, 8);
    // The description lies beside the picture under the same base name. It is written after
    // writeImage() has registered the folder, which is why the folder is registered once more.
    m_dir.write("img/tm_sheet.metadata.txt", "anim_framecount 4\nanim_framespeed 8\nanim_loops 1\n");
    image::Image::registerAbsPathForImages(m_dir.file("img"), "img", true);
    Texture* sheet = TextureMgr::getTexture("img/tm_sheet", true);
    Texture* still = TextureMgr::getTexture("builtin.black", true);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(sheet->m_animated);
    EXPECT_EQ(sheet->m_num_frames, 4u);
    // The strip is 32 pixels wide, so each of the 4 frames is 32 / 4 = 8 wide.
    EXPECT_EQ(sheet->m_object->m_frame_size, Vector2<int>(8, 8));
    EXPECT_EQ(TextureMgr::m_animated_textures.count(sheet), 1u);
    EXPECT_EQ(TextureMgr::m_animated_textures.count(still), 0u);
    // 0.25 s at 8 frames per second is frame 2.
    TextureMgr::update(0.25, false);
    EXPECT_EQ(sheet->m_frame, 2);
    // Frame 2 of a four-cell strip shows the third quarter of the sheet.
    const Matrix4<float>& m = sheet->m_object->m_frames[2];
    // Element (0, 0) is the width of a cell, 1/4, and (0, 3) the start of the third one, 2/4.
    EXPECT_FLOAT_EQ(m(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(m(0, 3), 0.5f);
    TextureMgr::releaseTexture(sheet);
    TextureMgr::releaseTexture(still);
    EXPECT_TRUE(TextureMgr::m_animated_textures.empty());
}

TEST_F(TextureMgrTest, MipmappedTexturesAreClearedAndFilteredWithMipmaps) {
    TextureMgr::m_auto_mipmap_generation = true;
    Texture* texture = TextureMgr::createTexture();
    ASSERT_TRUE(texture->load(solidImage(100, 60, {0, 200, 100, 255}), false, Vector2<int>(0, 0)));
    GLint min_filter = 0, generate = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
    EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(generate, GL_TRUE);
    usePixelProjection();
    RendererMgr::bindRenderer(r_simple);
    r_simple->setTexture(texture);
    r_simple->setColor(Vector4<float>(1, 1, 1, 1));
    // The second pair of coordinates is an extent: half the image, 50 x 30 texels, on 25 x 15
    // pixels. Two texels per pixel call for the first smaller level, and starting at a quarter
    // keeps the samples clear of the padding.
    r_simple->renderQuad({20, 20}, {25, 15}, {0.25f, 0.25f}, {0.5f, 0.5f}, 0.0f, 0.0f); // minified
    EXPECT_TRUE(test::pixelNear(pixelAt(20, 20), {0, 200, 100, 255}, 2));
    TextureMgr::releaseTexture(texture);
}

// Mipmaps are built once, from the finished texture, instead of after each upload: every level, and so
// every minified pixel, must come out as it did when GL rebuilt them after the empty texture, after the
// clear of its padding and after the image. The same holds for mipmaps left for later and built with the
// others or when the texture is first drawn. Images of every pixel size, padded and of power-of-two size.
TEST_F(TextureMgrTest, MipmapsBuiltOnceMatchMipmapsRebuiltAfterEveryUpload) {
    const struct {
        int width, height, bpp;
    } cases[] = {{100, 60, 4}, {64, 32, 4}, {37, 21, 3}, {50, 70, 2}, {33, 40, 1}};
    for (const auto& [width, height, bpp] : cases) {
        image::Image img = makeImage(width, height, bpp, [](int x, int y) -> std::vector<std::uint8_t> {
            // Detail at every scale: stripes, a gradient and texels unlike their neighbours.
            return {std::uint8_t((x * 37 + y * 11) & 0xff), std::uint8_t(x % 5 == 0 ? 255 : y * 3),
                    std::uint8_t((x ^ y) * 7), std::uint8_t(128 + ((x * y) & 0x7f))};
        });
        TextureMgr::m_auto_mipmap_generation = true;
        Texture* ours = TextureMgr::createTexture();
        Texture* reference = TextureMgr::createTexture();
        ASSERT_TRUE(ours->load(img, false, Vector2<int>(0, 0))) << width;
        ASSERT_TRUE(reference->load(img, false, Vector2<int>(0, 0))) << width;
        // The order matters from here. The first deferred texture is finished by
        // buildPendingMipmaps(); the second is loaded after that call, so that its mipmaps are
        // still pending when it is drawn.
        TextureMgr::m_defer_mipmaps = true;
        Texture* builtLater = TextureMgr::createTexture();
        ASSERT_TRUE(builtLater->load(img, false, Vector2<int>(0, 0))) << width;
        TextureMgr::buildPendingMipmaps();
        Texture* builtWhenDrawn = TextureMgr::createTexture();
        ASSERT_TRUE(builtWhenDrawn->load(img, false, Vector2<int>(0, 0))) << width;
        TextureMgr::m_defer_mipmaps = false;
        EXPECT_FALSE(builtLater->m_object->m_mipmaps_pending) << width;
        // Asserted, since without pending mipmaps the case of building them at the first draw
        // would not be tested at all.
        ASSERT_TRUE(builtWhenDrawn->m_object->m_mipmaps_pending) << width;
        // The reference's texture made as before: mipmaps on from the first upload to the last.
        const Vector2<int> pot = reference->m_object->m_pot_size;
        const GLenum format = bpp == 1   ? GL_LUMINANCE
                              : bpp == 2 ? GL_LUMINANCE_ALPHA
                              : bpp == 3 ? GL_RGB
                                         : GL_RGBA;
        // The reference is made with plain GL, so the remembered unit is dropped before the
        // registry is used again.
        glActiveTexture(GL_TEXTURE0);
        TextureUnit::forgetActiveUnit();
        glBindTexture(GL_TEXTURE_2D, reference->m_object->m_gl_name);
        // Switched on before any data arrives, so that GL rebuilds the smaller levels after each
        // of the uploads to level 0 that follow.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        // Rows start at multiples of four bytes: 37 pixels of 3 bytes take 111 bytes and are
        // padded to 112. The image data must be laid out the same way.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), pot.x, pot.y, 0, format, GL_UNSIGNED_BYTE, nullptr);
        if (width != pot.x || height != pot.y) {
            // Four bytes per pixel is enough for each of the formats, with row padding, as the
            // texture sizes are powers of two of 32 and more.
            std::vector<std::uint8_t> zeros(std::size_t(pot.x * pot.y * 4), 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pot.x, pot.y, format, GL_UNSIGNED_BYTE, zeros.data());
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, img.m_data.data());
        ASSERT_EQ(takeGLError(), unsigned(GL_NO_ERROR)) << width;

        // The reference comes first, as the other three frames are compared with frame 0.
        Texture* const drawn[] = {reference, ours, builtLater, builtWhenDrawn};
        std::vector<std::uint8_t> frames[4];
        for (int i = 0; i < 4; ++i) {
            clear(0.2f, 0.3f, 0.4f);
            usePixelProjection();
            RendererMgr::bindRenderer(r_simple);
            r_simple->setTexture(drawn[i]);
            r_simple->setColor(Vector4<float>(1, 1, 1, 1));
            // Shrunk by 1.7, 3, 6.5 and 13 (every level in use) and once turned, which mixes levels.
            float x = 4;
            // Shrinking by 1.7 falls between levels 0 and 1, and by 13 between levels 3 and 4,
            // since 2 to the power 3 is 8 and to the power 4 is 16.
            for (float shrink : {1.7f, 3.0f, 6.5f, 13.0f}) {
                const Vector2<float> size(float(width) / shrink, float(height) / shrink);
                r_simple->renderQuad({x + size.x / 2, 4 + size.y / 2}, size, {0, 0}, {1, 1}, 0.0f, 0.0f);
                // The quads stand side by side with a gap of 3 pixels, so none covers another.
                x += size.x + 3;
            }
            r_simple->renderQuad({60, 90}, {float(width) / 2.5f, float(height) / 2.5f}, {0, 0}, {1, 1}, 0.0f,
                                 0.6f);
            frames[i] = readPixels();
        }
        // Whole frames must match byte for byte, without tolerance: all four textures are drawn by
        // the same GL in the same places.
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(frames[i] == frames[0])
                << width << "x" << height << ", " << bpp << " bytes per pixel, texture " << i;
        // Drawing has built the mipmaps that were left pending, and the mark is gone so that they
        // are not built again.
        EXPECT_FALSE(builtWhenDrawn->m_object->m_mipmaps_pending) << width;
        for (Texture* texture : drawn)
            TextureMgr::releaseTexture(texture);
    }
}

TEST_F(TextureMgrTest, ImagesCanBePlacedAtAnOffset) {
    // Three and four bytes per pixel, each with and without clearing the whole texture, because
    // the clear has to use the format of the image.
    const struct {
        int bpp;
        bool clear_all;
    } cases[] = {{3, true}, {4, true}, {3, false}, {4, false}};
    for (const auto& [bpp, clear_all] : cases) {
        image::Image img = makeImage(8, 8, bpp, [](int, int) -> std::vector<std::uint8_t> {
            return {255, 0, 255, 255};
        });
        Texture* texture = TextureMgr::createTexture();
        // Image and offset together need 4 + 8 = 12 by 8 + 8 = 16 texels, which rounds up to 16 x
        // 16.
        ASSERT_TRUE(texture->load(img, clear_all, Vector2<int>(4, 8))) << bpp;
        EXPECT_EQ(texture->m_object->m_pot_size, Vector2<int>(16, 16));
        EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR)) << bpp;
        clear(0, 0, 0);
        usePixelProjection();
        RendererMgr::bindRenderer(r_simple);
        r_simple->setTexture(texture);
        r_simple->setColor(Vector4<float>(1, 1, 1, 1));
        // The quad spans 8 to 72, so pixel 40 is its middle. Were the whole texture shown, that
        // point would lie at texel row 8.1, on the lower edge of the image, and mix with the
        // texels below it.
        r_simple->renderQuad({40, 40}, {64, 64}, {0, 0}, {1, 1}, 0.0f, 0.0f);
        // The placement matrix shows the 8 x 8 image, not the whole 16 x 16 texture.
        EXPECT_TRUE(test::pixelNear(pixelAt(40, 40), {255, 0, 255, 255}, 1)) << bpp;
        TextureMgr::releaseTexture(texture);
    }
}

} // namespace
