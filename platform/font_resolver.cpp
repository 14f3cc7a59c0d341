/*
 * Turns a font name into an installed face through fontconfig. A lookup normalises the name, tries
 * the patterns its aliases list, and then falls back to an index of installed faces, built by the
 * first lookup that gets that far. Aliases and index share one registry, whose mutex is held
 * through all the matching and listing, so a slow first listing holds up other callers. The index
 * is filled once: faces installed later do not enter it.
 */
#include "platform/font_resolver.h"

#include <algorithm>
#include <cctype>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Makes the key used for names, aliases and families alike: "Times New Roman" becomes
// "timesnewroman", while hyphens stay, so "Arial-BoldMT" becomes "arial-boldmt". The bytes are
// taken as unsigned because isspace and tolower are undefined for negative values.
std::string normalise(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (!std::isspace(c))
            out.push_back(char(std::tolower(c)));
    return out;
}

struct Registry {
    std::mutex mutex;
    bool listed = false;
    // Installed faces by normalised PostScript, full and family name (family entries prefer regular faces).
    std::map<std::string, ResolvedFont> byName;
    // Regularity of the face byName holds for a family. A name in byName without a rank here came
    // from a PostScript or full name.
    std::map<std::string, int> familyRank;
    std::map<std::string, std::vector<std::string>> aliases; // normalised name -> patterns, newest first
};

// Built by the first caller and never freed, so it can still be used while static objects are
// being destroyed.
Registry& registry() {
    static Registry* r = [] {
        auto* reg = new Registry;
        // The phone's fonts, each mapped to an installed face with the same metrics where one exists.
        const std::pair<const char*, const char*> builtIn[] = {
            {"TimesNewRomanPS-BoldMT", "Liberation Serif:style=Bold"},
            {"TimesNewRomanPSMT", "Liberation Serif:style=Regular"},
            {"TimesNewRomanPS-ItalicMT", "Liberation Serif:style=Italic"},
            {"TimesNewRomanPS-BoldItalicMT", "Liberation Serif:style=Bold Italic"},
            {"Times New Roman", "Liberation Serif:style=Regular"},
            {"ArialMT", "Liberation Sans:style=Regular"},
            {"Arial", "Liberation Sans:style=Regular"},
            {"Arial-BoldMT", "Liberation Sans:style=Bold"},
            {"Arial-ItalicMT", "Liberation Sans:style=Italic"},
            {"Arial-BoldItalicMT", "Liberation Sans:style=Bold Italic"},
            {"Helvetica", "Liberation Sans:style=Regular"},
            {"Helvetica-Bold", "Liberation Sans:style=Bold"},
            {"Helvetica-Oblique", "Liberation Sans:style=Italic"},
            {"Helvetica-BoldOblique", "Liberation Sans:style=Bold Italic"},
            {"CourierNewPSMT", "Liberation Mono:style=Regular"},
            {"CourierNewPS-BoldMT", "Liberation Mono:style=Bold"},
            {"Courier", "Liberation Mono:style=Regular"},
            {"Courier-Bold", "Liberation Mono:style=Bold"},
            {"system", "Liberation Sans:style=Regular"},
            {"system", "DejaVu Sans:style=Book"},
            {"system-bold", "Liberation Sans:style=Bold"},
            {"system-bold", "DejaVu Sans:style=Bold"},
        };
        // A name with several entries tries them in the order listed.
        for (const auto& [name, pattern] : builtIn)
            reg->aliases[normalise(name)].push_back(pattern);
        return reg;
    }();
    return *r;
}

void ensureInit() {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

// Gives the n-th value of a property, or "" when there is none, which the loops below take as the
// end of the values. The text is copied because fontconfig owns the original and frees it with the
// pattern.
std::string getString(FcPattern* p, const char* object, int n = 0) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) == FcResultMatch && s)
        return reinterpret_cast<const char*>(s);
    return {};
}

