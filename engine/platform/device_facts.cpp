// The parts of DeviceInfo that are the same on every platform.
#include <cctype>
#include <map>
#include <string>

#include "engine/platform/device_info.h"

namespace engine {

std::string DeviceInfo::LanguageNameForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
    std::string_view territory;
    if (size_t u = locale.find('_'); u != std::string_view::npos) {
        territory = locale.substr(u + 1);
        territory = territory.substr(0, territory.find_first_of(".@"));
    }
    std::string code;
    for (char c : lang) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (code.empty() || code == "c" || code == "posix") return "English";
    if (code == "zh") {
        if (territory == "TW" || territory == "HK" || territory == "MO") return "ChineseTraditional";
        if (territory == "CN" || territory == "SG") return "ChineseSimplified";
        return "Chinese";
    }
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
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace engine
