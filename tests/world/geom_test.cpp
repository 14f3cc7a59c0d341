#include "core/lua/limits.h"
#include "media/image/image.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "platform/log.h"
#include "services/camera.h"
#include "services/render_infos.h"
#include "services/render_manager.h"
#include "support/temp_dir.h"
#include "support/world/level_test.h"
#include "world/physics_simul.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace world_test {
namespace {

using test::kHelloLevel;
using test::LevelTest;
using test::WorldLuaTest;

using namespace zd2;

class GeomTest : public LevelTest {
protected:
    Geom* make() {
        Geom* g = asGeom(g_object_mgr.createGeometry());
        setGlobalObject("g", g);
        return g;
    }
};

TEST_F(GeomTest, StartsAtTheCameraAndDefaultsFollowIt) {
    setCameraPosition({300, 200});
    Geom* g = make();
    EXPECT_EQ(g->m_position, Vector2<float>(300, 200));
    setCameraPosition({10, 20});
    run("d = g:getPropertyDefault('position') c = g:getPropertyDefault('collision_bits')"
        " b = g:getPropertyDefault('bumpmapped') col = g:getPropertyDefault('color')");
    run("ok = d.x == 10 and d.y == 20 and c == 65535 and b == true and col.r == 1 and col.a == 1");
    EXPECT_TRUE(globalBool("ok"));
}

TEST_F(GeomTest, SizesAndTypes) {
    Geom* g = make();
    const struct {
        const char* script;
        int type;
        Vector2<float> size, visible;
    } cases[] = {
        {"g:setProperty('geom_type', CIRCLE) g:setProperty('size', {40, 10})",
         Geom::CIRCLE,
         {40, 40},
         {40, 40}},
        {"g:setProperty('geom_type', BOX) g:setProperty('size', {40, 10})", Geom::BOX, {40, 10}, {40, 10}},
        {"g:setProperty('geom_type', 5)", Geom::CIRCLE, {40, 40}, {40, 10}},
        {"g:setProperty('geom_type', -3)", Geom::BOX, {40, 40}, {40, 10}},
        {"g:setProperty('size', {-5, -1})", Geom::BOX, {0, 0}, {0, 0}},
        {"g:setProperty('texture', '')", Geom::BOX, {32, 32}, {32, 32}},
        {"g:setProperty('size', {10, 20}) g:setProperty('texture', '')", Geom::BOX, {10, 20}, {10, 20}},
    };
    for (const auto& c : cases) {
        run(c.script);
        EXPECT_EQ(g->m_geom_type, c.type) << c.script;
        EXPECT_EQ(g->m_size, c.size) << c.script;
        EXPECT_EQ(g->m_size_visible, c.visible) << c.script;
    }
}

TEST_F(GeomTest, TextFormsReadBack) {
    Geom* g = make();
    run("g:setProperties({rotation = math.pi / 2, geom_type = CIRCLE, collision_bits = 255, position = {1.5, "
        "-2},"
        " size = {30, 30}, color = {r = 1, g = 0.5, b = 0, a = 1}, name = 'it\\'s \"here\"'})");
    EXPECT_EQ(g->getPropertyAsString("rotation"), "90");
    EXPECT_EQ(g->getPropertyAsString("geom_type"), "CIRCLE");
    EXPECT_EQ(g->getPropertyAsString("collision_bits"), "0x00FF");
    EXPECT_EQ(g->getPropertyAsString("position"), "{x=1.5,y=-2}");
    EXPECT_EQ(g->getPropertyAsString("color"), "{r=1,g=0.5,b=0,a=1}");
    // Every text is Lua that gives the value back (rotation in degrees).
    run("for _, n in ipairs(g:getPropertyList()) do"
        "  local v = loadstring('return ' .. g:getPropertyAsString(n))()"
        "  local want = g:getProperty(n)"
        "  if n == 'rotation' then v = v * math.pi / 180 end"
        "  if type(v) == 'table' then for k, x in pairs(v) do assert(math.abs(x - want[k]) < 1e-6, n) end"
        "  elseif type(v) == 'number' then assert(math.abs(v - want) < 1e-6, n)"
        "  else assert(v == want, n) end"
        " end");
    g->m_geom_type = Geom::BOX;
    EXPECT_EQ(g->getPropertyAsString("geom_type"), "BOX");
}

TEST_F(GeomTest, CategoryBitsAddTheRagdollBit) {
    Geom* g = make();
    g->m_collision_bits = 0x0003;
    EXPECT_EQ(g->getCollideBits(), 0x0003u);
    EXPECT_EQ(g->getCategoryBits(), 0x80000003u);
    g->m_collides_with_ragdolls = false;
    EXPECT_EQ(g->getCategoryBits(), 0x0003u);
}

TEST_F(GeomTest, SimulatedPoseBeforeAttachmentIsTheDesignPose) {
    make();
    run("g:setProperties({position = {12, 34}, rotation = 0.25}) p = Geom.getSimulatedPosition(g)"
        " r = Geom.getSimulatedRotation(g) ok = p.x == 12 and p.y == 34");
    EXPECT_TRUE(globalBool("ok"));
    EXPECT_NEAR(globalNumber("r"), 0.25, 1e-7);
    EXPECT_NE(errorOf("Geom.getSimulatedPosition(object_mgr:createBody(Body.NORMAL))").find("geom expected"),
              std::string::npos);
}

TEST_F(GeomTest, PickingUsesTheDesignPoseAndPickability) {
    setCameraPosition({500, 500});
    Geom* g = make();
    g->m_size = g->m_size_visible = {40, 40};
    run("hit = g:pick({240, 160}) edge = g:pick({259.9, 160}) miss = g:pick({262, 160})"
        " region = g:pickInRegion({200, 100, 300, 200})");
    EXPECT_TRUE(globalBool("hit"));
    EXPECT_TRUE(globalBool("edge"));
    EXPECT_FALSE(globalBool("miss"));
    EXPECT_TRUE(globalBool("region"));
    g->m_geom_type = Geom::CIRCLE;
    run("corner = g:pick({258, 178})");
    EXPECT_FALSE(globalBool("corner"));
    g->setPickable(false);
    run("hit = g:pick({240, 160})");
    EXPECT_FALSE(globalBool("hit"));
    g->setPickable(true);
    g->m_size_visible = {0, 40};
    run("hit = g:pick({240, 160})");
    EXPECT_FALSE(globalBool("hit")) << "a geom of size 0 picks nothing";
}

TEST_F(GeomTest, DrawTransformOfAZeroSizeShape) {
    run(kHelloLevel);
    Geom* g = geom("box geom0");
    g->m_size = {0, 0};
    g->m_size_visible = {40, 40};
    startSimulation();
    Matrix4<float> m;
    EXPECT_TRUE(g->getTransformAndCheckVisible(m));
    for (float v : m.m)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(m(0, 0), 40, 1e-3);
    EXPECT_NEAR(m(0, 3), 200, 1e-3);
}

TEST_F(GeomTest, ARollingBallTiltedOutOfThePlaneIsStillDrawnRound) {
    run(kHelloLevel);
    Geom* ball = geom("ball geom");
    startSimulation();
    // Spun about x and z as contacts with a z extent can spin it: the sphere tilts out of the plane.
    dBodySetAngularVel(body("ball")->getODEBody(), 3, 0, 2);
    for (int frame = 0; frame < 25; ++frame) {
        simulate(1);
        ball->m_transform_cached = false;
        Matrix4<float> m;
        ASSERT_TRUE(ball->getTransformAndCheckVisible(m));
        const float width = std::hypot(m(0, 0), m(1, 0));
        const float height = std::hypot(m(0, 1), m(1, 1));
        EXPECT_NEAR(width, 30, 1e-3) << "frame " << frame;
        EXPECT_NEAR(height, 30, 1e-3) << "frame " << frame;
        EXPECT_NEAR(m(0, 0) * m(0, 1) + m(1, 0) * m(1, 1), 0, 1e-2) << "the axes stay square";
    }
}

// Labels and drawing, on the offscreen context.
class GeomGLTest : public test::LevelGLTest {
protected:
    /// A new geom, as the global `g`.
    static Geom* make() {
        run("g = object_mgr:createGeometry()");
        return asGeom(g_object_mgr.m_objects[Object::GEOM].back());
    }
};

// A level's label keeps at most 4 KB of well-formed UTF-8, cut between characters, and its style; the
// name the geom keeps is what it draws.
TEST_F(GeomGLTest, ALabelKeepsAtMostItsLimitOfTextAndItsStyle) {
    std::string e; // "é", two bytes
    e += '\xc3';
    e += '\xa9';
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += text;
        return out;
    };
    const struct {
        std::string texture, kept;
    } cases[] = {
        {"text:Hit the bullseye;16;1", "text:Hit the bullseye;16;1"},
        {"text:" + times(e, 3000) + ";18;1", "text:" + times(e, 2048) + ";18;1"},
        {"text:a" + times(e, 3000) + ";18;1", "text:a" + times(e, 2047) + ";18;1"},
        {"text:Hi;18;1;" + std::string(10000, 'x'), "text:Hi;18;1;" + std::string(58, 'x')},
        {"text:" + std::string(1 << 20, 'W') + ";30;2", "text:" + std::string(4096, 'W') + ";30;2"},
        // Bytes that are no text are each kept as U+FFFD, however short the label.
        {"text:ab\xE2;18;1", "text:ab\xEF\xBF\xBD;18;1"},
        {"text:" + std::string(5000, '\x80') + ";18;1", "text:" + times("\xEF\xBF\xBD", 1365) + ";18;1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture.substr(0, 40));
        Geom* g = make();
        lua_pushlstring(lbl::L, c.texture.data(), c.texture.size());
        lua_setglobal(lbl::L, "texture");
        run("g:setProperty('texture', texture)");
        EXPECT_EQ(g->m_texture_name, c.kept);
        EXPECT_NE(g->getTexture(), nullptr);
    }
}

// A label's texture, from a few KB to megabytes for a large font, counts against the level's cap of
// objects, one object for every 8 KB begun: a script making labels without end stops after holding no
// more than the cap allows.
TEST_F(GeomGLTest, ALabelCountsAgainstTheCapOfObjectsForItsTexture) {
    const std::size_t kBytesPerObject = std::size_t(8) << 10;
    const std::size_t before = lbl::ObjectsInUse();
    const struct {
        const char* texture;
        std::size_t minBytes, maxBytes; ///< of the label's texture
    } labels[] = {
        {"text:W;400;1", std::size_t(256) << 10, std::size_t(8) << 20},
        {"text:i;8;0", 1, kBytesPerObject - 1},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.texture);
        const std::size_t inUse = lbl::ObjectsInUse();
        Geom* g = make();
        run(std::string("g:setProperty('texture', '") + label.texture + "')");
        ASSERT_NE(g->getTexture(), nullptr);
        const std::size_t bytes = g->getTexture()->m_object->m_bytes;
        EXPECT_GE(bytes, label.minBytes);
        EXPECT_LE(bytes, label.maxBytes);
        EXPECT_EQ(lbl::ObjectsInUse() - inUse - 1, (bytes + kBytesPerObject - 1) / kBytesPerObject);
        run("g:setProperty('texture', '')");
        EXPECT_EQ(lbl::ObjectsInUse(), inUse + 1) << "refunded with the texture";
    }

