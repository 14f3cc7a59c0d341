/*
 * Answers what the game library shows from two folders, the read-only bundle and the writable
 * cache, and queues the downloads that fill the cache. Catalogue reads go to disk on each call, so
 * a newly stored catalogue takes effect at the next read. Cover and catalogue requests both pass
 * through track, which hands them to the operation queue and remembers them weakly for cancelAll
 * and hasPendingRequests. cleanCache depends on the catalogue being readable, since it decides
 * from it which covers stay.
 */
#include "online/library/vantrel_library.h"

#include "online/net/http.h"
#include "online/settings/settings.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/text_limit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace plist = platform::plist;

namespace {

constexpr const char* kCatalogueFile = "library.plist";

// A missing, oversized or unparsable file and a root that is not a dictionary all give the same
// empty answer, which lets getLocalizedLibraryItems fall back to the bundle.
std::optional<plist::Dictionary> readDictionary(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (platform::readFileContents(path, bytes, nullptr, VantrelLibrary::kMaxCatalogueBytes) != platform::ReadStatus::Ok)
        return std::nullopt;
    plist::Value root;
    if (!plist::parse(bytes.data(), bytes.size(), root) || !root.isDictionary())
        return std::nullopt;
    return *root.dictionaryValue();
}

/// Every text of a catalogue cut to the text limit, at any depth: a game's name of megabytes would keep
/// the library laying out one line for minutes. The parser bounds the depth.
void capTexts(plist::Value& value) {
    if (const std::string* text = value.stringValue(); text && text->size() > platform::kMaxTextBytes)
        value = plist::Value::string(platform::capText(*text));
    else if (plist::Array* array = value.arrayValue())
        for (plist::Value& item : *array)
            capTexts(item);
    else if (plist::Dictionary* dictionary = value.dictionaryValue())
        for (auto& [key, item] : *dictionary)
            capTexts(item);
}

// Creates each level in turn, as mkdir makes only one: "/a/b" makes "/a" and then "/a/b". The
// search starts at index 1 to skip the leading slash. Results are ignored because most levels
// normally exist already.
void makeFolders(const std::string& path) {
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        ::mkdir(path.substr(0, at).c_str(), 0700);
        if (at == std::string::npos)
            return;
    }
}

} // namespace

VantrelLibrary& VantrelLibrary::sharedLibrary() {
    static auto* library = [] {
        auto* made = new VantrelLibrary(platform::resourceDir() + "/VantrelLibrary.bundle",
                                        platform::writableDir() + "/VantrelLibrary");
        // The constructor leaves the host empty, and with an empty host requestImageNamed passes
        // on no download address. Any other instance needs its own setContentHost call before it
        // can fetch covers.
        made->setContentHost(online::Settings::shared().value("library", "update_host"));
        return made;
    }();
    return *library;
}

VantrelLibrary::VantrelLibrary(std::string bundlePath, std::string cachePath)
    : m_bundle(std::move(bundlePath)), m_cachePath(std::move(cachePath)), m_languages(platform::preferredLanguages()) {
    makeFolders(m_cachePath);
}

VantrelLibrary::~VantrelLibrary() {
    // Runs while the queue and the request list still exist, since members are destroyed only
    // after this body.
    cancelAll();
}

std::string VantrelLibrary::libraryPlistCachePath() const {
    return m_cachePath + "/" + kCatalogueFile;
}

