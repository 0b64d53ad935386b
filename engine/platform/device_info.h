#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's reachability report; the numbers are part of the kit's contract.
enum class NetworkReachability : int {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

enum class RuntimePlatform { Linux, Android, IPhonePlayer, WebGLPlayer };

// One network interface as getifaddrs reports it, merged over its addresses.
struct NetworkInterfaceFacts {
    std::string name;
    bool up = false;          // IFF_UP and IFF_RUNNING
    bool loopback = false;    // IFF_LOOPBACK
    bool hasAddress = false;  // an IPv4 address, or an IPv6 address that is not link-local
};

// (advertisingId, trackingEnabled, error)
using AdvertisingIdCallback = std::function<void(const std::string&, bool, const std::string&)>;

// Facts about the device and the application, and the few things the game asks the system to
// do. Main thread only.
class DeviceInfo {
public:
    // Identity
    static RuntimePlatform Platform();
    // Kernel and distribution: "Linux 6.1.0-18-amd64 Debian GNU/Linux 12 (bookworm)".
    static const std::string& OperatingSystem();
    // The DMI product name, or "Linux PC" when the machine does not say.
    static const std::string& DeviceModel();
    // A random UUID made at the first call and kept in the preference store under
    // kDeviceUniqueIdKey, so it lasts as long as the store does.
    static std::string DeviceUniqueId();
    static constexpr const char* kDeviceUniqueIdKey = "engineDeviceUniqueId";
    // The language of the user's locale (LC_ALL, else LC_MESSAGES, else LANG) by its English
    // name: "English", "German", "ChineseSimplified"; "Unknown" for a language not in the table.
    static std::string SystemLanguage();
    // From the build (CRAYON_APP_VERSION, CRAYON_PACKAGE_ID).
    static std::string ApplicationVersion();
    static std::string PackageIdentifier();

    // Network
    // Reachable when a default route goes through a non-loopback interface that is up and has
    // an address; a cellular modem's interface counts as the carrier, anything else as the LAN.
    // A game-management service on this machine (GmSettings) counts as reachable over the LAN
    // without any route, so the local stand-in works on a machine that is offline.
    // Reads the route tables (/proc/net/route, /proc/net/ipv6_route) with plain reads into
    // buffers kept between calls, and lists the interfaces (getifaddrs) only when the default
    // routes differ from the last call's, so a poll of an unchanged network allocates nothing.
    // No packet is sent.
    static NetworkReachability InternetReachability();
    // Tests and the debug console: a fixed answer instead of the system's (nullopt: the system).
    static void SetReachabilityOverride(std::optional<NetworkReachability> value);
    // Where InternetReachability looks; tests give route files and interfaces of their own.
    // Setting it forgets the last answer.
    struct NetworkSources {
        std::string ipv4Routes = "/proc/net/route";
        std::string ipv6Routes = "/proc/net/ipv6_route";
        std::function<std::vector<NetworkInterfaceFacts>()> interfaces;  // null: getifaddrs
    };
    static void SetNetworkSources(NetworkSources sources);

    // Advertising id: there is none on this platform. The callback is answered on the next
    // frame (from a routine) with an empty id, tracking off and an error text.
    static void RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback);

    // Opening a URL: http, https and market addresses only, handed to xdg-open as one argument
    // (no shell). True when the opener was started.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableUrl(std::string_view url);
    // Tests: the program run instead of xdg-open (empty: xdg-open).
    static void SetUrlOpener(const std::string& program);

    // The pure parts, fed with fixtures by tests.
    static std::string OperatingSystemText(std::string_view sysname, std::string_view release,
                                           std::string_view osRelease);
    static std::string LanguageNameForLocale(std::string_view locale);
    static NetworkReachability ReachabilityFrom(std::string_view ipv4Routes, std::string_view ipv6Routes,
                                                const std::vector<NetworkInterfaceFacts>& interfaces);
    // The system's answer with the service's address taken into account.
    static NetworkReachability WithService(NetworkReachability system, std::string_view serviceUrl);

private:
    // The platform's source of random bytes for the device's UUID (the kernel's, or the
    // browser's crypto).
    static void FillRandomBytes(unsigned char* bytes, size_t count);
    // Hands an address that passed IsOpenableUrl to the platform's opener.
    static bool LaunchUrl(const std::string& url);
};

}  // namespace engine
