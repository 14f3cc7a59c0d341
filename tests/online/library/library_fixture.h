/*
 * Turns game records into property lists and solid colours into PNG bytes, then writes them to a
 * temporary bundle before a library is constructed over it. A test sets the content host's answers
 * through a routes file, lets the run loop deliver the reports, and judges the outcome from the
 * server's log and the files in the cache folder. The run loop is shared by the whole process, so
 * it is reset on both sides of each test, after the library's workers have stopped.
 */
#pragma once
// A game library over a temporary bundle and cache, with catalogues and covers made in the test, and a
// loopback content host.

#include "online/library/vantrel_library.h"
#include "platform/base64.h"
#include "platform/plist/serialization.h"
#include "platform/png_codec.h"
#include "platform/ui/run_loop.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"
#include "support/pump.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace library_test {

using test::pumpUntil;

namespace plist = platform::plist;

/// One game record of a catalogue.
inline plist::Value game(const std::string& name, const std::string& imageName, bool free = false) {
    plist::Dictionary record;
    record["name"] = plist::Value::string(name);
    record["imageName"] = plist::Value::string(imageName);
    record["free"] = plist::Value::boolean(free);
    record["analyticsName"] = plist::Value::string(name);
    record["appStoreURL"] = plist::Value::string("https://store.example.org/" + imageName);
    plist::Dictionary section;
    section["header"] = plist::Value::string("About");
    section["items"] = plist::Value::array({plist::Value::string("A game called " + name + ".")});
    record["detailText"] = plist::Value::array({plist::Value::dictionary(section)});
    return plist::Value::dictionary(record);
}

/// A catalogue of `games` under each of `languages`, as an XML property list.
inline std::string catalogue(const std::vector<plist::Value>& games, const std::string& prefix = "",
                             const std::vector<std::string>& languages = {"en"}, int selected = 0) {
    plist::Dictionary localized;
    localized["items"] = plist::Value::array(games);
    // Two levels are called "items": the outer one maps a language to its entry, the inner one is
    // that entry's array of games.
    localized["imageURLPrefix"] = plist::Value::string(prefix);
    // The index is not checked against the games, so a test can ask for game 7 of two.
    localized["initialSelectedIndex"] = plist::Value::int32(selected);
    plist::Dictionary items;
    for (const auto& language : languages)
        items[language] = plist::Value::dictionary(localized);
    plist::Dictionary root;
    root["items"] = plist::Value::dictionary(items);
    root["CFBundleIdentifier"] = plist::Value::string("test.library");
    std::vector<unsigned char> out;
    plist::serialize(plist::Value::dictionary(root), plist::Format::Xml, out);
    return std::string(out.begin(), out.end());
}

/// A small PNG of one colour.
inline std::string png(int width = 8, int height = 8, std::uint8_t red = 200) {
    platform::RasterImage image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    // Four bytes a pixel, so the default 8 by 8 picture holds 256 bytes before encoding.
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {red, 40, 40, 255});
    std::vector<std::uint8_t> out;
    platform::encodePNGToMemory(image, out);
    return std::string(out.begin(), out.end());
}

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() : server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl"}) {
        dir.write("bundle/Info.plist", catalogue({game("Two", "two.png"), game("Three", "three.png")}));
        // Three.png is left out on purpose of the bundle: a test can have it come from the host or
        // from nowhere.
        dir.write("bundle/img/two.png", png());
        dir.write("bundle/en.lproj/Localizable.strings", "\"Back\" = \"Back\";\n\"Video Preview\" = \"Video Preview\";\n"
                                                         "\"Paid App Store\" = \"Get the Game\";\n"
                                                         "\"Free App Store\" = \"Get It Free\";\n"
                                                         "\"Open Address Message\" = \"Open %@ in your browser.\";\n");
        library = std::make_unique<VantrelLibrary>(dir.file("bundle"), dir.file("docs/VantrelLibrary"));
        library->setPreferredLanguages({"en"});
        library->setFetchTimeout(1);
        library->setContentHost(server.url(""));
    }
    void SetUp() override { platform::ui::RunLoop::main().reset(); }
    void TearDown() override {
        // Cancel first, so that the wait is short; wait before the reset, so that no worker can
        // post a report to a loop already emptied.
        library->cancelAll();
        library->operationQueue().waitUntilAllOperationsAreFinished();
        platform::ui::RunLoop::main().reset();
    }

    // The temporary stream closes at the end of the statement, so the whole table is on disk when
    // this returns. Each call replaces the earlier routes.
    void routes(const std::string& json) { std::ofstream(server.dir().file("routes.json")) << json; }
    std::size_t requests() { return server.lines("log.jsonl").size(); }
    // The body travels as base64 because PNG bytes would break the JSON. The path is pasted in
    // unescaped and must hold no quote or backslash.
    static std::string route(const std::string& path, const std::string& body, int status = 200, double delay = 0) {
        return R"({"path": ")" + path + R"(", "status": )" + std::to_string(status) + R"(, "delay": )" +
               std::to_string(delay) + R"(, "body_base64": ")" + platform::base64Encode(reinterpret_cast<const unsigned char*>(body.data()), body.size()) + R"("})";
    }
    // A missing file reads as an empty string, which the tests take as "not cached".
    std::string cached(const std::string& name) {
        std::ifstream in(library->cachePath() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempDir dir;
    test::FakeServer server;
    std::unique_ptr<VantrelLibrary> library;
};

} // namespace library_test
