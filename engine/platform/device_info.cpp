#include "engine/platform/device_info.h"

#include <arpa/inet.h>
#include <fcntl.h>
#if defined(__linux__)
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#endif
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/settings.h"

namespace engine {

namespace {

// The last reachability answer and the buffers its poll reads into, kept from call to call.
struct NetworkWatch {
    NetworkWatch() {
        ipv4Text.resize(4096);
        ipv6Text.resize(4096);
        defaultRoutes.reserve(64);
        lastDefaultRoutes.reserve(64);
    }
    DeviceInfo::NetworkSources sources;
    std::vector<char> ipv4Text, ipv6Text;
    // The interfaces of the default routes, one name per line.
    std::string defaultRoutes, lastDefaultRoutes;
    bool known = false;
    NetworkReachability answer = NetworkReachability::NotReachable;
    // Where the kernel tells of route, address and link changes: while it stays quiet the last
    // answer holds and no table is read. -1 when there is none (then every poll reads).
    int changes = -1;
    bool changesOpened = false;
    bool ownTables = true;  // the sources are the machine's own, not a test's
};

// A socket the kernel writes a message to whenever a route, an address or a link changes.
int OpenChangeNotices() {
#if defined(__linux__)
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
#else
    return -1;
#endif
}

// Whether anything changed since the last call: the waiting notices are read and dropped. A
// lost notice (the kernel's queue overflowed) or a failing socket counts as a change.
bool ChangesNoticed(int fd) {
    bool changed = false;
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            changed = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return changed;
        return true;  // ENOBUFS: notices were lost; anything else: the socket cannot be trusted
    }
}

struct DeviceState {
    std::optional<NetworkReachability> reachabilityOverride;
    std::string urlOpener;
    NetworkWatch network;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// Reads until the stream ends instead of asking for a size, because files under /proc report a
// size of zero. A file that cannot be opened gives the same empty text as an empty one.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The result points into the caller's text, which must outlive it. The casts matter because
// isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The views share the storage of text. A final line end adds no empty line: "a\nb\n" gives two
// entries, while a blank line in the middle is kept.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// One value of an os-release file: unquoted, or in single or double quotes (with backslash
// escapes inside double quotes).
std::string OsReleaseValue(std::string_view osRelease, std::string_view key) {
    for (std::string_view line : Lines(osRelease)) {
        line = Trim(line);
        // The length test comes first so that reading the character after the key stays in range.
        // Requiring '=' there keeps VERSION from matching a VERSION_ID line.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
        std::string_view raw = line.substr(key.size() + 1);
        std::string value;
        if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
            char quote = raw.front();
            for (size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
                // Stepping over the backslash takes the next character literally, so an escaped
                // quote does not end the value.
                if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) ++i;
                value += raw[i];
            }
        } else {
            value = std::string(raw);
        }
        return value;
    }
    return {};
}

bool IsCellularInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni"}) {
        // A prefix match, so numbered names such as wwan0 are covered.
        if (name.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

uint32_t ParseHex(std::string_view text, bool& ok) {
    if (text.empty() || text.size() > 8) {
        ok = false;
        return 0;
    }
    uint32_t v = 0;
    for (char c : text) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
        if (d < 0) {
            ok = false;
            return 0;
        }
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
}

// These two bits match RTF_UP and RTF_REJECT of the Linux routing headers.
constexpr uint32_t kRouteUp = 0x0001;
constexpr uint32_t kRouteReject = 0x0200;

// The next line of `text` without its newline; `text` moves past it.
std::string_view NextLine(std::string_view& text) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// The first `max` blank-separated fields of a line into `out`; returns how many it found.
size_t SplitFields(std::string_view line, std::string_view* out, size_t max) {
    size_t count = 0, i = 0;
    while (count < max) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == start) break;
        out[count++] = line.substr(start, i - start);
    }
    return count;
}

// Calls visit(name) for each interface that carries a usable default route, in table order.
// Works on views of the text only: polling it allocates nothing.
template <class Visit>
void ForEachDefaultRouteInterface(std::string_view ipv4Routes, std::string_view ipv6Routes, Visit&& visit) {
    std::string_view f[10];
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ... (first line is the header)
    NextLine(ipv4Routes);
    while (!ipv4Routes.empty()) {
        if (SplitFields(NextLine(ipv4Routes), f, 8) < 8) continue;
        bool ok = true;
        uint32_t dest = ParseHex(f[1], ok), flags = ParseHex(f[3], ok), mask = ParseHex(f[7], ok);
        if (ok && dest == 0 && mask == 0 && (flags & kRouteUp) && !(flags & kRouteReject)) visit(f[0]);
    }
    // dest dest_plen src src_plen next_hop metric refcnt use flags iface (no header)
    while (!ipv6Routes.empty()) {
        if (SplitFields(NextLine(ipv6Routes), f, 10) < 10) continue;
        bool ok = true;
        uint32_t plen = ParseHex(f[1], ok), flags = ParseHex(f[8], ok);
        bool allZero = f[0].size() == 32 && f[0].find_first_not_of('0') == std::string_view::npos;
        if (ok && allZero && plen == 0 && (flags & kRouteUp) && !(flags & kRouteReject)) visit(f[9]);
    }
}

