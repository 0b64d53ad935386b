/*
 * Checks what the engine reports about the machine it runs on: network reachability, system and
 * language names, a lasting device id, an advertising id and the opening of web addresses. The
 * reachability tests go from pure functions fed with route table texts, through polls of files in
 * a temporary directory, to the kernel's own tables in a child process. DeviceInfo holds its
 * network sources, reachability override and URL opener as static state, so a test that replaces
 * one puts it back for the tests after it. The device id needs PlayerPrefs open, and the
 * advertising id needs an Application whose frames deliver the answer.
 */
#include "engine/platform/device_info.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_app.h"

namespace {

using engine::DeviceInfo;
using engine::NetworkInterfaceFacts;
using engine::NetworkReachability;
namespace fs = std::filesystem;

// Column line of /proc/net/route. Addresses in the rows below are hex numbers of a little-endian
// machine, so 0102A8C0 reads backwards by bytes as C0.A8.02.01, which is 192.168.2.1.
constexpr const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(DeviceReachability, FromRouteTablesAndInterfaces) {
    const std::string v4Default = std::string(kRouteHeader) +
                                  "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                  "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    const std::string v4LocalOnly =
        std::string(kRouteHeader) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // Flags 0002 keep the gateway bit but lack the up bit, so this default route must be ignored.
    const std::string v4DefaultDown =
        std::string(kRouteHeader) + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string v4Cellular =
        std::string(kRouteHeader) + "wwan0\t00000000\t0100000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n";
    // The cellular row comes first and has the higher metric, 700 against 600, so taking simply
    // the first default route would give the wrong answer here.
    const std::string v4Both = v4Cellular + "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
    // In /proc/net/ipv6_route a default route is the zero destination with prefix length 00. The
    // flags are the last number before the device name, and 00000003 again means up and gateway.
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n";
    // The kernel's own "unreachable" default route on the loopback device.
    const std::string v6Reject =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

    // After the name, the three flags are: up, loopback, has an address. Each variant of eth0
    // below differs from this one in a single flag, so a failing row points at the flag that was
    // misread.
    const NetworkInterfaceFacts ethUp{"eth0", true, false, true};
    const NetworkInterfaceFacts ethDown{"eth0", false, false, true};
    const NetworkInterfaceFacts ethNoAddress{"eth0", true, false, false};
    const NetworkInterfaceFacts lo{"lo", true, true, true};
    const NetworkInterfaceFacts wwan{"wwan0", true, false, true};
    const NetworkInterfaceFacts wlan{"wlan0", true, false, true};

    struct Case {
        const char* name;
        std::string v4, v6;
        std::vector<NetworkInterfaceFacts> interfaces;
        NetworkReachability expected;
    };
    // Most rows change one thing against the first one. The reject row has flags 00200200, with
    // the reject bit 0200 set and the up bit clear. In the IPv6 row it follows a real default
    // route, and must not cancel that route.
    const Case cases[] = {
        {"ethernet default route", v4Default, "", {lo, ethUp}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"no default route", v4LocalOnly, "", {lo, ethUp}, NetworkReachability::NotReachable},
        {"default route not up", v4DefaultDown, "", {lo, ethUp}, NetworkReachability::NotReachable},
        {"interface down", v4Default, "", {lo, ethDown}, NetworkReachability::NotReachable},
        {"interface without address", v4Default, "", {lo, ethNoAddress}, NetworkReachability::NotReachable},
        {"interface gone", v4Default, "", {lo}, NetworkReachability::NotReachable},
        {"only the loopback reject route", "", v6Reject, {lo}, NetworkReachability::NotReachable},
        {"ipv6 only",
         v4LocalOnly,
         v6Default + v6Reject,
         {lo, ethUp},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"cellular modem", v4Cellular, "", {lo, wwan}, NetworkReachability::ReachableViaCarrierDataNetwork},
        {"wifi wins over cellular", v4Both, "", {lo, wwan, wlan}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"empty tables", "", "", {}, NetworkReachability::NotReachable},
        {"garbage", "what\nis\tthis 00000000 zz\n", "00 11\n", {ethUp}, NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceInfo::ReachabilityFrom(c.v4, c.v6, c.interfaces), c.expected) << c.name;
    }
}

// The machine's own tables are read again only when the kernel says something changed: a
// default route that comes and goes in a network of the test's own is seen at the next poll.
TEST(DeviceReachability, TheMachinesOwnTablesAreFollowedAsTheyChange) {
    // The network namespace belongs to the calling process, so the change is made in a child and
    // the test runner keeps its own network. The child reports only through its exit status, and
    // leaves with _exit so that the runner's exit handlers and buffered output are not run a
    // second time.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A network namespace of its own (root, or a user namespace), with the ip tool.
        if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
        // Loopback starts down in a new namespace. Status 77 means that the machine lacks what the
        // test needs, which the parent turns into a skip.
        if (std::system("ip link set lo up >/dev/null 2>&1") != 0) _exit(77);
        // Empty sources select the machine's own tables, whatever an earlier test in this process
        // had set before the fork.
        DeviceInfo::SetNetworkSources({});
        engine::GmSettings settings = engine::GmSettings::Current();
        settings.gmUrl = "https://gm.example.com";  // not on this machine: only the routes decide
        engine::GmSettings::SetCurrent(settings);
        auto poll = [] { return DeviceInfo::InternetReachability(); };
        int failures = 0;
        // Each step has a bit of its own, so one exit status can name several failed steps: 6
        // would mean that both the second and the third gave a wrong answer.
        auto expect = [&](NetworkReachability wanted, int bit) {
            for (int i = 0; i < 3; ++i)  // the same answer however often it is asked
                if (poll() != wanted) failures |= bit;
        };
        expect(NetworkReachability::NotReachable, 1);
        if (std::system("ip link add v0 type veth peer name v1 && ip addr add 10.9.0.1/24 dev v0 && "
                        "ip link set v0 up && ip link set v1 up && ip route add default via 10.9.0.2") != 0)
            _exit(77);
        expect(NetworkReachability::ReachableViaLocalAreaNetwork, 2);
        // The kernel removes the routes of an interface that is taken down, so the default route
        // goes without a command of its own.
        if (std::system("ip link set v0 down") != 0) _exit(77);
        expect(NetworkReachability::NotReachable, 4);
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashed has no exit status to read; this makes it a failure instead of reading
    // bits from a signal number.
    ASSERT_TRUE(WIFEXITED(status));
    // This has to come before the bit checks: 77 is 64 + 8 + 4 + 1, so it would look like failures
    // of the first and third steps.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace or ip tool here";
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "no default route: not reachable";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a default route that came up was not seen";
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "its interface going down was not seen";
}

// A service on this machine is reached without a route: the local stand-in works offline.
TEST(DeviceReachability, AServiceOnThisMachineIsReachableWithoutARoute) {
    const std::string noDefaultRoute =
        std::string(kRouteHeader) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // eth0 is up and has an address here, so only the absent default route can make the answer
    // NotReachable.
    const NetworkReachability offline =
        DeviceInfo::ReachabilityFrom(noDefaultRoute, "", {{"lo", true, true, true}, {"eth0", true, false, true}});
    ASSERT_EQ(offline, NetworkReachability::NotReachable);
    struct Case {
        const char* url;
        NetworkReachability expected;
    };
    const Case cases[] = {
        {"https://127.0.0.1:8443", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"https://127.8.9.10/gm", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"https://localhost:8443", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"https://LocalHost", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"https://[::1]:8443/x", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"https://gm.example.com", NetworkReachability::NotReachable},
        {"https://128.0.0.1", NetworkReachability::NotReachable},
        {"https://127.0.0.1.example.com", NetworkReachability::NotReachable},
        {"https://localhost.example.com", NetworkReachability::NotReachable},
        {"https://user@10.0.0.1", NetworkReachability::NotReachable},
        {"", NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceInfo::WithService(offline, c.url), c.expected) << c.url;
    // With a route the system's answer stands, whatever the service.
    EXPECT_EQ(DeviceInfo::WithService(NetworkReachability::ReachableViaCarrierDataNetwork, "https://127.0.0.1"),
              NetworkReachability::ReachableViaCarrierDataNetwork);
}

// The override lasts for the whole process until it is cleared with nullopt. Two different values
// are tried because one alone could happen to equal the machine's real answer.
TEST(DeviceReachability, OverrideReplacesTheSystemAnswer) {
    DeviceInfo::SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    DeviceInfo::SetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::NotReachable);
    DeviceInfo::SetReachabilityOverride(std::nullopt);
    DeviceInfo::InternetReachability();  // the real machine: any answer, no crash
}

// The poll as the connectivity watch runs it, on route files and interfaces of the test's own.
class ReachabilityPollTest : public ::testing::Test {
protected:
    // Points DeviceInfo at files that do not exist yet. Most tests here never write ipv6_route, so
    // a table that cannot be opened has to count as one without routes.
    void SetUp() override {
        DeviceInfo::NetworkSources sources;
        sources.ipv4Routes = (_dir.Path() / "route").string();
        sources.ipv6Routes = (_dir.Path() / "ipv6_route").string();
        // The list is copied out at each call, so a test can change interfaces between polls. The
        // counter shows how often the poll really asked for it.
        sources.interfaces = [this] {
            ++listings;
            return interfaces;
        };
        DeviceInfo::SetNetworkSources(sources);
        // A service out on the network: the answer is the machine's alone.
        engine::GmSettings service;
        // A loopback address here would turn NotReachable into a local network answer and hide
        // what the route files say.
        service.gmUrl = "https://gm.example";
        engine::GmSettings::SetCurrent(service);
    }
    // The interface source holds a pointer to this fixture, so it must be replaced before the
    // fixture is destroyed, or a later poll would call into freed memory.
    void TearDown() override {
        DeviceInfo::SetNetworkSources({});
        engine::GmSettings::SetCurrent(engine::GmSettings());
    }

