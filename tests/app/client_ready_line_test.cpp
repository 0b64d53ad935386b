/*
 * Starts a headless application with reachability forced to offline, steps it until the client has
 * reported its state, then reads the log file back and searches it for the ready line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/gm_setup.h"
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// The line that says the client is ready reaches the log file as well as standard output, so a
// log shows when the game could start.
TEST(ClientReadyLine, GoesToTheLogFile) {
    testing_support::TempDir dir;
    const std::string logPath = (dir.Path() / "log.txt").string();
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir.Str()));
    ASSERT_TRUE(engine::Debug::OpenLogFile(logPath));
    // Set before the controller is added, so the line says offline whatever network the test
    // machine has.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    {
        engine::Application app(testing_support::HeadlessTestConfig());
        engine::GmSettings settings;
        settings.gmUrl = "https://192.0.2.1:9";
        settings.gameId = 4242;
        AddGmController(app.GetScene(), settings);
        app.StepSeconds(1);
        // The HTTP client is shared and not owned by this application, so its requests are
        // cancelled before the scope destroys the application.
        engine::HttpClient::Shared().CancelAll();
    }
    // Closed before the file is opened for reading, so the search sees all that was logged.
    engine::Debug::CloseLogFile();
    engine::ResetProcessState();

    std::ifstream in(logPath);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find(" [crayon] client ready: offline"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace crayon