// The whole file read with plain reads into `buffer`, which grows as needed and is kept by the
// caller; empty when the file cannot be read.
std::string_view ReadInto(const std::string& path, std::vector<char>& buffer) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    if (buffer.empty()) buffer.resize(4096);
    size_t used = 0;
    for (;;) {
        if (used == buffer.size()) buffer.resize(buffer.size() * 2);
        ssize_t got = read(fd, buffer.data() + used, buffer.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) used = 0;
        if (got <= 0) break;
        used += static_cast<size_t>(got);
    }
    close(fd);
    return {buffer.data(), used};
}

// getifaddrs gives an interface one entry per address, so the entries are merged by name and a
// fact seen in one entry holds for the interface. A failed query yields an empty list, which reads
// as no network.
std::vector<NetworkInterfaceFacts> SystemInterfaces() {
    std::map<std::string, NetworkInterfaceFacts> byName;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        NetworkInterfaceFacts& facts = byName[a->ifa_name];
        facts.name = a->ifa_name;
        facts.up = facts.up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
        facts.loopback = facts.loopback || (a->ifa_flags & IFF_LOOPBACK);
        // Entries without an address still add their flags above.
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            facts.hasAddress = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            // A link-local IPv6 address can exist without any network behind it, so it does not
            // count as an address.
            if (!IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr)) facts.hasAddress = true;
        }
    }
    // The names and flags have been copied by now, so the list can be released.
    freeifaddrs(list);
    std::vector<NetworkInterfaceFacts> out;
    for (auto& [name, facts] : byName) out.push_back(facts);
    return out;
}

// The opener's path: as given when it holds a slash, else the first match on PATH.
std::string FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t end = dirs.find(':');
        std::string dir(dirs.substr(0, end));
        // An empty PATH entry means the current directory.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        // This test must precede the next line: npos + 1 wraps to 0, nothing would be removed and
        // the loop would not end.
        if (end == std::string_view::npos) return "";
        dirs.remove_prefix(end + 1);
    }
}

}  // namespace

void DeviceInfo::FillRandomBytes(unsigned char* bytes, size_t count) {
    const ssize_t got = getrandom(bytes, count, 0);
    if (got != static_cast<ssize_t>(count)) {
        std::random_device rd;
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(rd());
    }
}

RuntimePlatform DeviceInfo::Platform() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#else
    return RuntimePlatform::Linux;
#endif
}

std::string DeviceInfo::OperatingSystemText(std::string_view sysname, std::string_view release,
                                            std::string_view osRelease) {
    std::string text(sysname);
    auto add = [](std::string& to, std::string_view word) {
        if (word.empty()) return;
        if (!to.empty()) to += ' ';
        to += word;
    };
    add(text, release);
    std::string distro = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (distro.empty()) {
        distro = OsReleaseValue(osRelease, "NAME");
        std::string version = OsReleaseValue(osRelease, "VERSION");
        if (!distro.empty()) add(distro, version);
    }
    add(text, distro);
    return text;
}

const std::string& DeviceInfo::OperatingSystem() {
    // Worked out on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::string text = [] {
        utsname u{};
        // This name stands if uname fails, with no release after it.
        std::string sysname = "Linux", release;
        if (uname(&u) == 0) {
            sysname = u.sysname;
            release = u.release;
        }
        std::string osRelease = ReadFile("/etc/os-release");
        // The second path is the standard fallback for systems without the file in /etc.
        if (osRelease.empty()) osRelease = ReadFile("/usr/lib/os-release");
        return OperatingSystemText(sysname, release, osRelease);
    }();
    return text;
}

const std::string& DeviceInfo::DeviceModel() {
    static const std::string model = [] {
        // The trimmed view is copied into name within the same expression, before the temporary
        // text it points into is destroyed.
        std::string name(Trim(ReadFile("/sys/class/dmi/id/product_name")));
        // Boards that were never given a name say so in these words.
        for (const char* placeholder : {"To be filled by O.E.M.", "System Product Name", "Default string"}) {
            if (name == placeholder) name.clear();
        }
        return name.empty() ? std::string("Linux PC") : name;
    }();
    return model;
}

std::string DeviceInfo::SystemLanguage() {
    // The usual POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable
    // set to empty text counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v) return LanguageNameForLocale(v);
    }
    return LanguageNameForLocale("");
}

