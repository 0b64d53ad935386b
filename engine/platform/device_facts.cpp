// The parts of DeviceInfo that are the same on every platform.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/device_info.h"
#include "engine/platform/player_prefs.h"
#include "engine/routines/routine.h"
#include "engine/routines/routine_scheduler.h"

// From the build; a build without them says so in these words.
#ifndef CRAYON_APP_VERSION
#define CRAYON_APP_VERSION "0.0"
#endif
#ifndef CRAYON_PACKAGE_ID
#define CRAYON_PACKAGE_ID "unknown"
#endif

namespace engine {

namespace {

// A version 4 UUID in its usual text, lower-case.
std::string UuidText(unsigned char bytes[16]) {
    // The high four bits become 4 and the low four stay random: 0xab turns into 0x4b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    // The top two bits become 10, so this group starts with 8, 9, a or b: 0xff turns into 0xbf.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The callback is taken by value so that the coroutine's frame owns it across the wait. Waiting
// first means the answer comes after the suspension, not straight from the caller's request.
Routine AnswerAdvertisingId(AdvertisingIdCallback callback) {
    co_await WaitForNextFrame();
    callback("", false, "advertising id is not available on this platform");
}

}  // namespace

// The id is made on first use and stored under its key, so later calls find it there. An empty
// stored value counts as missing and is replaced by a new id.
std::string DeviceInfo::DeviceUniqueId() {
    std::string id = PlayerPrefs::GetString(kDeviceUniqueIdKey);
    if (id.empty()) {
        unsigned char bytes[16];
        FillRandomBytes(bytes, sizeof bytes);
        id = UuidText(bytes);
        PlayerPrefs::SetString(kDeviceUniqueIdKey, id);
    }
    return id;
}

std::string DeviceInfo::ApplicationVersion() { return CRAYON_APP_VERSION; }

std::string DeviceInfo::PackageIdentifier() { return CRAYON_PACKAGE_ID; }

void DeviceInfo::RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback) {
    if (!callback) return;
    RoutineScheduler::Instance().Start(AnswerAdvertisingId(std::move(callback)), nullptr);
}

// Cuts the locale into language and territory, then looks up the language. "pt_BR.UTF-8" gives
// "pt" and "BR", and so "Portuguese"; the territory matters for Chinese alone.
std::string DeviceInfo::LanguageNameForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
    std::string_view territory;
    if (size_t u = locale.find('_'); u != std::string_view::npos) {
        territory = locale.substr(u + 1);
        // Drops codeset and modifier, so "TW.UTF-8" becomes "TW". The territory keeps its case,
        // unlike the language, so "zh_tw" ends up as plain "Chinese".
        territory = territory.substr(0, territory.find_first_of(".@"));
    }
    std::string code;
    for (char c : lang) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty locale is what SystemLanguage passes when no variable is set; "C.UTF-8" arrives
    // here as "c".
    if (code.empty() || code == "c" || code == "posix") return "English";
    if (code == "zh") {
        if (territory == "TW" || territory == "HK" || territory == "MO") return "ChineseTraditional";
        if (territory == "CN" || territory == "SG") return "ChineseSimplified";
        return "Chinese";
    }
    // Keys must be lower-case to match `code`. Several codes may share one name, such as "iw" and
    // "he" for Hebrew.
    static const std::map<std::string, const char*> names = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
        {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},
        {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
        {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},
        {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
        {"ro", "Romanian"},      {"ru", "Russian"},       {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
        {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},
    };
    auto it = names.find(code);
    return it == names.end() ? "Unknown" : it->second;
}

bool DeviceInfo::OpenURL(const std::string& url) {
    // LaunchUrl does not check the address itself, so this test has to come first. The log gives
    // only the length, not the text.
    if (!IsOpenableUrl(url)) {
        Debug::LogError("OpenURL: only http, https and market addresses without blanks are opened; refused one of " +
                        std::to_string(url.size()) + " characters");
        return false;
    }
    return LaunchUrl(url);
}

bool DeviceInfo::IsOpenableUrl(std::string_view url) {
    auto lower = [](std::string_view s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n && i < s.size(); ++i)
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        return out;
    };
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || url.size() == schemeEnd + 3 || url.size() > 8192) return false;
    std::string scheme = lower(url, schemeEnd);
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they
    // would fall under the 0x20 limit. Blanks, control characters and DEL are refused anywhere in
    // the address.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace engine