    const std::size_t cap = 200;
    lbl::g_scriptLimits.objects = lbl::ObjectsInUse() + cap;
    EXPECT_FALSE(lbl::RunString("for i = 1, 100 do"
                                "  object_mgr:createGeometry():setProperty('texture', 'text:W;400;1')"
                                " end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Objects);
    std::size_t held = 0;
    for (Object* object : g_object_mgr.m_objects[Object::GEOM])
        if (asGeom(object)->getTexture())
            held += asGeom(object)->getTexture()->m_object->m_bytes;
    EXPECT_LE(held, cap * kBytesPerObject);
    lbl::ClearFault();
    lbl::g_scriptLimits = lbl::DefaultScriptLimits();
    g_object_mgr.clear();
    EXPECT_EQ(lbl::ObjectsInUse(), before);
}

// A level may give any int as a priority: the geoms draw in the order of their priorities all the same,
// the extremes first and last, and the selection's frame over the geom of the highest priority last.
TEST_F(GeomGLTest, ExtremePrioritiesKeepTheirDrawingOrder) {
    const int priorities[] = {std::numeric_limits<int>::min(),
                              std::numeric_limits<int>::min() / 10 - 1,
                              -1000,
                              -1,
                              0,
                              1,
                              std::numeric_limits<int>::max() / 10 + 1,
                              std::numeric_limits<int>::max()};
    const Vector2<float> camera = getCameraPosition();
    int i = 0;
    for (int priority : priorities) {
        Geom* g = make();
        g->m_position = camera + Vector2<float>(float(20 * i++) - 80, 0);
        g->m_size = g->m_size_visible = {10, 10};
        g->m_color = Color<float>(0.5f, 0.5f, 0.5f, 1);
        g->m_priority = priority;
    }
    g_object_mgr.m_objects[Object::GEOM].back()->setSelected(true, true);
    drawFrame();
    // The geoms by their place in the table, the selection's frame as -1, in drawing order.
    std::vector<int> order;
    for (const RenderManager::RenderInfo* item : g_render_mgr.drawnItems())
        if (auto quad = dynamic_cast<const SimpleRenderInfo*>(item))
            order.push_back(int(std::lround((quad->model(0, 3) - camera.x + 80) / 20)));
        else if (dynamic_cast<const LineQuadRenderInfo*>(item))
            order.push_back(-1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, -1}));
}

