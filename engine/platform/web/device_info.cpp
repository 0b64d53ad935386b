// Device facts in the browser: the page's user agent, language and online state.
#include "engine/platform/device_info.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace engine {

namespace {

std::optional<NetworkReachability>& ReachabilityOverride() {
    static std::optional<NetworkReachability> value;
    return value;
}

// A text the page gives, copied out of the JavaScript heap (malloc'ed there, freed here).
std::string TakeText(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// clang-format off
EM_JS(char*, crayon_user_agent, (), { return stringToNewUTF8(navigator.userAgent || ""); });
EM_JS(char*, crayon_language, (), { return stringToNewUTF8(navigator.language || ""); });
// The browser's own word: false only when it knows it has no network at all. The page keeps
// `Module.crayonOnline` up to date from the online and offline events.
EM_JS(int, crayon_online, (), {
    if (typeof Module.crayonOnline === "boolean") return Module.crayonOnline ? 1 : 0;
    return navigator.onLine === false ? 0 : 1;
});
EM_JS(int, crayon_open_url, (const char* url), {
    const opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return opened === null ? 0 : 1;
});

EM_JS(void, crayon_random_bytes, (unsigned char* out, int count), {
    crypto.getRandomValues(HEAPU8.subarray(out, out + count));
});
// clang-format on

}  // namespace

void DeviceInfo::FillRandomBytes(unsigned char* bytes, size_t count) {
    crayon_random_bytes(bytes, static_cast<int>(count));
}

RuntimePlatform DeviceInfo::Platform() { return RuntimePlatform::WebGLPlayer; }

const std::string& DeviceInfo::OperatingSystem() {
    static const std::string text = "Web " + TakeText(crayon_user_agent());
    return text;
}

const std::string& DeviceInfo::DeviceModel() {
    static const std::string model = "Browser";
    return model;
}

std::string DeviceInfo::SystemLanguage() {
    // "de-AT" is a locale's "de_AT".
    std::string tag = TakeText(crayon_language());
    for (char& c : tag)
        if (c == '-') c = '_';
    return LanguageNameForLocale(tag);
}

NetworkReachability DeviceInfo::InternetReachability() {
    if (ReachabilityOverride()) return *ReachabilityOverride();
    // A browser that says it is online counts as reachable: a page cannot see routes, and the
    // request itself tells whether the service answers.
    return crayon_online() ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void DeviceInfo::SetReachabilityOverride(std::optional<NetworkReachability> value) { ReachabilityOverride() = value; }

bool DeviceInfo::LaunchUrl(const std::string& url) { return crayon_open_url(url.c_str()) != 0; }

}  // namespace engine
