// The game library's model: which catalogue is read, the update check against a loopback content host
// (good, 404, broken, slow, growing or not, fast or slow machine), covers from the bundle, the cache or
// the host (hostile names refused), cancelled requests, and the cache cleaning.
#include "library_fixture.h"

#include "online/library/vantrel_library_application_addon.h"
#include "online/library/vantrel_library_operations.h"
#include "platform/log.h"
#include "shell/analytics_event.h"
#include "shell/device_information_application_addon.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace library_test;

// Collects event payloads during the callback itself: the number is read and the text copied at
// once, so nothing depends on the payload's life after publishing.
struct Heard {
    std::vector<int> counts;
    std::vector<std::string> texts;
    void on(void* count) { counts.push_back(*static_cast<int*>(count)); }
    void text(const char* t) { texts.emplace_back(t); }
};

// Gives 0 both when no language matches and when the entry has no array of games; a test that must
// tell these apart asks getLocalizedLibraryItems() itself.
std::size_t gameCount(const VantrelLibrary& library) {
    auto items = library.getLocalizedLibraryItems();
    if (!items)
        return 0;
    auto games = items->find("items");
    return games == items->end() || !games->second.arrayValue() ? 0 : games->second.arrayValue()->size();
}

// Has no guards, unlike gameCount(): call it where a matching language and at least one game are
// certain.
std::string firstName(const VantrelLibrary& library) {
    auto items = library.getLocalizedLibraryItems();
    return *items->at("items").arrayValue()->at(0).dictionaryValue()->at("name").stringValue();
}

// A device with a single active link that is also the default route, so the flag alone decides the
// kind of connection. The lambda holds its own copy of the snapshot, which therefore outlives this
// function.
std::shared_ptr<DeviceInformationApplicationAddon> device(const char* machine, bool cellular) {
    platform::NetworkSnapshot snapshot;
    platform::NetworkInterface link{cellular ? "wwan0" : "eth0", true, false, cellular};
    snapshot.interfaces = {link};
    snapshot.defaultRouteInterfaces = {link.name};
    return std::make_shared<DeviceInformationApplicationAddon>(
        machine, 1, std::make_unique<platform::Reachability>([snapshot] { return std::optional(snapshot); }));
}

// The library was constructed before these files are written, yet each call sees the latest one:
// the catalogue is looked up when asked for, not kept from construction.
TEST_F(LibraryTest, TheCachedCatalogueWinsWhenReadableAndTheLanguageFallsBackToEnglish) {
    EXPECT_EQ(gameCount(*library), 2u) << "no cache: the bundle's";
    dir.write("docs/VantrelLibrary/library.plist", "<plist>broken");
    EXPECT_EQ(gameCount(*library), 2u) << "an unreadable cache: the bundle's";
    dir.write("docs/VantrelLibrary/library.plist",
              catalogue({game("Uno", "uno.png")}, "", {"en", "de"}));
    EXPECT_EQ(gameCount(*library), 1u);
    // French is missing and German is the second choice. Both entries of this file hold the same
    // game, so the next file, with German alone, is the one that proves the language order.
    library->setPreferredLanguages({"fr", "de"});
    EXPECT_EQ(firstName(*library), "Uno");
    dir.write("docs/VantrelLibrary/library.plist", catalogue({game("Eins", "eins.png")}, "", {"de"}));
    EXPECT_EQ(firstName(*library), "Eins") << "the player's second language";
    library->setPreferredLanguages({"fr"});
    // The bundle has an English entry with two games, but the cached file is readable and
    // therefore wins, even though it has nothing for this player.
    EXPECT_EQ(gameCount(*library), 0u) << "no match, and no English entry: an empty catalogue";
    EXPECT_FALSE(library->getLocalizedLibraryItems());
    EXPECT_EQ(library->localizedString("Back"), "Back");
    // A key without a translation comes back as itself, so a screen has some text to show.
    EXPECT_EQ(library->localizedString("No Such Key"), "No Such Key");
}

