#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <memory>
#include <random>
#include <utility>
#include "app/analytics_setup.h"
#include "app/command_line.h"
#include "app/gm_setup.h"
#include "app/level_checker.h"
#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/app/quit_signals.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/haptics.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "engine/render/particle_system.h"
#include "src/game/gameplay/behaviours/camera_proximity_fade.h"
#include "src/game/gameplay/behaviours/track_renderer.h"
#include "src/game/gameplay/bot/autoplay_bot.h"
#include "src/game/gameplay/bot/crayon_planner.h"
#include "src/game/gameplay/bot/input_replay.h"
#include "src/game/gameplay/bot/play_report.h"
#include "src/game/gameplay/bot/upgrade_choice.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/game/screens/game_debug_options.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/kit/debug/debug_options.h"
#include "src/kit/utils/log/tal_log.h"

int main(int argc, char** argv) {
    // First of all, so that a quit asked for at any moment from here on is a clean one.
    engine::QuitSignals::Install();
    std::vector<std::string> args(argv + 1, argv + argc);
    crayon::ParseResult parsed = crayon::ParseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n", crayon::OptionErrorLine(parsed.error).c_str());
        return 2;
    }
    const crayon::LaunchOptions& o = *parsed.options;
    if (o.help) {
        std::fputs(crayon::UsageText().c_str(), stdout);
        return 0;
    }
    if (o.checkOptions) {
        std::string line;
        if (crayon::CheckLaunchOptions(args, line)) return 0;
        std::fprintf(stderr, "%s\n", line.c_str());
        return 2;
    }
    // The terminal shows the game's own status lines, warnings and errors; the developers' lines
    // go to the log file (and, with --verbose, to the terminal too).
    if (!o.verbose) engine::Debug::SetQuietConsole(crayon::IsStatusLine);
    if (o.checkLevels) return crayon::RunLevelCheck();
    if (!o.screenshotFile.empty()) {
        std::string error;
        if (!crayon::CheckScreenshotTarget(o.screenshotFile, error)) {
            std::fprintf(stderr, "crayon: %s\n", error.c_str());
            return 2;
        }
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
    // A drawn run keeps its log in the data directory unless told otherwise.
    if (o.logFile.empty() && o.mode != engine::AppMode::Headless) {
        const std::string logPath = (std::filesystem::path(dataDir) / "crayon.log").string();
        if (!engine::Debug::OpenLogFile(logPath))
            std::fprintf(stderr, "crayon: cannot open the log file '%s'; the run goes on without it\n",
                         logPath.c_str());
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
    config.screenshotEvery = o.screenshotEvery;
    engine::Application app(config);
    app.AddHook(engine::FrameStage::PlatformEvents, [&app] {
        if (!engine::QuitSignals::Received() || app.QuitRequested()) return;
        engine::Debug::Log(std::string("[crayon] ") +
                           (engine::QuitSignals::Received() == SIGINT ? "SIGINT" : "SIGTERM") +
                           " received: quitting (a second one ends at once)");
        app.RequestQuit();
    });
    if (config.mode != engine::AppMode::Headless && !app.IsDrawing()) {
        // No display (or no GL): say so plainly rather than run a game nobody can see.
        std::fprintf(stderr, "crayon: cannot draw: %s\n", app.PlatformError().c_str());
        if (config.mode == engine::AppMode::Window)
            std::fprintf(stderr,
                         "crayon: no display is available; try --offscreen (draw without a display) or --headless\n");
        engine::Debug::CloseLogFile();
        return 1;
    }
    // A headless game draws nothing: its particles, only ever seen, are not moved, the gates'
    // fading and the ground's mesh, only ever seen too, are not worked out.
    if (config.mode == engine::AppMode::Headless) {
        engine::ParticleSystem::SetSimulated(false);
        crayon::CameraProximityFade::SetFading(false);
        crayon::TrackRenderer::SetBuildsGround(false);
    }
    if (o.level > 0) {
        // The saved player level is set before the loop begins, so the loop starts there.
        crayon::PlayerStats::Initialize(crayon::PlayerData::Instance().Stats);
        crayon::PlayerData::Instance().SetPlayerLevel(o.level);
        // Stored now: the game controller loads the stats again when it wakes.
        crayon::PlayerStats::SaveDirtyStats();
    }
    // The game's random seed: the replay's own, the one asked for, or a new one.
    crayon::InputReplayer replayer;
    uint32_t seed = o.hasSeed ? o.seed : std::random_device{}();
    if (!o.replayFile.empty()) {
        std::string error;
        if (!replayer.Load(o.replayFile, error)) {
            std::fprintf(stderr, "crayon: %s\n", error.c_str());
            engine::Debug::CloseLogFile();
            return 2;
        }
        seed = replayer.Seed();
    }
    engine::Random::InitState(seed);
    crayon::InputRecorder recorder;
    crayon::PlayReport report;
    for (auto [file, open] : {std::pair<const std::string*, int>{&o.recordFile, 0}, {&o.reportFile, 1}}) {
        if (file->empty()) continue;
        std::string error;
        bool ok = open == 0 ? recorder.Open(*file, seed, error) : report.Open(*file, error);
        if (!ok) {
            std::fprintf(stderr, "crayon: %s\n", error.c_str());
            engine::Debug::CloseLogFile();
            return 2;
        }
    }
    if (!o.replayFile.empty()) replayer.Start();
    std::unique_ptr<crayon::AutoplayBot> bot;
    if (o.autoplay) {
        bot = std::make_unique<crayon::AutoplayBot>();
        crayon::SteerWithPlanner(*bot);
        bot->AddButtonFinder(&crayon::GameOverPanel::FindClaimButton);
        bot->SetUpgradeFinder([&app](engine::Vector2& at) { return crayon::FindUpgradeToBuy(app.GetScene(), at); });
        if (o.noviceBot) bot->SetHandicap(crayon::AutoplayBot::Novice(seed));
    }
    if (!crayon::LoadMainScene(app.GetScene())) {
        std::fprintf(stderr, "crayon: the main scene did not load (see the log above)\n");
        engine::Debug::CloseLogFile();
        return 1;
    }
    crayon::AddGmController(app.GetScene(), engine::GmSettings::Current());
    crayon::AddAnalyticsController(app.GetScene());
    crayon::GameDebugOptions::Install();
    crayon::DebugOptions::Register();
    // A level counts once the player has left its game over panel; the quit comes at the end of
    // that frame, after the game has stored the finished level.
    int levelsPlayed = 0;
    engine::EventToken levelsToken;
    if (o.playLevels > 0)
        levelsToken = crayon::InGameController::GameEnded.Add([&app, &levelsPlayed, wanted = o.playLevels](bool) {
            if (++levelsPlayed < wanted || app.QuitRequested()) return;
            engine::Debug::Log("[crayon] " + std::to_string(levelsPlayed) + (levelsPlayed == 1 ? " level" : " levels") +
                               " played: quitting");
            app.RequestQuit();
        });
    // A level that does not load is passed over in a running game; the run still says so in
    // its exit status, so that a script never takes it for a sound one.
    int levelsFailed = 0;
    engine::EventToken failedToken = crayon::InGameController::LevelLoadFailed.Add(
        [&levelsFailed](const std::string&, const std::string&) { ++levelsFailed; });
    // Sound and touch: the device's audio pulls from the mixer on its own thread; without a
    // device (or with --mute) the game plays silently. A --fast run steps game time far faster
    // than real time, where sound means nothing: it opens no device either (nor its libraries).
    // Looking for a device can take a tenth of a second (longest where there is none), so it is
    // done at the start of the second frame: the first picture is not held back by it, and the
    // splash it waits behind plays no sound.
    engine::Mixer mixer;
    engine::AudioOutput audio;
    if (!o.mute && !o.fast) {
        app.AddHook(engine::FrameStage::PlatformEvents, [&app, &mixer, &audio, opened = false]() mutable {
            if (opened || app.FramesRun() == 0) return;
            opened = true;
            if (audio.Open(mixer)) crayon::GameFeedback::AttachMixer(&mixer);
            else
                engine::Debug::Log("[crayon] no sound device, playing silently (" +
                                   (audio.Error().empty() ? std::string("none found") : audio.Error()) + ")");
        });
    }
    engine::Haptics::Open();
    int status = app.Run();
    crayon::GameFeedback::AttachMixer(nullptr);
    audio.Close();
    engine::Haptics::Close();
    crayon::InGameController::GameEnded.Remove(levelsToken);
    crayon::InGameController::LevelLoadFailed.Remove(failedToken);
    if (levelsFailed > 0) {
        engine::Debug::LogError("[crayon] " + std::to_string(levelsFailed) +
                                (levelsFailed == 1 ? " level" : " levels") + " did not load in this run");
        status = std::max(status, crayon::InGameController::kCannotGoOnExitStatus);
    }
    bot.reset();
    recorder.Close();
    std::puts(crayon::GameSummary(app.FramesRun()).c_str());
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    engine::AnalyticsService::Close();
    engine::Debug::CloseLogFile();
    return status;
}
