/*
 * Plays scripted touches through a whole running app and checks which UI elements receive which
 * events. A test builds elements on the fixture's canvas, attaches recorders or button listeners,
 * queues timed gestures and steps frames; recorded events land in a shared log as kind:name, in
 * the order they were delivered. A second gesture in the same test needs the script restarted,
 * because its times start near zero again, and the log cleared, because entries pile up. Stepping
 * only part of the way lets a test look at, or change, the UI while a finger is still down.
 */
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/engine/input/input_fixture.h"

using namespace engine;
using Log = std::vector<std::string>;

// Both elements lie under the tapped point, and only the one on top may log anything, the enter
// and exit included.
TEST_F(InputFixture, PressGoesToTheTopmostElementInSortingOrder) {
    Image& under = MakeTarget("Under", canvas->GetTransform());
    Record(under);
    Canvas& overlay = UiBuilder::CreateCanvas(app->GetScene(), "Overlay", 10);
    Image& over = MakeTarget("Over", overlay.GetTransform());
    Record(over);

    script->Tap(0.05, kCentre);
    Play();
    EXPECT_EQ(log, (Log{"enter:Over", "down:Over", "up:Over", "click:Over", "exit:Over"}));

    log.clear();
    // Lowering the overlay below the first canvas swaps the winner without touching either
    // element.
    overlay.SetSortingOrder(-1);
    script->Restart();
    script->Tap(0.05, kCentre);
    Play();
    EXPECT_EQ(log, (Log{"enter:Under", "down:Under", "up:Under", "click:Under", "exit:Under"}));

    // Within a canvas the last sibling is on top.
    log.clear();
    Image& sibling = MakeTarget("Sibling", canvas->GetTransform());
    Record(sibling);
    script->Restart();
    script->Tap(0.05, kCentre);
    Play();
    // Entry 0 is the enter, so entry 1 tells who took the press.
    EXPECT_EQ(log[1], "down:Sibling");
    log.clear();
    sibling.GetTransform().SetAsFirstSibling();
    script->Restart();
    script->Tap(0.05, kCentre);
    Play();
    EXPECT_EQ(log[1], "down:Under");
}

TEST_F(InputFixture, EventsBubbleToTheNearestHandlerAbove) {
    Image& panel = MakeTarget("Panel", canvas->GetTransform(), {0, 0}, {600, 600});
    Record(panel);
    Text& label = MakeTarget("Label", panel.GetTransform()).GetGameObject().AddComponent<Text>();
    label.SetText("Tap");
    // Text and image share one object. With the image off, the text is the only graphic there to
    // hit, and since the label has no recorder the events have to climb to the panel.
    label.GetGameObject().GetComponent<Image>()->SetEnabled(false);
    script->Tap(0.05, kCentre);
    Play();
    // The text is hit; the panel above it takes the press and the click.
    EXPECT_EQ(log, (Log{"enter:Panel", "down:Panel", "up:Panel", "click:Panel", "exit:Panel"}));
}