TEST_F(LibraryTest, UpdatesReplaceTheCatalogueOnlyWithACatalogueAndAnnounceNewGames) {
    ASSERT_TRUE(server.running());
    const std::string four = catalogue({game("A", "a.png"), game("B", "b.png"), game("C", "c.png"), game("D", "d.png")});
    const std::string two = catalogue({game("X", "x.png"), game("Y", "y.png")});
    struct Case {
        const char* what;
        std::string route;
        bool stored;           ///< the cache now holds the download
        std::optional<int> added;
    };
    // The 404 and 500 answers carry a perfectly good catalogue, so it is the status that rejects
    // them. The slow answer is good too, but its delay of 3 exceeds the fixture's fetch timeout of
    // 1.
    const Case cases[] = {
        {"good, two more games", route(VantrelLibraryApplicationAddon::kUpdatePath, four), true, 2},
        {"good, as many games", route(VantrelLibraryApplicationAddon::kUpdatePath, two), true, std::nullopt},
        {"not found", route(VantrelLibraryApplicationAddon::kUpdatePath, four, 404), false, std::nullopt},
        {"server error", route(VantrelLibraryApplicationAddon::kUpdatePath, four, 500), false, std::nullopt},
        {"broken property list", route(VantrelLibraryApplicationAddon::kUpdatePath, four.substr(0, 200)), false, std::nullopt},
        {"an error page", route(VantrelLibraryApplicationAddon::kUpdatePath, "<html>oops</html>"), false, std::nullopt},
        {"a list without items", route(VantrelLibraryApplicationAddon::kUpdatePath, "<plist><dict><key>x</key><true/></dict></plist>"), false, std::nullopt},
        {"slow", route(VantrelLibraryApplicationAddon::kUpdatePath, four, 200, 3), false, std::nullopt},
    };
    // Each case starts from the bundle's two games, because the cached catalogue of the case
    // before is deleted. Four downloaded games then give 4 - 2 = 2 new ones, and two give no
    // announcement at all rather than a count of 0.
    for (const Case& c : cases) {
        ::unlink(library->libraryPlistCachePath().c_str());
        routes("[" + c.route + "]");
        VantrelLibraryApplicationAddon::onUpdateHasNewContent(); // declared before anyone listens
        Heard heard;
        evt::Subscription listen("onVantrelLibraryHasUpdate", evt::memberCallback(&heard, &Heard::on));
        // The fastest machine class downloads even over cellular, so the connection cannot be why
        // a case stores nothing.
        auto addon = std::make_shared<VantrelLibraryApplicationAddon>(server.url(""), library.get(), device("x86_64", true));
        addon->heavyInitialization();
        ASSERT_TRUE(pumpUntil([&] { return !library->hasPendingRequests(); })) << c.what;
        // A few more passes after the request has ended let anything still posted run, so that a
        // missing event is really missing and not just late.
        for (int i = 0; i < 5; ++i)
            platform::ui::RunLoop::main().runPass();
        EXPECT_EQ(cached("library.plist").empty(), !c.stored) << c.what;
        EXPECT_EQ(addon->newContentCount(), c.added) << c.what;
        // Compares the whole list, so an event sent twice fails as surely as one not sent.
        EXPECT_EQ(heard.counts, c.added ? std::vector<int>{*c.added} : std::vector<int>{}) << c.what;
        // Two stored games and the bundle's two look alike here; the check of the cache file above
        // is what separates them.
        EXPECT_EQ(gameCount(*library), c.stored ? (c.added ? 4u : 2u) : 2u) << c.what;
    }
}