NetworkReachability DeviceInfo::ReachabilityFrom(std::string_view ipv4Routes, std::string_view ipv6Routes,
                                                 const std::vector<NetworkInterfaceFacts>& interfaces) {
    NetworkReachability best = NetworkReachability::NotReachable;
    ForEachDefaultRouteInterface(ipv4Routes, ipv6Routes, [&](std::string_view name) {
        for (const NetworkInterfaceFacts& facts : interfaces) {
            if (facts.name != name || !facts.up || facts.loopback || !facts.hasAddress) continue;
            NetworkReachability kind = IsCellularInterface(name) ? NetworkReachability::ReachableViaCarrierDataNetwork
                                                                 : NetworkReachability::ReachableViaLocalAreaNetwork;
            if (static_cast<int>(kind) > static_cast<int>(best)) best = kind;
        }
    });
    return best;
}

NetworkReachability DeviceInfo::WithService(NetworkReachability system, std::string_view serviceUrl) {
    // A service on this machine can be reached without any network, so a loopback address lifts
    // "not reachable"; other answers pass through unchanged.
    if (system == NetworkReachability::NotReachable && IsLoopbackUrl(serviceUrl))
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    return system;
}

namespace {
// The machine's own answer, from the route tables and, when the default routes changed, the
// interfaces.
NetworkReachability PollSystemReachability() {
    NetworkWatch& n = State().network;
    // The machine's own tables (not a test's): the kernel's notices say when to read them again.
    // The socket is opened before the first reading, so no change falls between the two.
    const bool ownTables = n.ownTables;
    if (ownTables && !n.changesOpened) {
        n.changesOpened = true;
        n.changes = OpenChangeNotices();
    }
    if (ownTables && n.changes >= 0) {
        if (ChangesNoticed(n.changes)) n.known = false;  // an interface may have changed too
        else if (n.known) return n.answer;
    }
    std::string_view v4 = ReadInto(n.sources.ipv4Routes, n.ipv4Text);
    std::string_view v6 = ReadInto(n.sources.ipv6Routes, n.ipv6Text);
    // Only the default routes decide; the rest of the tables (and their use counters) change
    // without changing the answer.
    n.defaultRoutes.clear();
    ForEachDefaultRouteInterface(v4, v6, [&](std::string_view name) {
        n.defaultRoutes.append(name);
        n.defaultRoutes.push_back('\n');
    });
    if (n.known && n.defaultRoutes == n.lastDefaultRoutes) return n.answer;
    n.lastDefaultRoutes = n.defaultRoutes;
    n.known = true;
    if (n.defaultRoutes.empty()) n.answer = NetworkReachability::NotReachable;
    else
        n.answer =
            DeviceInfo::ReachabilityFrom(v4, v6, n.sources.interfaces ? n.sources.interfaces() : SystemInterfaces());
    return n.answer;
}
}  // namespace

NetworkReachability DeviceInfo::InternetReachability() {
    if (State().reachabilityOverride) return *State().reachabilityOverride;
    return WithService(PollSystemReachability(), GmSettings::Current().gmUrl);
}

void DeviceInfo::SetReachabilityOverride(std::optional<NetworkReachability> value) {
    State().reachabilityOverride = value;
}

void DeviceInfo::SetNetworkSources(NetworkSources sources) {
    NetworkWatch& n = State().network;
    const DeviceInfo::NetworkSources machine;
    n.ownTables =
        sources.ipv4Routes == machine.ipv4Routes && sources.ipv6Routes == machine.ipv6Routes && !sources.interfaces;
    n.sources = std::move(sources);
    n.known = false;
}

// An empty name brings back xdg-open.
void DeviceInfo::SetUrlOpener(const std::string& program) { State().urlOpener = program; }

bool DeviceInfo::LaunchUrl(const std::string& url) {
    const std::string program = State().urlOpener.empty() ? "xdg-open" : State().urlOpener;
    const std::string path = FindProgram(program);
    if (path.empty()) {
        Debug::LogError("OpenURL: cannot open the address: '" + program + "' was not found");
        return false;
    }
    // Everything the children need is made before fork: between fork and exec only
    // async-signal-safe calls are made.
    std::string arg0 = program, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t child = fork();
    if (child < 0) {
        Debug::LogError("OpenURL: cannot start the opener (fork failed)");
        return false;
    }
    if (child == 0) {
        // The grandchild runs the opener, detached, so the game neither waits for it nor
        // leaves a zombie behind.
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) dup2(devnull, STDIN_FILENO);
            execv(path.c_str(), argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Debug::LogError("OpenURL: cannot start the opener");
        return false;
    }
    return true;
}

ENGINE_PROCESS_STATE_RESET(DeviceInfo, ProcessState::kDefault) { DeviceInfo::SetReachabilityOverride(std::nullopt); }

}  // namespace engine