TEST_F(InputFixture, ShortMovesClickAndLongMovesDrag) {
    Image& catcher = MakeTarget("Catcher", canvas->GetTransform(), {0, 0}, {1080, 1920});
    EventRecorder& rec = Record(catcher);

    // 8 pixels stays under the default threshold of 10.
    script->Drag(0.05, kCentre, kCentre + Vector2(8, 0), 0.1, 4);
    Play();
    EXPECT_EQ(log, (Log{"enter:Catcher", "down:Catcher", "up:Catcher", "click:Catcher", "exit:Catcher"}));

    log.clear();
    script->Restart();
    // The lift comes a frame after the last move: a move in the frame of the lift is not a drag step.
    script->Drag(0.05, kCentre, kCentre + Vector2(0, 100), 0.1, 5, 0, false).Release(0.2);
    Play();
    // The checks below index from both ends of the log, so a short log has to stop the test here.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[1], "down:Catcher");
    EXPECT_EQ(log[2], "begindrag:Catcher");  // at the first move: 20 pixels
    EXPECT_EQ(log[3], "drag:Catcher");
    // 100 pixels in 5 moves are 20 each. The first already passes the threshold of 10, so it
    // brings both the begin and a drag event, and all five moves count.
    EXPECT_EQ(std::count(log.begin(), log.end(), "drag:Catcher"), 5);
    EXPECT_EQ(log[log.size() - 4], "up:Catcher");
    EXPECT_EQ(log[log.size() - 3], "click:Catcher");  // the pressed object also took the drag
    EXPECT_EQ(log[log.size() - 2], "enddrag:Catcher");

    // Positions, deltas and the press position are pixels.
    ASSERT_EQ(rec.drags.size(), 5u);
    EXPECT_EQ(rec.drags[0].pressPosition, kCentre);
    // The first drag event carries the whole distance from the press, with nothing taken off for
    // the threshold.
    EXPECT_EQ(rec.drags[0].position, kCentre + Vector2(0, 20));
    EXPECT_EQ(rec.drags[0].delta, Vector2(0, 20));
    EXPECT_EQ(rec.drags[4].position, kCentre + Vector2(0, 100));
    EXPECT_TRUE(rec.drags[4].dragging);

    // A larger threshold keeps the same move a click.
    log.clear();
    // The threshold now exceeds the whole 100 pixel path, so no move along it can start a drag.
    EventSystem::Instance().SetPixelDragThreshold(150);
    script->Restart();
    script->Drag(0.05, kCentre, kCentre + Vector2(0, 100), 0.1, 5);
    Play();
    EXPECT_EQ(std::count(log.begin(), log.end(), "begindrag:Catcher"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "click:Catcher"), 1);
}

// The button has no use for drags, so the list above it takes the one that starts on the item. The
// pressed object and the dragged one then differ, and the press is called off; where one object
// takes both, as in the test before, the click still comes.
TEST_F(InputFixture, DragTakenByAParentEndsTheButtonPressWithoutAClick) {
    Image& list = MakeTarget("List", canvas->GetTransform(), {0, 0}, {800, 800});
    Record(list);
    Image& item = MakeTarget("Item", list.GetTransform());
    Button& button = item.GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button.AddClickListener([&] { ++clicks; });
    // 60 pixels in 3 moves are 20 each, past the default threshold of 10 at the first.
    script->Drag(0.05, kCentre, kCentre + Vector2(0, 60), 0.1, 3);
    Play();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.IsPointerDown());
    EXPECT_EQ(std::count(log.begin(), log.end(), "begindrag:List"), 1);

    // A plain tap afterwards still clicks, so the cancelled press leaves the button usable.
    script->Restart();
    script->Tap(0.05, kCentre);
    Play();
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputFixture, ElementsThatTakeNoInputLetThePressThrough) {
    // Each case names one way to take the front element out of the running. The lambdas capture
    // nothing, which lets them convert to a plain function pointer.
    struct Case {
        const char* name;
        void (*block)(Image& front, GameObject& holder);
    };
    const Case cases[] = {
        {"not a raycast target", [](Image& f, GameObject&) { f.SetRaycastTarget(false); }},
        {"inactive", [](Image& f, GameObject&) { f.GetGameObject().SetActive(false); }},
        {"parent inactive", [](Image&, GameObject& h) { h.SetActive(false); }},
        {"graphic disabled", [](Image& f, GameObject&) { f.SetEnabled(false); }},
        {"group blocks no raycasts",
         [](Image&, GameObject& h) { h.AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }},
        {"masked out",
         [](Image& f, GameObject& h) {
             // The holder is 300 wide and reaches 150 from its centre, so an element moved 400
             // sideways lies outside the mask while still being under the shifted tap.
             h.AddComponent<RectMask>();
             f.GetRectTransform()->SetAnchoredPosition({400, 0});  // outside the holder's rectangle
         }},
        {"canvas does not raycast",
         [](Image& f, GameObject&) {
             // Order 5 of its own would keep the front element on top, so only the switched-off
             // raycast can let the press through.
             f.GetGameObject().AddComponent<Canvas>().SetOverrideSorting(true);
             f.GetGameObject().GetComponent<Canvas>()->SetSortingOrder(5);
             f.GetGameObject().GetComponent<Canvas>()->SetRaycastEnabled(false);
         }},
        {"collapsed to scale 0", [](Image& f, GameObject&) { f.GetTransform().SetLocalScale(Vector3(0)); }},
    };
    Image& back = MakeTarget("Back", canvas->GetTransform(), {0, 0}, {1080, 1920});
    RecordClicks(back);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& holder =
            UiBuilder::CreateElement(app->GetScene(), "Holder", canvas->GetTransform(), {0, 0}, {300, 300});
        Image& front = MakeTarget("Front", holder.GetTransform());
        Vector2 point = kCentre;
        bool masked = std::string(c.name) == "masked out";
        // This case taps 400 to the right both times. Before the block the front element is still
        // at the centre, so the back takes that tap too; afterwards the front is under the finger
        // but clipped.
        if (masked) point += Vector2(400, 0);
        RecordClicks(front);
        // Before: the front element takes it.
        script->Restart();
        script->Tap(0.05, point);
        Play();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[1], masked ? "down:Back" : "down:Front");  // moved into place only by the case

        log.clear();
        c.block(front, holder);
        script->Restart();
        script->Tap(0.05, point);
        Play();
        EXPECT_EQ(log, (Log{"enter:Back", "down:Back", "up:Back", "click:Back", "exit:Back"}));
        log.clear();
        // The holder goes at once, with the front element and whatever the case added, so the next
        // case starts with the back element alone.
        app->GetScene().DestroyImmediate(holder);
    }
}

