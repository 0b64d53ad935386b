#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/analytics_setup.h"
#include "app/command_line.h"
#include "app/demo_scene.h"
#include "app/navigation_demo.h"
#include "app/gm_setup.h"
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "src/debug/debug_options.h"
#include "src/utils/log/tal_log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    crayon::ParseResult parsed = crayon::ParseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "crayon: %s\n%s", parsed.error.c_str(), crayon::UsageText().c_str());
        return 2;
    }
    const crayon::LaunchOptions& o = *parsed.options;
    if (o.help) {
        std::fputs(crayon::UsageText().c_str(), stdout);
        return 0;
    }
    if (!o.logFile.empty() && !engine::Debug::OpenLogFile(o.logFile)) {
        std::fprintf(stderr, "crayon: cannot open log file '%s'\n", o.logFile.c_str());
        return 2;
    }
    const std::string dataDir = o.dataDir.empty() ? engine::DefaultDataDir() : o.dataDir;
    std::string dataDirError;
    if (!engine::EnsureDataDir(dataDir, dataDirError)) {
        std::fprintf(stderr, "crayon: %s\n", dataDirError.c_str());
        return 2;
    }
    if (!engine::PlayerPrefs::Open(dataDir)) {
        std::fprintf(stderr, "crayon: cannot open the preference store in '%s': %s\n", dataDir.c_str(),
                     engine::PlayerPrefs::LastError().c_str());
        return 2;
    }
    engine::GmSettings gmSettings = engine::GmSettings::Load(o.gm, dataDir);
    if (const std::vector<std::string> refused = gmSettings.Refusals(); !refused.empty()) {
        // A client that cannot reach its service would retry for ever: better not to start.
        for (const std::string& line : refused) std::fprintf(stderr, "crayon: %s\n", line.c_str());
        engine::PlayerPrefs::Close();
        return 2;
    }
    engine::GmSettings::SetCurrent(std::move(gmSettings));
    engine::AnalyticsService::Open(dataDir);

    crayon::TalLog::IsDebugModeOn = o.verbose;

    engine::AppConfig config;
    config.mode = o.mode;
    config.fast = o.fast;
    config.seconds = o.seconds;
    config.width = o.width;
    config.height = o.height;
    config.screenshotPath = o.screenshotFile;
    config.screenshotAt = o.screenshotAt;
    engine::Application app(config);
    if (config.mode != engine::AppMode::Headless && !app.IsDrawing()) {
        // No display (or no GL): say so plainly rather than run a game nobody can see.
        std::fprintf(stderr, "crayon: cannot draw: %s\n", app.PlatformError().c_str());
        if (config.mode == engine::AppMode::Window)
            std::fprintf(stderr, "crayon: no display is available; try --offscreen (draw without a display) or --headless\n");
        engine::Debug::CloseLogFile();
        return 1;
    }
    crayon::BuildDemoScene(app.GetScene());
    crayon::AddNavigationDemo(app.GetScene());
    crayon::AddGmController(app.GetScene(), engine::GmSettings::Current());
    crayon::AddAnalyticsController(app.GetScene());
    crayon::DebugOptions::Register();
    int status = app.Run();
    std::puts(crayon::DemoSummary(app.GetScene(), app.FramesRun()).c_str());
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    engine::AnalyticsService::Close();
    engine::Debug::CloseLogFile();
    return status;
}
