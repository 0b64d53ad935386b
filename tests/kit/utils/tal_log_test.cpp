// The kit's logger: line format, channels, thresholds and the process-wide switch.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {
namespace {

using engine::LogType;

// Each test runs with the process-wide switch on and reads back what the logger wrote through a
// LogCapture that lives as long as the fixture. The loops clear the capture before each case, so
// counts and indices belong to that case alone. TearDown switches the flag off again because it is
// static and would otherwise carry over into later tests.
class TalLogTest : public ::testing::Test {
protected:
    void SetUp() override { TalLog::IsDebugModeOn = true; }
    void TearDown() override { TalLog::IsDebugModeOn = false; }
    engine::LogCapture log;
};

TEST_F(TalLogTest, LineIsComponentPrefixColonText) {
    struct Case {
        const char* component;
        const char* prefix;
        const char* line;
    };
    // The space after the component belongs to the component, so without a prefix it ends up
    // before the colon, as in "[CoroutineController] : x".
    const Case cases[] = {
        {"CoroutineController", "", "[CoroutineController] : x"},
        {"TalGm", "SendProgress", "[TalGm] [SendProgress]: x"},
        {"", "P", "[P]: x"},
        {"", "", ": x"},
    };
    for (const Case& c : cases) {
        TalLog logger(c.component, DebugLevels::Debug);
        EXPECT_EQ(logger.Format("x", c.prefix), c.line);
        log.Clear();
        logger.Info("x", c.prefix);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.line);
    }
    TalLog noPrefix("N", DebugLevels::None);
    log.Clear();
    noPrefix.Info("t");
    EXPECT_EQ(log.Lines().at(0).text, "[N] : t");
}

TEST_F(TalLogTest, ComponentNameReadsDecorated) {
    TalLog logger("Name", DebugLevels::Info);
    EXPECT_EQ(logger.ComponentName(), "[Name] ");
    // An empty name loses its brackets and its space too, so nothing stands in front of the prefix
    // or colon.
    logger.SetComponentName("");
    EXPECT_EQ(logger.ComponentName(), "");
}

TEST_F(TalLogTest, LevelsGoToTheirChannelsAndDebugIsMarked) {
    TalLog logger("C", DebugLevels::Debug);
    logger.Debug("d");
    logger.Info("i");
    logger.Warning("w", "Op");
    logger.Error("e");
    ASSERT_EQ(log.Lines().size(), 4u);
    // Debug shares the Warning channel, so the [DEBUG] mark is what tells it from a real warning.
    EXPECT_EQ(log.Lines()[0].type, LogType::Warning);
    EXPECT_EQ(log.Lines()[0].text, "[DEBUG] [C] : d");
    EXPECT_EQ(log.Lines()[1].type, LogType::Info);
    EXPECT_EQ(log.Lines()[2].type, LogType::Warning);
    EXPECT_EQ(log.Lines()[2].text, "[C] [Op]: w");
    EXPECT_EQ(log.Lines()[3].type, LogType::Error);
}

TEST_F(TalLogTest, ThresholdDropsLowerLevels) {
    struct Case {
        DebugLevels threshold;
        size_t written;  // of Debug, Info, Warning, Error
    };
    // None filters nothing, Info drops just Debug and leaves 3, and Special mutes even errors.
    const Case cases[] = {{DebugLevels::None, 4},    {DebugLevels::Debug, 4},     {DebugLevels::Info, 3},
                          {DebugLevels::Warning, 2}, {DebugLevels::Exception, 1}, {DebugLevels::Error, 1},
                          {DebugLevels::Special, 0}};
    for (const Case& c : cases) {
        log.Clear();
        TalLog logger("C", c.threshold);
        logger.Debug("d");
        logger.Info("i");
        logger.Warning("w");
        logger.Error("e");
        EXPECT_EQ(log.Lines().size(), c.written) << static_cast<int>(c.threshold);
    }
    TalLog logger("C", DebugLevels::Warning);
    logger.DebugLevel = DebugLevels::Debug;  // the threshold is writable
    log.Clear();
    logger.Debug("d");
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(TalLogTest, SwitchOffSilencesEveryLevel) {
    TalLog::IsDebugModeOn = false;
    // With this threshold no level is filtered, so the empty capture must come from the switch.
    TalLog logger("C", DebugLevels::None);
    logger.Debug("d");
    logger.Info("i");
    logger.Warning("w");
    logger.Error("e");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(logger.Enabled(DebugLevels::Error));
}

}  // namespace
}  // namespace crayon