TEST_F(InputFixture, ButtonListenersInteractableAndPressFromCode) {
    Image& image = MakeTarget("Claim", canvas->GetTransform());
    Button& button = image.GetGameObject().AddComponent<Button>();
    int a = 0, b = 0;
    // Only this listener's token is kept; the second one stays attached for the rest of the test
    // and shows through b which presses got through.
    EventToken tokenA = button.AddClickListener([&] { ++a; });
    button.AddClickListener([&] { ++b; });

    script->Tap(0.05, kCentre);
    Play();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    EXPECT_TRUE(button.RemoveClickListener(tokenA));
    // A token works once: a second removal finds nothing and says so.
    EXPECT_FALSE(button.RemoveClickListener(tokenA));
    script->Restart();
    script->Tap(0.05, kCentre);
    Play();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    button.SetInteractable(false);
    // The tint is checked without stepping a frame, so the setter itself has to apply it.
    EXPECT_EQ(image.GetTint(), button.GetColors().disabled);
    script->Restart();
    script->Tap(0.05, kCentre);
    Play();
    // A press from code obeys the same switch as a finger: it returns false and calls no listener.
    EXPECT_FALSE(button.Press());
    EXPECT_EQ(b, 2);

    button.SetInteractable(true);
    auto& group = image.GetGameObject().AddComponent<CanvasGroup>();
    // The group turns the button off although its own flag is still on, and turning the group back
    // on restores both the state and the tint.
    group.SetInteractable(false);
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_EQ(image.GetTint(), button.GetColors().disabled);
    group.SetInteractable(true);
    EXPECT_EQ(image.GetTint(), button.GetColors().normal);
    EXPECT_TRUE(button.Press());
    // Count b goes from 2 to 3 without a frame being stepped: Press calls the listeners before it
    // returns.
    EXPECT_EQ(b, 3);
}

TEST_F(InputFixture, ButtonTintFollowsPressAndLeavingCancelsTheClick) {
    Image& image = MakeTarget("Button", canvas->GetTransform());
    Button& button = image.GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button.AddClickListener([&] { ++clicks; });

    // The 5 pixel move stays on the button, the 400 pixel one leaves it, and the lift at 0.6
    // happens outside. The two stops below fall between the press and the first move, and between
    // leaving and the lift.
    script->Press(0.05, kCentre)
        .MoveTo(0.2, kCentre + Vector2(0, 5))
        .MoveTo(0.4, kCentre + Vector2(0, 400))
        .Release(0.6);
    StepUntil(0.1);
    EXPECT_EQ(button.GetState(), Button::State::Pressed);
    EXPECT_EQ(image.GetTint(), button.GetColors().pressed);
    StepUntil(0.45);
    EXPECT_EQ(button.GetState(), Button::State::Normal);  // left it, still held
    Play();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(image.GetTint(), button.GetColors().normal);
}