ResolvedFont toResolved(FcPattern* p) {
    ResolvedFont f;
    f.path = getString(p, FC_FILE);
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch)
        f.index = index;
    f.family = getString(p, FC_FAMILY);
    f.style = getString(p, FC_STYLE);
    return f;
}

// Lower is more "regular": a family name picks the upright face of normal weight.
int regularity(FcPattern* p) {
    // These defaults stand for whatever a face does not state, since a failed read leaves its
    // variable alone.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &width);
    // The steps outweigh any difference in weight: an upright bold scores 200 - 80 = 120, a
    // regular italic 1000 and a condensed bold italic 3120, so a family without a regular face
    // gives its upright bold before its italic.
    return std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0) +
           (width != FC_WIDTH_NORMAL ? 2000 : 0);
}

// Fills byName and familyRank; the caller holds the registry's mutex.
void listInstalled(Registry& reg) {
    if (reg.listed)
        return;
    // Set before the listing, so one that fails is not tried again.
    reg.listed = true;
    FcPattern* all = FcPatternCreate();
    // The listed patterns carry only these properties: one that toResolved or regularity reads
    // must be named here too.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME,
                                            FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* set = FcFontList(nullptr, all, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            const ResolvedFont f = toResolved(p);
            if (f.path.empty())
                continue;
            for (const char* object : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
                for (int n = 0;; ++n) {
                    const std::string s = getString(p, object, n);
                    if (s.empty())
                        break;
                    // emplace keeps the first face listed under a name; later ones with the same
                    // name change nothing.
                    reg.byName.emplace(normalise(s), f);
                }
            }
            const int rank = regularity(p);
            for (int n = 0;; ++n) {
                const std::string s = normalise(getString(p, FC_FAMILY, n));
                if (s.empty())
                    break;
                // With a family's faces listed as bold (120), regular (0), italic (1000), the bold
                // enters first, the regular replaces it and the italic is turned away. Equal ranks
                // keep the earlier face.
                auto it = reg.familyRank.find(s);
                // A PostScript or full name equal to a family name keeps the exact face.
                if (it == reg.familyRank.end() ? !reg.byName.count(s) : rank < it->second) {
                    reg.familyRank[s] = rank;
                    reg.byName[s] = f;
                }
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
}

bool matchPattern(const std::string& text, ResolvedFont& out) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()));
    if (!pattern)
        return false;
    // Read before the substitution below, which may add other families to the pattern and so
    // change what counts as asked for.
    const std::string wanted = normalise(getString(pattern, FC_FAMILY));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match) {
        // fontconfig always answers with something; only the family asked for counts.
        for (int n = 0; !ok; ++n) {
            const std::string family = getString(match, FC_FAMILY, n);
            if (family.empty())
                break;
            // A face may carry several family names, and one equal is enough. A pattern that names
            // no family accepts whatever was matched.
            ok = wanted.empty() || normalise(family) == wanted;
        }
        if (ok) {
            out = toResolved(match);
            ok = !out.path.empty();
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

} // namespace

bool resolveFontName(const std::string& name, ResolvedFont& out) {
    const std::string key = normalise(name);
    if (key.empty())
        return false;
    ensureInit();
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.aliases.find(key); it != reg.aliases.end())
        for (const std::string& pattern : it->second)
            if (matchPattern(pattern, out))
                return true;
    // Also reached when a name has aliases but none matched: "Arial" without Liberation Sans still
    // finds an installed Arial here.
    listInstalled(reg);
    if (auto it = reg.byName.find(key); it != reg.byName.end()) {
        out = it->second;
        return true;
    }
    return false;
}

void registerFontAlias(const std::string& name, const std::string& pattern) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto& list = reg.aliases[normalise(name)];
    // Put in front, so the new pattern is tried first and the earlier ones, built-in ones
    // included, remain as fallbacks.
    list.insert(list.begin(), pattern);
}

// Both names are keys of the built-in aliases; a name changed here must change there as well.
const char* systemFontName(bool bold) {
    return bold ? "system-bold" : "system";
}

} // namespace platform