    // Replaces the whole table. The temporary stream is closed at the end of the statement, so the
    // text is on file before the next poll. An empty argument leaves the column line alone.
    void WriteRoutes(const std::string& ipv4) const {
        std::ofstream(_dir.Path() / "route", std::ios::trunc) << kRouteHeader << ipv4;
    }

    testing_support::TempDir _dir;
    // Matches route rows that name eth0. A test that routes over another device must add that
    // device here first, as a default route on an unlisted interface does not count.
    std::vector<NetworkInterfaceFacts> interfaces{{"lo", true, true, true}, {"eth0", true, false, true}};
    // Number of times the interface source was called since the test began.
    int listings = 0;
};

TEST_F(ReachabilityPollTest, InterfacesAreListedOnlyWhenTheDefaultRoutesChange) {
    const std::string ethDefault = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    WriteRoutes(ethDefault);
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // Two polls, one listing: the second poll reused what the first had found.
    EXPECT_EQ(listings, 1);

    // Other routes and the counters of the default one change all the time; the answer does not.
    WriteRoutes(
        "eth0\t00000000\t0102A8C0\t0003\t7\t42\t100\t00000000\t0\t0\t0\n"
        "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    // The default row differs only in its RefCnt and Use columns, now 7 and 42, and a subnet row
    // was added. Comparing the raw file text would see a change and list again.
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(listings, 1);

    // Off Wi-Fi onto the modem: a new default route, so the interfaces are looked at again.
    interfaces.push_back({"wwan0", true, false, true});
    WriteRoutes("wwan0\t00000000\t0100000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n");
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // Exactly one more listing for the new route, even though the interface list itself had
    // changed before the table did.
    EXPECT_EQ(listings, 2);

    // No default route needs no interface to say there is no route.
    WriteRoutes("");
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::NotReachable);
    // Still two: with no default route left the poll answers without asking for the interfaces.
    EXPECT_EQ(listings, 2);
    // A table that disappears altogether must give the same answer as one without a default route.
    std::filesystem::remove(_dir.Path() / "route");
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::NotReachable);
}