std::optional<plist::Dictionary> VantrelLibrary::getLocalizedLibraryItems() const {
    std::optional<plist::Dictionary> root = readDictionary(libraryPlistCachePath());
    // The bundle is asked only when the cached file yields no dictionary at all. A cached
    // dictionary without a usable "items" entry ends in an empty answer below, not in the bundle's
    // catalogue.
    if (!root)
        root = readDictionary(m_bundle + "/Info.plist");
    if (!root)
        return std::nullopt;
    auto items = root->find("items");
    if (items == root->end() || !items->second.isDictionary())
        return std::nullopt;
    const plist::Dictionary& localizations = *items->second.dictionaryValue();
    // The order of the player's languages decides, not that of the catalogue: with languages
    // {"de", "fr"} and entries "en" and "fr", "fr" is chosen; with only "en" and "es" present,
    // "en" stays.
    std::string chosen = "en";
    for (const std::string& language : m_languages)
        if (localizations.count(language)) {
            chosen = language;
            break;
        }
    auto entry = localizations.find(chosen);
    if (entry == localizations.end() || !entry->second.isDictionary())
        return std::nullopt;
    // capTexts edits in place, so it works on a copy of the chosen language alone. It replaces
    // strings by strings and leaves containers as they are, so the value is still a dictionary
    // when dereferenced below.
    plist::Value chosenItems = entry->second;
    capTexts(chosenItems);
    return *chosenItems.dictionaryValue();
}

platform::ui::Image::Ptr VantrelLibrary::imageNamed(const std::string& name, const std::string& type) const {
    const std::string file = type.empty() ? name : name + "." + type;
    // The name is checked before it is joined to the folder, so that it cannot lead out of "img".
    if (!isPlainFileName(file))
        return nullptr;
    return platform::ui::Image::fromFile(m_bundle + "/img/" + file);
}

std::string VantrelLibrary::localizedString(const std::string& key) const {
    // Built on the first lookup, which is why the member is mutable in a const method.
    if (!m_strings)
        m_strings = std::make_unique<platform::StringsBundle>(m_bundle, m_languages);
    return m_strings->localizedString(key);
}