TEST_F(GeomTest, ReleasingOneGeomOfAnAttachedBodyRemovesItsShapeFromTheWorld) {
    run(kHelloLevel);
    startSimulation();
    int before = dSpaceGetNumGeoms(g_ode_space);
    Body* box = body("box1");
    g_object_mgr.releaseObject(geom("box geom1"));
    EXPECT_EQ(dSpaceGetNumGeoms(g_ode_space), before - 1);
    // The body went with its last geom.
    EXPECT_FALSE(g_object_mgr.isListed(box));
    simulate(10);
}

TEST_F(GeomTest, MissingImageAndUnknownFormsBecome32Square) {
    Geom* g = make();

    g->m_size = g->m_size_visible = {100, 50};
    run("g:setProperty('texture', 'weird:thing')");
    EXPECT_EQ(g->m_size, Vector2<float>(32, 32));
    EXPECT_EQ(g->m_texture_name, "");
    EXPECT_EQ(g->getTexture(), nullptr);

    // A name longer than any image's, kept as a text property is, names no image either.
    g->m_size = g->m_size_visible = {100, 50};
    run("g:setProperty('texture', string.rep('ground', 2000))");
    EXPECT_EQ(g->m_size, Vector2<float>(32, 32));
    EXPECT_EQ(g->m_texture_name, "");
    EXPECT_EQ(g->getTexture(), nullptr);
}

