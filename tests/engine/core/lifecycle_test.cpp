// Order of the engine's calls to behaviours: creation, activation, Start, Update, destruction
// and quit, as the game's components rely on them.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/test_app.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::ObjectRef;
using engine::Time;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One journal is shared by a test's probes, so its lines keep the order of calls across objects as
// well as within one.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    // Hands over the lines and leaves the journal empty, so each expectation sees just the calls
    // made since the previous Take.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Writes every engine call into the journal as "<name>.<call>".
class Probe : public Behaviour {
public:
    // The journal is held by reference and must outlive the probe, up to its last OnDestroy.
    Probe(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (!onUpdate) return;
        // The copy keeps the closure and its captures alive while it runs; called in place,
        // self.onUpdate = nullptr would destroy them halfway through.
        auto call = onUpdate;  // the handler may clear itself
        call(*this);
    }
    // LateUpdate is noted on request, so that the exact call lists of the other tests need not
    // mention it.
    void LateUpdate() override {
        if (noteLateUpdate) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::function<void(Probe&)> onUpdate;
    bool noteLateUpdate = false;

private:
    void Note(const char* call) { _journal.Add(_name + "." + call); }
    Journal& _journal;
    std::string _name;
};

class LifecycleTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the application, whose shutdown still writes to it
    engine::Application app{testing_support::HeadlessTestConfig()};
    // Initialised from app, so it has to be declared after it.
    engine::Scene& scene = app.GetScene();
};

TEST_F(LifecycleTest, AddComponentOnActiveObjectRunsAwakeAndOnEnableAtOnceAndStartBeforeFirstUpdate) {
    GameObject& go = scene.CreateGameObject("a");
    go.AddComponent<Probe>(journal, "a");
    // A waking behaviour is told the current pause state between Awake and OnEnable, hence
    // Pause(false) although nothing was paused.
    EXPECT_THAT(journal.Take(), ElementsAre("a.Awake", "a.Pause(false)", "a.OnEnable"));
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("a.Start", "a.Update"));
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("a.Update"));
}

TEST_F(LifecycleTest, ComponentAddedToAnActiveObjectWhileSuspendedWakesAtResume) {
    GameObject& go = scene.CreateGameObject("a");
    scene.SuspendActivation();
    go.AddComponent<Probe>(journal, "a");
    // The object is active, yet while activation is suspended AddComponent sends nothing.
    EXPECT_THAT(journal.Take(), IsEmpty());
    scene.ResumeActivation(&go);
    // The calls come from ResumeActivation itself, in the usual order and before any frame is
    // stepped.
    EXPECT_THAT(journal.Take(), ElementsAre("a.Awake", "a.Pause(false)", "a.OnEnable"));
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("a.Start", "a.Update"));
}

TEST_F(LifecycleTest, ObjectAuthoredInactiveIsAwokenAtItsFirstActivationOnly) {
    GameObject& parent = scene.CreateGameObject("parent");
    // The parent is switched off before the child exists, so the child is never active in the
    // hierarchy, although its own flag is not touched.
    parent.SetActive(false);
    GameObject& child = scene.CreateGameObject("child", &parent.GetTransform());
    child.AddComponent<Probe>(journal, "c");
    app.StepFrames(2);
    EXPECT_THAT(journal.Take(), IsEmpty());

    parent.SetActive(true);
    EXPECT_THAT(journal.Take(), ElementsAre("c.Awake", "c.Pause(false)", "c.OnEnable"));
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("c.Start", "c.Update"));

    parent.SetActive(false);
    EXPECT_THAT(journal.Take(), ElementsAre("c.OnDisable"));
    parent.SetActive(true);
    // OnEnable has already come from SetActive(true); this step adds the Update.
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("c.OnEnable", "c.Update"));  // no second Awake or Start
}