// The check asks for either a fast machine or a connection that is not cellular, and skips the
// download when both are lacking.
TEST_F(LibraryTest, OnlyAFastMachineOrANonCellularConnectionDownloads) {
    ASSERT_TRUE(server.running());
    routes("[" + route(VantrelLibraryApplicationAddon::kUpdatePath, catalogue({game("A", "a.png")})) + "]");
    struct Case {
        const char* machine;
        bool cellular;
        bool downloads;
    };
    // The first two rows differ in the connection alone, and the first and third in the machine
    // alone, so each half of the rule is shown by itself.
    const Case cases[] = {
        {"iPod2,1", true, false},   // class 3 on cellular
        {"iPod2,1", false, true},   // class 3 without the cellular radio
        {"iPhone2,1", true, true},  // class 10 on cellular
        {"x86_64", true, true},     // a desktop: the fastest class
    };
    for (const Case& c : cases) {
        // The server's log keeps growing through the test, so each case counts from its own start.
        const std::size_t before = requests();
        VantrelLibraryApplicationAddon addon(server.url(""), library.get(), device(c.machine, c.cellular));
        addon.heavyInitialization();
        ASSERT_TRUE(pumpUntil([&] { return !library->hasPendingRequests(); }));
        EXPECT_EQ(requests() - before, c.downloads ? 1u : 0u) << c.machine << (c.cellular ? " cellular" : "");
    }
    VantrelLibraryApplicationAddon noHost("", library.get(), device("x86_64", false));
    // An empty host yields an empty address instead of a bare path, and the start-up below then
    // sends no request.
    EXPECT_EQ(noHost.updateURL(), "");
    const std::size_t before = requests();
    noHost.heavyInitialization();
    ASSERT_TRUE(pumpUntil([&] { return !library->hasPendingRequests(); }));
    EXPECT_EQ(requests(), before) << "no configured host: nothing is asked";
}

// The context of -1 stands for "no int came back"; the tests pass 0 and up, so a lost context
// shows.
struct CoverResult {
    int calls = 0;
    bool success = false;
    platform::ui::Image::Ptr image;
    int context = -1;
};

// The action keeps a reference to the result, which must outlive the request. The pointer form of
// any_cast yields null for a context of another type, where the reference form would throw.
VantrelLibraryLoadImageOperation::Action recorder(CoverResult& result) {
    return [&result](const VantrelLibraryLoadImageOperation::Report& report) {
        ++result.calls;
        result.success = report.success;
        result.image = report.image;
        if (auto* n = std::any_cast<int>(&report.context))
            result.context = *n;
    };
}

// The requests run in the order of the sources: bundle, host, cache, then a download that is no
// picture. The request count after each step tells which source answered.
TEST_F(LibraryTest, CoversComeFromTheBundleTheCacheOrTheHostAndOnlyPicturesAreSaved) {
    ASSERT_TRUE(server.running());
    routes("[" + route("/covers/three.png", png(4, 4, 90)) + "," + route("/covers/two.png", png()) + "," +
           route("/covers/junk.png", "<html>not a picture</html>") + "]");
    const std::string prefix = server.url("/covers/");

    CoverResult bundle, fetched, cachedOnly, junk;
    // The host could serve two.png as well, so a library that asked the network first would log
    // two requests below instead of one.
    library->requestImageNamed("two", "png", prefix + "two.png", recorder(bundle), 0);
    library->requestImageNamed("three", "png", prefix + "three.png", recorder(fetched), 1);
    ASSERT_TRUE(pumpUntil([&] { return bundle.calls && fetched.calls; }));
    EXPECT_TRUE(bundle.success);
    EXPECT_EQ(bundle.context, 0);
    EXPECT_TRUE(fetched.success);
    EXPECT_EQ(fetched.image->width(), 4);
    EXPECT_EQ(fetched.context, 1);
    EXPECT_EQ(requests(), 1u) << "the bundle's cover is never fetched";
    // The cached file is compared byte for byte with what was served: the download is stored as it
    // came.
    EXPECT_EQ(cached("three.png"), png(4, 4, 90)) << "stored under its name";
    // A cover found in the bundle is not copied to the cache.
    EXPECT_TRUE(cached("two.png").empty());

    // The same name and address as before; now the file left by the first download answers, and
    // the count stays at 1.
    library->requestImageNamed("three", "png", prefix + "three.png", recorder(cachedOnly), 2);
    ASSERT_TRUE(pumpUntil([&] { return cachedOnly.calls > 0; }));
    EXPECT_TRUE(cachedOnly.success);
    EXPECT_EQ(requests(), 1u) << "read from the cache without the network";

    library->requestImageNamed("junk", "png", prefix + "junk.png", recorder(junk), 3);
    ASSERT_TRUE(pumpUntil([&] { return junk.calls > 0; }));
    // The download itself worked, but a body that does not decode is reported as a failure, with
    // no image and with the caller's context still attached.
    EXPECT_FALSE(junk.success);
    EXPECT_FALSE(junk.image);
    EXPECT_EQ(junk.context, 3);
    EXPECT_TRUE(cached("junk.png").empty()) << "what does not decode is not saved";

    // Addresses off the content host are not fetched.
    CoverResult elsewhere;
    library->requestImageNamed("far", "png", "https://elsewhere.example.org/far.png", recorder(elsewhere), 4);
    ASSERT_TRUE(pumpUntil([&] { return elsewhere.calls > 0; }));
    EXPECT_FALSE(elsewhere.success);
    EXPECT_EQ(requests(), 2u);
}