TEST_F(InputFixture, PressAndReleaseInOneFrameStillLastAFrame) {
    Image& target = MakeTarget("Target", canvas->GetTransform());
    RecordClicks(target);
    // The finger is down from 0.05 to 0.051, far less than one frame of 0.02.
    script->Tap(0.05, kCentre, 0, 0.001);
    app->StepFrames(3);  // frame times 0.02, 0.04, 0.06: both arrive in the third
    // The press shows in the frame where both arrive, and the release is held back to the next
    // one, so code that polls touches once a frame can still see Began.
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(log, (Log{"enter:Target", "down:Target"}));
    app->Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(log.back(), "exit:Target");
    app->Step();
    // The ended touch stays listed for one frame and is gone in the one after.
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFixture, PointersAreIndependentAndMultiTouchCanBeSwitchedOff) {
    Image& left = MakeTarget("Left", canvas->GetTransform(), {-300, 0});
    Image& right = MakeTarget("Right", canvas->GetTransform(), {300, 0});
    RecordClicks(left);
    RecordClicks(right);
    // The last argument is the finger: finger 1 presses and lifts while finger 0 stays down, and
    // each gets its own click.
    script->Press(0.05, kCentre + Vector2(-300, 0), 0)
        .Press(0.1, kCentre + Vector2(300, 0), 1)
        .Release(0.2, 1)
        .Release(0.3, 0);
    StepUntil(0.15);
    EXPECT_EQ(Input::TouchCount(), 2);
    Play();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click:Left"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "click:Right"), 1);

    log.clear();
    // With multi-touch off the second finger is ignored from press to lift, so at 0.25, after it
    // has lifted, the first is still the one touch counted.
    Input::SetMultiTouchEnabled(false);
    script->Restart();
    script->Press(0.05, kCentre + Vector2(-300, 0), 0)
        .Press(0.1, kCentre + Vector2(300, 0), 1)
        .Release(0.2, 1)
        .Release(0.3, 0);
    StepUntil(0.25);
    EXPECT_EQ(Input::TouchCount(), 1);
    Play();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click:Left"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "down:Right"), 0);
}

TEST_F(InputFixture, HiddenWhilePressedGetsNoRelease) {
    Image& target = MakeTarget("Target", canvas->GetTransform());
    RecordClicks(target);
    script->Press(0.05, kCentre).Release(0.3);
    StepUntil(0.1);
    // The element is hidden while the finger is down, and the later lift must bring it no up,
    // click or exit.
    target.GetGameObject().SetActive(false);
    Play();
    EXPECT_EQ(log, (Log{"enter:Target", "down:Target"}));
}

// A finger held still is not raycast again while the UI stays as it is, yet what changes under
// it (an element shown over it, hidden, shown again, destroyed at once) is seen the next frame.
TEST_F(InputFixture, AHeldStillFingerSeesWhatChangesUnderIt) {
    Image& back = MakeTarget("Back", canvas->GetTransform(), {0, 0}, {1080, 1920});
    Record(back);
    // The finger does not move between 0.05 and 0.5, so each enter and exit in between comes from
    // a change in the UI alone.
    script->Press(0.05, kCentre).Release(0.5);
    StepUntil(0.1);
    // Created after the back element, this one lies on top of it. It hears an enter but no down,
    // since the press began before it existed.
    Image& front = MakeTarget("Front", canvas->GetTransform());
    Record(front);
    StepUntil(0.2);
    front.GetGameObject().SetActive(false);
    StepUntil(0.3);
    front.GetGameObject().SetActive(true);
    StepUntil(0.4);
    // The element under the finger is destroyed at once, not at the frame's end. The back one is
    // then under the finger again, and as it also took the press, it gets the up and the click.
    app->GetScene().DestroyImmediate(front.GetGameObject());
    Play();
    // A hidden element hears no exit; what is under it hears the enter.
    EXPECT_EQ(log, (Log{"enter:Back", "down:Back", "exit:Back", "enter:Front", "enter:Back", "exit:Back", "enter:Front",
                        "enter:Back", "up:Back", "click:Back", "exit:Back"}));
}