bool VantrelLibrary::isPlainFileName(const std::string& name) {
    // ".." is refused anywhere in the name, so "a..b" fails as well. The leading dot rule also
    // excludes "." and hidden files.
    if (name.empty() || name.size() > kMaxImageNameBytes || name.front() == '.' ||
        name.find("..") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // control characters, refusing UTF-8 names.
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::pair<std::string, std::string> VantrelLibrary::splitExtension(const std::string& name) {
    // The last dot counts and a leading one does not: "a.b.png" gives ("a.b", "png") and ".png"
    // gives (".png", "").
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::shared_ptr<VantrelLibraryLoadImageOperation>
VantrelLibrary::requestImageNamed(const std::string& name, const std::string& type, const std::string& url,
                                  VantrelLibraryLoadImageOperation::Action action, std::any context) {
    const std::string file = type.empty() ? name : name + "." + type;
    // An empty path or address tells the operation that this source is not available. For a
    // refused name all three stay empty, yet the operation is still made and queued, so the caller
    // gets its report in the usual way.
    std::string bundleFile, cacheFile, address;
    if (isPlainFileName(file)) {
        auto isFile = [](const std::string& path) {
            struct stat info {};
            return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        };
        // A window of two pixels per point shows the cover's sharp version when the bundle has one.
        const std::string sharp = m_bundle + "/img/" + name + "@2x" + (type.empty() ? "" : "." + type);
        bundleFile = m_bundle + "/img/" + file;
        if (platform::ui::Image::preferredScale() >= 2 && isFile(sharp))
            bundleFile = sharp;
        else if (!isFile(bundleFile))
            bundleFile.clear();
        cacheFile = m_cachePath + "/" + file;
        if (isOnHost(url, m_contentHost))
            address = url;
    } else {
        platform::log(platform::LogLevel::Warning, "library: a cover name that is not a plain file name was refused");
    }
    auto operation = std::make_shared<VantrelLibraryLoadImageOperation>(bundleFile, cacheFile, address, std::move(action),
                                                                        std::move(context), m_fetchTimeout);
    track(operation);
    return operation;
}

std::shared_ptr<VantrelLibraryDownloadFileOperation>
VantrelLibrary::checkForUpdates(const std::string& url, VantrelLibraryDownloadFileOperation::Action action) {
    // The target is the very path getLocalizedLibraryItems tries first, so no reload step is
    // needed after a successful download.
    auto operation = std::make_shared<VantrelLibraryDownloadFileOperation>(url, libraryPlistCachePath(),
                                                                           std::move(action), m_fetchTimeout);
    track(operation);
    return operation;
}

void VantrelLibrary::setContentHost(std::string host) {
    // isOnHost expects the slash right after the host, so a host kept with its own trailing slash
    // would match no ordinary address.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    m_contentHost = std::move(host);
}

bool VantrelLibrary::isOnHost(const std::string& url, const std::string& host) {
    // Requiring "/" after the prefix stops a longer host that merely begins alike: for host "h",
    // "h/a" passes and "hx/a" does not. The size test keeps the index in range, and an empty host
    // matches nothing.
    return !host.empty() && url.size() > host.size() && url.compare(0, host.size(), host) == 0 &&
           url[host.size()] == '/';
}

void VantrelLibrary::track(const std::shared_ptr<VantrelLibraryFetchOperation>& operation) {
    // Expired and settled requests are dropped at each new one, so the list does not grow with
    // every cover ever shown.
    std::erase_if(m_requests, [](const auto& weak) {
        auto request = weak.lock();
        return !request || request->isSettled();
    });
    m_requests.push_back(operation);
    // The channels must be set before the operation is queued, because the queue may start it at
    // once on another thread.
    operation->setChannels(net::HttpClient::shared("library"), m_opQueue);
    m_opQueue.addOperation(operation);
}

bool VantrelLibrary::hasPendingRequests() {
    std::erase_if(m_requests, [](const auto& weak) {
        auto request = weak.lock();
        return !request || request->isSettled();
    });
    // Both are asked because an operation can have left the queue while its download or storing is
    // still under way.
    return !m_requests.empty() || m_opQueue.operationCount() > 0;
}

void VantrelLibrary::cancelAll() {
    // A request whose operation has finished may still be downloading or storing: each is cancelled
    // on its own, as well as everything queued.
    for (const auto& weak : m_requests)
        if (auto request = weak.lock())
            request->cancel();
    m_requests.clear();
    m_opQueue.cancelAllOperations();
}

void VantrelLibrary::cleanCache() {
    DIR* dir = ::opendir(m_cachePath.c_str());
    if (!dir) {
        platform::log(platform::LogLevel::Warning, "library: the cache folder cannot be listed: %s", std::strerror(errno));
        return;
    }
    // The names are gathered first and the folder closed before anything is unlinked, so removal
    // does not disturb the listing.
    std::vector<std::string> entries;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back(std::move(name));
    }
    ::closedir(dir);
    if (entries.empty())
        return;

    // Without a readable catalogue this set holds just the catalogue file, and every cached cover
    // is removed.
    std::set<std::string> keep{kCatalogueFile};
    if (std::optional<plist::Dictionary> catalogue = getLocalizedLibraryItems()) {
        // This "items" is the list of games inside one language's entry, not the outer "items"
        // that getLocalizedLibraryItems has already resolved by language.
        auto items = catalogue->find("items");
        if (items != catalogue->end())
            if (const plist::Array* games = items->second.arrayValue())
                for (const plist::Value& game : *games)
                    if (const plist::Dictionary* record = game.dictionaryValue()) {
                        // The whole file name is compared, so a cover survives only if
                        // requestImageNamed stored it under a name and type that join to exactly
                        // this "imageName".
                        auto imageName = record->find("imageName");
                        if (imageName != record->end() && imageName->second.isString())
                            keep.insert(*imageName->second.stringValue());
                    }
    }
    for (const std::string& name : entries) {
        if (keep.count(name))
            continue;
        const std::string path = m_cachePath + "/" + name;
        struct stat info {};
        // Only files: a folder or a link someone put there is left alone (and never followed).
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0)
            platform::log(platform::LogLevel::Warning, "library: %s not removed: %s", name.c_str(), std::strerror(errno));
    }
}
