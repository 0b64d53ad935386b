/*
 * Drives input and UI tests without a window: InputFixture builds a fresh application for a test,
 * which queues timed input on the script, steps frames and compares the log. MakeTarget creates
 * the objects to hit, and Record or RecordClicks puts a recorder on them. Recorders made this way
 * append to the fixture's one log, so a test can check the order of events across objects as well
 * as their number.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_app.h"

// Writes the press events it receives into a shared log as "<event>:<object>".
class ClickRecorder : public engine::Behaviour,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler {
public:
    // The log is borrowed and must outlive this component, since Write dereferences it without a
    // check.
    explicit ClickRecorder(std::vector<std::string>* log) : _log(log) {}

    void OnPointerEnter(const engine::PointerEventData&) override { Write("enter"); }
    void OnPointerExit(const engine::PointerEventData&) override { Write("exit"); }
    void OnPointerDown(const engine::PointerEventData& e) override {
        Write("down");
        last = e;
    }
    void OnPointerUp(const engine::PointerEventData& e) override {
        Write("up");
        last = e;
    }
    void OnPointerClick(const engine::PointerEventData& e) override {
        Write("click");
        last = e;
    }

    // Copy of the latest press, release or click event, and of drag events in EventRecorder; enter
    // and exit are logged but leave it alone.
    engine::PointerEventData last;

protected:
    // On an object named Button, Write("down") appends "down:Button".
    void Write(const char* what) { _log->push_back(std::string(what) + ":" + GetGameObject().GetName()); }

private:
    std::vector<std::string>* _log;
};

// A click recorder that also takes drags.
class EventRecorder : public ClickRecorder,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    using ClickRecorder::ClickRecorder;
    void OnBeginDrag(const engine::PointerEventData& e) override {
        Write("begindrag");
        last = e;
    }
    void OnDrag(const engine::PointerEventData& e) override {
        Write("drag");
        last = e;
        drags.push_back(e);
    }
    void OnEndDrag(const engine::PointerEventData& e) override {
        Write("enddrag");
        last = e;
    }

    // One entry per OnDrag in order of arrival, while last keeps only the newest event of the
    // kinds that set it.
    std::vector<engine::PointerEventData> drags;
};

// A headless application with a 1080 x 1920 screen, a canvas, and a scripted input timeline.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Process-wide state is reset first, so that what an earlier test left there does not
        // reach the new application.
        engine::ResetProcessState();
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::UiSystem::Instance().SetScreen(1080, 1920);
        script = std::make_unique<engine::ScriptedInput>();
        canvas = &engine::UiBuilder::CreateCanvas(app->GetScene(), "Canvas", 0);
    }
    void TearDown() override {
        // Goes in reverse order of creation. Resetting app here matters: log is declared after it,
        // so the members' own destruction would free log first, while recorders in the scene still
        // point to it.
        script.reset();
        app.reset();
        engine::ResetProcessState();
    }

    engine::Image& MakeTarget(const char* name, engine::Transform& parent, engine::Vector2 pos = engine::Vector2(0),
                              engine::Vector2 size = engine::Vector2(200)) {
        auto& go = engine::UiBuilder::CreateElement(app->GetScene(), name, parent, pos, size);
        return go.AddComponent<engine::Image>();
    }
    // The component passed in only serves to find its object; the recorder is added beside it.
    EventRecorder& Record(engine::Component& on) { return on.GetGameObject().AddComponent<EventRecorder>(&log); }
    ClickRecorder& RecordClicks(engine::Component& on) { return on.GetGameObject().AddComponent<ClickRecorder>(&log); }
    // Steps until `t` seconds after the timeline's start.
    void StepUntil(double t) {
        while (engine::Time::GetClock().Now() < script->StartTime() + t) app->Step();
    }
    // Steps until the timeline has played, plus a few frames.
    void Play(int extraFrames = 3) {
        while (!script->Finished()) app->Step();
        app->StepFrames(extraFrames);
    }

    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::ScriptedInput> script;
    engine::Canvas* canvas = nullptr;
    std::vector<std::string> log;
};

// Half of the 1080 x 1920 set in SetUp; the two must change together.
inline const engine::Vector2 kCentre{540, 960};