TEST_F(LifecycleTest, StartWaitsWhileTheBehaviourIsDisabledAndRunsOnce) {
    GameObject& go = scene.CreateGameObject("a");
    Probe& probe = go.AddComponent<Probe>(journal, "a");
    probe.SetEnabled(false);
    // Drops the calls made by AddComponent and by the disabling, so that the next check covers the
    // stepped frames alone.
    journal.Take();
    app.StepFrames(3);
    EXPECT_THAT(journal.Take(), ElementsAre());  // only OnDisable came at SetEnabled(false)

    probe.SetEnabled(true);
    app.Step();
    // Switching off and on between two frames sends OnDisable and OnEnable at once. The step after
    // it brings an Update but no second Start.
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    app.Step();
    EXPECT_THAT(journal.Take(),
                ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.OnDisable", "a.OnEnable", "a.Update"));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsThatFrameAndUpdatesFromTheNext) {
    GameObject& spawner = scene.CreateGameObject("spawner");
    Probe& probe = spawner.AddComponent<Probe>(journal, "s");
    app.Step();
    journal.Take();

    std::vector<int> frames;
    // The handler clears itself first, so one object is born and not one per frame.
    probe.onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        GameObject& born = scene.CreateGameObject("born");
        Probe& p = born.AddComponent<Probe>(journal, "b");
        // Set before the newborn's first frame ends, so that a LateUpdate in that frame would show
        // up. The list below has none: LateUpdate waits for the next frame just as Update does.
        p.noteLateUpdate = true;
        frames.push_back(Time::FrameCount());
    };
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("s.Update", "b.Awake", "b.Pause(false)", "b.OnEnable", "b.Start"));
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("s.Update", "b.Update", "b.LateUpdate"));
    // The setup step was frame 1, so the handler runs in frame 2.
    EXPECT_THAT(frames, ElementsAre(2));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringUpdateIsSkippedAndFreedAtFrameEnd) {
    GameObject& a = scene.CreateGameObject("a");
    GameObject& b = scene.CreateGameObject("b");
    GameObject& c = scene.CreateGameObject("c");
    Probe& pa = a.AddComponent<Probe>(journal, "a");
    b.AddComponent<Probe>(journal, "b");
    c.AddComponent<Probe>(journal, "c");
    // Gets every Start out of the way, so the next frame holds plain updates.
    app.Step();
    journal.Take();

    ObjectRef<GameObject> refB(&b);
    bool readableInFrame = false;
    pa.onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        // b comes after a in the update order and has not had its turn yet. The missing b.Update
        // shows that the request counts at once, while OnDisable and OnDestroy wait until c has
        // been updated.
        engine::Destroy(b);
        readableInFrame = static_cast<bool>(refB) && refB->GetName() == "b";
    };
    app.Step();
    EXPECT_TRUE(readableInFrame);
    EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "c.Update", "b.OnDisable", "b.OnDestroy"));
    EXPECT_FALSE(refB);
    // Raw still returns the old address after the object is freed; use it for comparison, not to
    // reach the object.
    EXPECT_EQ(refB.Raw(), &b);  // identity survives for keyed lookups
    EXPECT_EQ(scene.ObjectCount(), 2u);
}