TEST_F(ReachabilityPollTest, TablesLargerThanTheReadBufferAreReadToTheEnd) {
    std::string many;
    // A row is 51 bytes, so these 400 make about 20 kB. The default route comes after them, and a
    // poll that stopped at its first buffer would report NotReachable.
    for (int i = 0; i < 400; ++i) many += "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    WriteRoutes(many + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(ReachabilityPollTest, PollOfAnUnchangedNetworkAllocatesNothing) {
    WriteRoutes("eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    std::ofstream(_dir.Path() / "ipv6_route")
        << "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
           "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n";
    // The first poll may allocate, as it has to list the interfaces and remember the routes. The
    // watch starts only after it.
    DeviceInfo::InternetReachability();
    testing_support::AllocationWatch watch;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(DeviceInfo::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // The count covers the expectations in the loop as well, so nothing that allocates on success
    // may be added there.
    EXPECT_EQ(watch.Count(), 0);
}

// Uses the real tables, whose content is unknown, so the answers are not compared. Two polls come
// before the watch to let remembered state settle.
TEST(DeviceReachability, PollOfTheKernelTablesAllocatesNothingOnceWarm) {
    DeviceInfo::InternetReachability();
    DeviceInfo::InternetReachability();
    testing_support::AllocationWatch watch;
    for (int i = 0; i < 20; ++i) DeviceInfo::InternetReachability();
    // A default route that changes meanwhile lists the interfaces once, and that allocates.
    EXPECT_EQ(watch.Count(), 0) << "the machine's default routes changed during the test, or the poll allocates";
}

TEST(DeviceTexts, OperatingSystemText) {
    const char* debian =
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n";
    // PRETTY_NAME wins over NAME and VERSION_ID when it is there, and its quotes are dropped.
    EXPECT_EQ(DeviceInfo::OperatingSystemText("Linux", "6.1.0-18-amd64", debian),
              "Linux 6.1.0-18-amd64 Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the text is put together from NAME and VERSION. Values may be bare or in
    // single quotes.
    EXPECT_EQ(DeviceInfo::OperatingSystemText("Linux", "6.1.0", "NAME=Arch\nVERSION='rolling'\n"),
              "Linux 6.1.0 Arch rolling");
    EXPECT_EQ(DeviceInfo::OperatingSystemText("Linux", "6.1.0", "PRETTY_NAME=\"Say \\\"hi\\\"\"\n"),
              "Linux 6.1.0 Say \"hi\"");
    // An empty release text must not leave a trailing blank after the kernel version.
    EXPECT_EQ(DeviceInfo::OperatingSystemText("Linux", "6.1.0", ""), "Linux 6.1.0");
    // Searching with rfind from position 0 can match only at the start, so this is a prefix check.
    // The rest depends on the machine.
    EXPECT_EQ(DeviceInfo::OperatingSystem().rfind("Linux", 0), 0u) << DeviceInfo::OperatingSystem();
    EXPECT_FALSE(DeviceInfo::DeviceModel().empty());
}

TEST(DeviceTexts, LanguageFromLocale) {
    // The language comes from the part before the region, encoding and modifier, so
    // de_DE.UTF-8@euro is read as de. Chinese is the exception, where the region decides between
    // the two scripts. C, POSIX and an empty locale count as English, while a well-formed but
    // unlisted language gives Unknown.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},
        {"en_GB", "English"},
        {"C.UTF-8", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"de_DE.UTF-8@euro", "German"},
        {"fr", "French"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"ja_JP.eucJP", "Japanese"},
        {"nb_NO", "Norwegian"},
        {"tlh_KX", "Unknown"},
    };
    for (auto& [locale, name] : cases) EXPECT_EQ(DeviceInfo::LanguageNameForLocale(locale), name) << locale;
}

TEST(DeviceTexts, BuildFacts) {
    // Compared with the build's own macros, so a new version or package id needs no change here.
    EXPECT_EQ(DeviceInfo::ApplicationVersion(), CRAYON_APP_VERSION);
    EXPECT_EQ(DeviceInfo::PackageIdentifier(), CRAYON_PACKAGE_ID);
    EXPECT_EQ(DeviceInfo::Platform(), engine::RuntimePlatform::Linux);
}

TEST(DeviceUniqueId, MadeOnceAndKeptInTheStore) {
    testing_support::TempDir dir;
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir.Str()));
    std::string id = DeviceInfo::DeviceUniqueId();
    // The form of a random UUID, version 4: the third group begins with 4, and the fourth with 8,
    // 9, a or b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(DeviceInfo::DeviceUniqueId(), id);
    // Closing and opening the store again shows that the id was written to the directory and not
    // merely remembered in the process.
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir.Str()));
    EXPECT_EQ(DeviceInfo::DeviceUniqueId(), id);
    EXPECT_EQ(engine::PlayerPrefs::GetString(DeviceInfo::kDeviceUniqueIdKey), id);
    // A cleared store makes a new device.
    engine::PlayerPrefs::DeleteAll();
    // The id is made anew although the process has already handed out the old one, so it must not
    // be cached apart from the store.
    std::string fresh = DeviceInfo::DeviceUniqueId();
    EXPECT_NE(fresh, id);
    engine::PlayerPrefs::Close();
}