/// The image names known when it was made, put back when it goes: the image files registered, and the
/// names the texture manager found no image for. A name registered for a folder of a test's own would
/// otherwise keep pointing there after the folder is gone, and a name that failed stays failed: a second
/// run of the test (--gtest_repeat) would find neither its own image nor the log line it looks for.
class ImageNamesKept {
public:
    ImageNamesKept() : m_files(image::Image::m_file_info_cache) {
        for (const auto& [name, object] : opengl::TextureMgr::m_name_to_texture_object)
            m_textures.insert(name);
    }
    ~ImageNamesKept() {
        image::Image::m_file_info_cache = m_files;
        std::erase_if(opengl::TextureMgr::m_name_to_texture_object, [&](const auto& entry) {
            return entry.second == nullptr && !m_textures.count(entry.first);
        });
    }
    ImageNamesKept(const ImageNamesKept&) = delete;
    ImageNamesKept& operator=(const ImageNamesKept&) = delete;

private:
    std::map<std::string, image::Image::FileInfo> m_files;
    std::set<std::string> m_textures;
};

// An image file that is there but damaged draws as a missing one, and is named in the log once.
TEST_F(GeomTest, ADamagedImageLooksMissingAndIsLoggedOnce) {
    const ImageNamesKept names;
    ::test::TempDir dir;
    dir.write("img/geom_test_damaged.png", "\x89PNG\r\n\x1a\n but nothing after the signature");
    image::Image::registerAbsPathForImages(dir.file("img"), "img", false);
    platform::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        Geom* g = make();
        g->m_size = g->m_size_visible = {100, 50};
        setGlobalObject("g", g);
        run("g:setProperty('texture', 'geom_test_damaged')");
        EXPECT_EQ(g->m_size, Vector2<float>(32, 32));
        EXPECT_EQ(g->m_texture_name, "");
        EXPECT_EQ(g->getTexture(), nullptr);
    }
    EXPECT_EQ(log.count(dir.file("img/geom_test_damaged.png")), 1);
}

} // namespace
} // namespace world_test