TEST_F(LifecycleTest, DestroyCallsOnDisableThenOnDestroyAndOnDestroyOnlyForObjectsEverActive) {
    GameObject& live = scene.CreateGameObject("live");
    live.AddComponent<Probe>(journal, "live");
    GameObject& slept = scene.CreateGameObject("slept");
    slept.AddComponent<Probe>(journal, "slept");
    // This probe was awake and gets its OnDisable here, so its destruction sends OnDestroy alone.
    slept.SetActive(false);
    GameObject& never = scene.CreateGameObject("never");
    // Switched off before the probe is added, unlike the object above. The probe never wakes, and
    // its destruction sends nothing.
    never.SetActive(false);
    never.AddComponent<Probe>(journal, "never");
    journal.Take();

    engine::Destroy(live);
    engine::Destroy(slept);
    engine::Destroy(never);
    EXPECT_THAT(journal.Take(), IsEmpty());  // deferred
    app.Step();
    EXPECT_THAT(journal.Take(), ElementsAre("live.OnDisable", "live.OnDestroy", "slept.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject& go = scene.CreateGameObject("a");
    Probe& probe = go.AddComponent<Probe>(journal, "a");
    ObjectRef<Probe> ref(&probe);
    app.Step();
    journal.Take();
    engine::Destroy(probe);
    EXPECT_EQ(go.GetComponent<Probe>(), nullptr);  // a destroy-requested component is not found
    // The request hides the component from GetComponent, but the reference holds until the
    // component is freed during the next step.
    EXPECT_TRUE(ref);
    app.Step();
    // No a.Update: the component was already marked when the frame began.
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnDisable", "a.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, QuitSendsTheQuitNoticeToAllThenOnDisableThenOnDestroy) {
    scene.CreateGameObject("a").AddComponent<Probe>(journal, "a");
    scene.CreateGameObject("b").AddComponent<Probe>(journal, "b");
    GameObject& off = scene.CreateGameObject("off");
    off.SetActive(false);
    // Added to an inactive object and so never awake: it gets neither the quit notice nor the
    // calls after it.
    off.AddComponent<Probe>(journal, "off");
    app.Step();
    journal.Take();
    app.Shutdown();
    // Each phase reaches every awake behaviour before the next begins. OnDisable of b comes before
    // OnDestroy of a, so no behaviour is destroyed while another has yet to be disabled.
    EXPECT_THAT(journal.Take(),
                ElementsAre("a.Quit", "b.Quit", "a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"));
    // A repeated Shutdown sends nothing more.
    app.Shutdown();
    EXPECT_THAT(journal.Take(), IsEmpty());
}

TEST_F(LifecycleTest, PauseNoticeReachesActiveBehaviours) {
    scene.CreateGameObject("a").AddComponent<Probe>(journal, "a");
    GameObject& off = scene.CreateGameObject("off");
    off.SetActive(false);
    off.AddComponent<Probe>(journal, "off");
    journal.Take();
    // No frame has been stepped, so the notice reaches a behaviour that has not had its Start.
    app.SendPause(true);
    app.SendPause(false);
    EXPECT_THAT(journal.Take(), ElementsAre("a.Pause(true)", "a.Pause(false)"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& off = scene.CreateGameObject("off");
    off.SetActive(false);
    GameObject& go = scene.CreateGameObject("a");
    go.AddComponent<Probe>(journal, "a");
    journal.Take();
    // The object's own active flag stays set; the new parent alone switches it off, and moving
    // back to the root switches it on again.
    go.GetTransform().SetParent(&off.GetTransform());
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnDisable"));
    go.GetTransform().SetParent(nullptr);
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnEnable"));
}

// Loading a scene from inside Update must not disturb the behaviour walk that is running: each
// surviving behaviour is updated once.
TEST_F(LifecycleTest, LoadSceneFromUpdateIsSafe) {
    GameObject& keeper = scene.CreateGameObject("keeper");
    Probe& k = keeper.AddComponent<Probe>(journal, "k");
    scene.DontDestroyOnLoad(keeper);
    // Doomed objects stand before and after "kept", so removing them in the middle of the walk
    // would shift its place and could skip it or update it twice.
    for (int i = 0; i < 4; ++i) scene.CreateGameObject("x").AddComponent<Probe>(journal, "x");
    GameObject& kept = scene.CreateGameObject("kept");
    kept.AddComponent<Probe>(journal, "kept");
    scene.DontDestroyOnLoad(kept);
    for (int i = 0; i < 4; ++i) scene.CreateGameObject("x").AddComponent<Probe>(journal, "x");
    app.Step();
    journal.Take();
    // The keeper was created first, so the load happens while all the x probes still wait for
    // their update.
    k.onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        scene.LoadScene([&](engine::Scene& s) { s.CreateGameObject("fresh").AddComponent<Probe>(journal, "f"); });
    };
    app.Step();
    app.Step();
    std::vector<std::string> lines = journal.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "x.OnDestroy"), 8);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "x.Update"), 0);
    // The fresh object is born in the first of the two frames and updated in the second, while
    // both keepers are updated in each.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "f.Update"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "k.Update"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "kept.Update"), 2);
    // The two kept objects and the fresh one.
    EXPECT_EQ(scene.ObjectCount(), 3u);
}

// Objects already queued for destruction may be freed by a scene load before the queue runs.
TEST_F(LifecycleTest, DestroyThenLoadSceneInTheSameFrameIsSafe) {
    GameObject& doomed = scene.CreateGameObject("doomed");
    Probe& probe = doomed.AddComponent<Probe>(journal, "d");
    GameObject& other = scene.CreateGameObject("other");
    Probe& otherProbe = other.AddComponent<Probe>(journal, "o");
    // Queues a whole object and, next, a single component whose object is not itself queued. The
    // load then removes both objects.
    engine::Destroy(doomed);
    engine::Destroy(otherProbe);
    (void)probe;
    // With no function to build the new scene, nothing is left in it.
    scene.LoadScene(nullptr);
    app.Step();
    std::vector<std::string> lines = journal.Take();
    // Exactly one: the load and the queue must neither lose the call nor send it twice.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "d.OnDestroy"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "o.OnDestroy"), 1);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

}  // namespace