TEST(DeviceAdvertisingId, AnsweredOnTheNextFrameWithAnEmptyId) {
    engine::Application app(testing_support::HeadlessTestConfig());
    int answers = 0;
    // The starting values are the opposite of what is expected, so a callback that passed nothing
    // useful would be noticed.
    std::string id = "unset", error;
    bool tracking = true;
    DeviceInfo::RequestAdvertisingIdentifierAsync([&](const std::string& i, bool t, const std::string& e) {
        ++answers;
        id = i;
        tracking = t;
        error = e;
    });
    // The callback must not run inside the request itself; it waits for the first Step.
    EXPECT_EQ(answers, 0);
    app.Step();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(id, "");
    EXPECT_FALSE(tracking);
    EXPECT_FALSE(error.empty());
    // Further frames must not deliver the same answer again.
    app.StepFrames(3);
    EXPECT_EQ(answers, 1);
}

TEST(DeviceOpenUrl, OnlyWebAndStoreAddressesAreOpenable) {
    // The scheme is matched without regard to case and must stand at the very start, which rules
    // out an address that begins with a dash and could be read as an option. An address also needs
    // something after the scheme, and no blanks or line breaks.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/x?y=1", true},
        {"HTTP://example.com", true},
        {"market://details?id=com.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"-https://x", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"", false},
        {"example.com", false},
    };
    for (auto& [url, ok] : cases) EXPECT_EQ(DeviceInfo::IsOpenableUrl(url), ok) << url;
    // Capture starts before the call, so the logged error is the one from this refused address.
    engine::LogCapture log;
    EXPECT_FALSE(DeviceInfo::OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "OpenURL"));
}