// A cover is checked for its pixel size before it is decoded or cached: a small file may hold a huge
// picture (gigabytes once decoded, and decoded covers are kept), and the shipped picture shows instead.
TEST_F(LibraryTest, HugePicturesAreNeitherDecodedNorCached) {
    ASSERT_TRUE(server.running());
    // One colour compresses very well: 3000 * 16 * 4 = 192000 bytes of pixels shrink to a small
    // file. The byte limit therefore lets it pass, and the pixel limit has to catch it.
    const std::string huge = png(3000, 16);
    ASSERT_LT(huge.size(), VantrelLibrary::kMaxCoverBytes) << "small on disk";
    routes("[" + route("/covers/huge.png", huge) + "," + route("/covers/fine.png", png(600, 300)) + "]");
    const std::string prefix = server.url("/covers/");
    CoverResult fetched, fine;
    platform::LogCapture log;
    library->requestImageNamed("huge", "png", prefix + "huge.png", recorder(fetched), 0);
    // A 600 by 300 cover goes along as the counter-example: the size check must not refuse
    // ordinary pictures.
    library->requestImageNamed("fine", "png", prefix + "fine.png", recorder(fine), 1);
    ASSERT_TRUE(pumpUntil([&] { return fetched.calls && fine.calls; }));
    EXPECT_FALSE(fetched.success);
    EXPECT_TRUE(cached("huge.png").empty()) << "not cached";
    EXPECT_TRUE(log.contains("a cover of 3000x16 pixels is larger than covers are"));
    EXPECT_TRUE(fine.success);

    dir.write("docs/VantrelLibrary/placed.png", huge); // one placed in the cache by hand
    // The same check guards files already in the cache, which did not pass through a download.
    EXPECT_FALSE(VantrelLibraryLoadImageOperation::decodeFile(dir.file("docs/VantrelLibrary/placed.png")));

    // The header reader, for both kinds: a JPEG's frame header may follow other segments.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04JF\xFF\xFF\xC2\x00\x11\x08\x0B\xB8\x1F\xA0\x03", 19);
    // The reader only measures: 8096 by 3000 counts as read, although the cover check refuses even
    // a width of 3000. Data cut short must fail instead of giving half a size.
    const struct {
        std::string bytes;
        bool ok;
        unsigned width, height;
    } cases[] = {
        {png(5, 7), true, 5, 7},
        {jpeg, true, 8096, 3000},
        {jpeg.substr(0, 15), false, 0, 0},
        {std::string("\xFF\xD8\xFF\xDA\x00\x08", 6), false, 0, 0},
        {"not a picture", false, 0, 0},
    };
    // The numbers are compared on success only; after a failure a caller must not use them.
    for (const auto& c : cases) {
        unsigned w = 0, h = 0;
        EXPECT_EQ(VantrelLibraryLoadImageOperation::pictureSize(c.bytes, w, h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

// The preferred scale is shared by the whole process, so it goes back to 1 before the results are
// compared, or later tests would pick sharp covers too.
TEST_F(LibraryTest, AWindowOfTwoPixelsPerPointGetsTheBundlesSharpCover) {
    dir.write("bundle/img/two@2x.png", png(16, 16));
    CoverResult plain, sharp, onlyPlain;
    library->requestImageNamed("two", "png", "", recorder(plain), 0);
    ASSERT_TRUE(pumpUntil([&] { return plain.calls > 0; }));
    platform::ui::Image::setPreferredScale(2);
    // The same name as the first request: a plain cover kept from that request must not answer for
    // the new scale.
    library->requestImageNamed("two", "png", "", recorder(sharp), 0);
    dir.write("bundle/img/plain.png", png(8, 8));
    library->requestImageNamed("plain", "png", "", recorder(onlyPlain), 0);
    ASSERT_TRUE(pumpUntil([&] { return sharp.calls > 0 && onlyPlain.calls > 0; }));
    platform::ui::Image::setPreferredScale(1);
    EXPECT_EQ(plain.image->width(), 8);
    // Widths here are pixels, not points: the sharp file reports 16, although it covers the same
    // area on screen as the plain one with 8.
    EXPECT_EQ(sharp.image->width(), 16);
    EXPECT_EQ(onlyPlain.image->width(), 8) << "no sharp version: the plain one";
}

TEST_F(LibraryTest, HostileImageNamesLoadNothingAndWriteNothing) {
    ASSERT_TRUE(server.running());
    routes("[" + route("/covers/x.png", png()) + "]");
    const std::string prefix = server.url("/covers/");
    // A real picture sits exactly where "../../outside.png" leads from the cache folder, so a name
    // that got through would load and be noticed.
    dir.write("outside.png", png());
    // The name with a zero byte needs its explicit length of 8, or the string would end after
    // "nul" and be an ordinary name.
    const std::string names[] = {
        "../../outside.png", "../evil.png", "/etc/hostname", ".hidden.png", "..", "a/b.png", "a\\b.png",
        std::string(200, 'a') + ".png", std::string("nul\0.png", 8), "tab\t.png", "",
    };
    for (const std::string& name : names) {
        auto [base, type] = VantrelLibrary::splitExtension(name);
        CoverResult result;
        // The address is a good one that the host would serve, so a failure can come only from the
        // name. Even a refused name reports once, so the caller is not left waiting.
        library->requestImageNamed(base, type, prefix + "x.png", recorder(result), 0);
        ASSERT_TRUE(pumpUntil([&] { return result.calls > 0; }));
        EXPECT_FALSE(result.success) << name;
    }
    EXPECT_EQ(requests(), 0u);
    struct stat info {};
    // "../evil.png" taken from docs/VantrelLibrary would have ended up here.
    EXPECT_NE(::stat(dir.file("docs/evil.png").c_str(), &info), 0);
    EXPECT_FALSE(library->imageNamed("../../outside", "png"));
    EXPECT_TRUE(library->imageNamed("two", "png"));
    EXPECT_TRUE(VantrelLibrary::isPlainFileName("zip_zap_2.png"));
    // Two dots in a row are refused even without a separator beside them.
    EXPECT_FALSE(VantrelLibrary::isPlainFileName("cover..png"));
}

// Cancelled one by one (a screen closing) or all at once (shutdown), while the downloads are on
// their way: nothing reports and nothing is written when the answers would have come.
TEST_F(LibraryTest, ACancelledRequestNeverReportsEvenWhenItsDownloadCompletes) {
    ASSERT_TRUE(server.running());
    routes("[" + route("/covers/slow.png", png(), 200, 0.3) + "," +
           route(VantrelLibraryApplicationAddon::kUpdatePath, catalogue({game("A", "a.png")}), 200, 0.3) + "]");
    // Both ways of cancelling must give the same result. The first round leaves no file behind, so
    // the second starts from the same state.
    for (const bool all : {false, true}) {
        const std::size_t before = requests();
        CoverResult result;
        auto operation = library->requestImageNamed("slow", "png", server.url("/covers/slow.png"), recorder(result), 7);
        int downloads = 0;
        auto download = library->checkForUpdates(server.url(VantrelLibraryApplicationAddon::kUpdatePath),
                                                 [&](const VantrelLibraryDownloadFileOperation::Report&) { ++downloads; });
        // Waits until the server has logged both requests; cancelling earlier could stop them
        // before they were sent and would prove less.
        ASSERT_TRUE(pumpUntil([&] { return requests() == before + 2; })) << all;
        if (all) {
            library->cancelAll();
        } else {
            operation->cancel();
            download->cancel();
        }
        // No run-loop pass lies between the cancel and this check: a cancelled request stops being
        // pending at once.
        EXPECT_FALSE(library->hasPendingRequests()) << all;
        // Past the answers' delay: an answer the cancel did not stop would have arrived by now.
        const auto late = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
        // The condition is just a timer. Pumping matters more than its result, since a report
        // posted late would be delivered during these 800 ms, well past the delay of 0.3 seconds.
        pumpUntil([&] { return std::chrono::steady_clock::now() > late; });
        // With the workers finished, a file one of them was still writing would be on disk for the
        // checks below.
        library->operationQueue().waitUntilAllOperationsAreFinished();
        EXPECT_EQ(result.calls, 0) << all;
        EXPECT_EQ(downloads, 0) << all;
        EXPECT_EQ(cached("slow.png"), "") << all;
        EXPECT_EQ(cached("library.plist"), "") << all;
    }
}

// A worker never waits for the main thread: the main thread may wait for the queue (as at shutdown)
// while reports are due, and the reports arrive afterwards.
TEST_F(LibraryTest, TheMainThreadMayWaitForTheQueueWhileReportsAreDue) {
    ASSERT_TRUE(server.running());
    routes("[" + route("/covers/three.png", png()) + "]");
    CoverResult bundle, fetched;
    library->requestImageNamed("two", "png", "", recorder(bundle), 0);
    library->requestImageNamed("three", "png", server.url("/covers/three.png"), recorder(fetched), 1);
    library->operationQueue().waitUntilAllOperationsAreFinished(); // no run-loop pass meanwhile
    // The work is done but no report has arrived: reports are delivered by a pass of the run loop,
    // and none has been made yet.
    EXPECT_EQ(bundle.calls + fetched.calls, 0);
    ASSERT_TRUE(pumpUntil([&] { return bundle.calls + fetched.calls == 2; }));
    EXPECT_TRUE(bundle.success);
    EXPECT_TRUE(fetched.success);
}

// A downloaded catalogue naming its covers with paths is a catalogue all the same; its covers are
// neither fetched nor written, and cleaning by those names touches nothing outside the cache.
TEST_F(LibraryTest, ADownloadedCatalogueWithHostileCoverNamesFetchesAndWritesNothing) {
    ASSERT_TRUE(server.running());
    // Four games against the bundle's two, so the update counts 2 new ones below; bad cover names
    // do not make the catalogue itself invalid.
    const std::string hostile = catalogue({game("Up", "../../outside.png"), game("Root", "/tmp/root.png"),
                                           game("Hidden", ".hidden.png"), game("Long", std::string(300, 'x') + ".png")},
                                          server.url("/covers"));
    routes("[" + route(VantrelLibraryApplicationAddon::kUpdatePath, hostile) + "," + route("/covers/x.png", png()) + "]");
    const std::string outside = dir.write("outside.png", "keep me");
    auto addon = std::make_shared<VantrelLibraryApplicationAddon>(server.url(""), library.get(), device("x86_64", false));
    addon->heavyInitialization();
    // Waits for the count and not just for the end of the request, since the count exists only
    // once the download has been accepted.
    ASSERT_TRUE(pumpUntil([&] { return addon->newContentCount().has_value(); }));
    EXPECT_EQ(*addon->newContentCount(), 2);
    // Taken after the catalogue's own download, so that any further request would be for a cover.
    const std::size_t before = requests();
    auto items = library->getLocalizedLibraryItems();
    for (const auto& record : *items->at("items").arrayValue()) {
        auto [base, type] = VantrelLibrary::splitExtension(*record.dictionaryValue()->at("imageName").stringValue());
        CoverResult result;
        library->requestImageNamed(base, type, server.url("/covers/") + base + "." + type, recorder(result), 0);
        ASSERT_TRUE(pumpUntil([&] { return result.calls > 0; }));
        EXPECT_FALSE(result.success);
    }
    EXPECT_EQ(requests(), before);
    library->cleanCache();
    // The helper joins names without checking them, so this path leaves the cache folder and reads
    // the outside file.
    EXPECT_EQ(cached("../../outside.png"), "keep me");
    EXPECT_FALSE(cached("library.plist").empty());
}

// Which covers stay follows the catalogue in force. While the cached one is unreadable that is the
// bundle's, which names two.png and three.png; a readable cached one then takes over.
TEST_F(LibraryTest, CleaningKeepsTheCatalogueAndCurrentCoversAndRemovesOnlyOtherFiles) {
    dir.write("docs/VantrelLibrary/library.plist", "unreadable");           // kept even so
    dir.write("docs/VantrelLibrary/three.png", png());                      // named by the catalogue
    dir.write("docs/VantrelLibrary/old_game.png", png());                   // left the catalogue
    dir.write("docs/VantrelLibrary/stray.tmp", "x");
    dir.mkdir("docs/VantrelLibrary/folder");
    dir.write("docs/VantrelLibrary/folder/inside.png", "x");
    const std::string outside = dir.write("precious.txt", "keep me");
    ASSERT_EQ(::symlink(outside.c_str(), dir.file("docs/VantrelLibrary/link").c_str()), 0);

    library->cleanCache();
    auto exists = [&](const std::string& name) {
        struct stat info {};
        // Uses lstat, not stat, so that the link itself is looked at and not the file it points
        // to.
        return ::lstat(dir.file(name).c_str(), &info) == 0;
    };
    EXPECT_TRUE(exists("docs/VantrelLibrary/library.plist"));
    EXPECT_TRUE(exists("docs/VantrelLibrary/three.png"));
    EXPECT_FALSE(exists("docs/VantrelLibrary/old_game.png"));
    EXPECT_FALSE(exists("docs/VantrelLibrary/stray.tmp"));
    EXPECT_TRUE(exists("docs/VantrelLibrary/folder/inside.png")) << "folders are not files";
    EXPECT_TRUE(exists("docs/VantrelLibrary/link")) << "links are not followed nor removed";
    EXPECT_TRUE(exists("precious.txt"));

    // A downloaded catalogue decides which covers stay.
    dir.write("docs/VantrelLibrary/library.plist", catalogue({game("Old", "old_game.png")}));
    // The first cleaning removed this file, so it is written again before the new catalogue
    // protects it. The same cleaning now drops three.png.
    dir.write("docs/VantrelLibrary/old_game.png", png());
    library->cleanCache();
    EXPECT_TRUE(exists("docs/VantrelLibrary/old_game.png"));
    EXPECT_FALSE(exists("docs/VantrelLibrary/three.png"));

    // No folder can be made under /proc, so cleaning has nothing to list and must simply return.
    VantrelLibrary missing(dir.file("bundle"), "/proc/no/such/folder");
    missing.cleanCache(); // logged, nothing else
}

// Names are escaped so that each string still splits into one event and one parameter: "A&B=C"
// becomes "A%26B%3DC", which FlurryAnalytics::parse turns back into a single value.
TEST(VantrelLibraryAddon, ScreenEventsBecomeEscapedAnalyticsStrings) {
    test::TempDir dir;
    VantrelLibrary library(dir.file("bundle"), dir.file("cache"));
    VantrelLibraryApplicationAddon addon("", &library);
    Heard heard;
    evt::Subscription listen(g_onSendAnalyticsEvent.getEvt(), evt::memberCallback(&heard, &Heard::text));
    // The payload is the game's name as plain text; the cast is there because publishing takes a
    // pointer to non-const data.
    evt::doPublish("vtlibrary_gameselected", const_cast<char*>("ORBIT_GARDENER"));
    evt::doPublish("vtlibrary_appstorebuttonclicked", const_cast<char*>("A&B=C"));
    evt::doPublish("vtlibrary_videopreviewclicked", const_cast<char*>("TUNNEL RATS"));
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"VTLIBRARY_SELECTED?GAME=ORBIT_GARDENER",
                                              "VTLIBRARY_APP_STORE_CLICKED?GAME=A%26B%3DC",
                                              "VTLIBRARY_VIDEO_PREV?GAME=TUNNEL%20RATS"}));
    // The host ends in a slash, and the joined address still has a single one before the path.
    VantrelLibraryApplicationAddon withHost("https://content.example.org/", &library);
    EXPECT_EQ(withHost.updateURL(), "https://content.example.org/vantrellibrary/zandoro2/Info.plist");
}

} // namespace