// The opener gets the address as its one argument, untouched by any shell.
TEST(DeviceOpenUrl, AddressReachesTheOpenerAsOneArgument) {
    testing_support::TempDir dir;
    fs::path script = dir.Path() / "opener.sh";
    fs::path out = dir.Path() / "args.txt";
    {
        // The inner block closes the stream before the script is used. Otherwise the text could
        // still sit in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream s(script);
        // Writes the number of arguments and then the first one, without a line break at its end.
        // The rename puts args.txt in place in one step, so the waiting test never sees a
        // half-written file.
        s << "#!/bin/sh\n{ echo \"$#\"; printf '%s' \"$1\"; } > '" << out.string() << ".tmp'\nmv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    DeviceInfo::SetUrlOpener(script.string());
    // Full of characters that mean something to a shell, yet without blanks, since OpenURL would
    // refuse those before any opener was started.
    const std::string url =
        "https://example.com/?q=$(touch%20" + (dir.Path() / "pwned").string() + ")&a=`id`;b='c'|d\"e\"";
    EXPECT_TRUE(DeviceInfo::OpenURL(url));
    DeviceInfo::SetUrlOpener("");
    // The opener runs detached; give it a moment.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // One argument, then the address byte for byte. If the opener never ran, the file cannot be
    // read and the text is empty.
    EXPECT_EQ(text.str(), "1\n" + url);
    EXPECT_FALSE(fs::exists(dir.Path() / "pwned"));

    // An opener that cannot be started must be reported by the return value, even though a working
    // one runs detached.
    DeviceInfo::SetUrlOpener((dir.Path() / "missing-opener").string());
    EXPECT_FALSE(DeviceInfo::OpenURL("https://example.com"));
    DeviceInfo::SetUrlOpener("");
}

}  // namespace
