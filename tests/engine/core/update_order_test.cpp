// The order of FixedUpdate, Update and LateUpdate across behaviours while a frame adds,
// destroys, enables, disables, deactivates and re-parents them. The expected journals were
// recorded from the engine when it still walked every component of every object each call;
// calling only the behaviours that have the callback must give exactly the same journals.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "tests/support/test_app.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using ::testing::ElementsAreArray;

using Journal = std::vector<std::string>;

// Each kind notes the calls it overrides as "<name>.F", ".U", ".L".
class Ticker : public Behaviour {
public:
    Ticker(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    void FixedUpdate() override {
        journal.push_back(name + ".F");
        Run(onFixed);
    }
    void Update() override {
        journal.push_back(name + ".U");
        Run(onUpdate);
    }
    void LateUpdate() override {
        journal.push_back(name + ".L");
        Run(onLate);
    }
    std::function<void()> onFixed, onUpdate, onLate;
    Journal& journal;
    std::string name;

private:
    static void Run(std::function<void()>& hook) {
        if (!hook) return;
        auto once = std::exchange(hook, nullptr);  // a hook acts in one frame only
        once();
    }
};

// Inherits all three calls from its base.
class TickerKin : public Ticker {
public:
    using Ticker::Ticker;
};

class UpdateOnly : public Behaviour {
public:
    UpdateOnly(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void Update() override { _journal.push_back(_name + ".U"); }

private:
    Journal& _journal;
    std::string _name;
};

class LateOnly : public Behaviour {
public:
    LateOnly(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void LateUpdate() override { _journal.push_back(_name + ".L"); }

private:
    Journal& _journal;
    std::string _name;
};

// Its Update is not public: it must still be called.
class HiddenUpdate : public Behaviour {
public:
    HiddenUpdate(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}

private:
    void Update() override { _journal.push_back(_name + ".U"); }
    Journal& _journal;
    std::string _name;
};

// None of the three: never in a journal, only a hole between the others.
class Silent : public Behaviour {};

class UpdateOrderTest : public ::testing::Test {
protected:
    Journal journal;
    engine::Application app{testing_support::HeadlessTestConfig()};
    engine::Scene& scene = app.GetScene();

    GameObject& Object(const std::string& name, GameObject* parent = nullptr) {
        return scene.CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
    }
    Journal Frame() {
        journal.clear();
        app.Step();
        return std::exchange(journal, {});
    }
};

TEST_F(UpdateOrderTest, CallsFollowTheOrderBehavioursWereAddedThroughChangesMadeDuringTheFrame) {
    GameObject& root = Object("root");
    GameObject& hold = Object("hold");
    hold.SetActive(false);
    GameObject& a = Object("a", &root);
    GameObject& b = Object("b", &root);
    GameObject& c = Object("c", &root);
    GameObject& d = Object("d");
    GameObject& e = Object("e", &c);

    Ticker& ta = a.AddComponent<Ticker>(journal, "ta");
    a.AddComponent<Silent>();
    UpdateOnly& ub = b.AddComponent<UpdateOnly>(journal, "ub");
    LateOnly& lb = b.AddComponent<LateOnly>(journal, "lb");
    Ticker& tc = c.AddComponent<Ticker>(journal, "tc");
    c.AddComponent<Silent>();
    TickerKin& kd = d.AddComponent<TickerKin>(journal, "kd");
    e.AddComponent<HiddenUpdate>(journal, "he");
    Ticker& te = e.AddComponent<Ticker>(journal, "te");
    lb.SetEnabled(false);

    // No fixed step in the first frame: no time has passed yet.
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>(
                             {"ta.U", "ub.U", "tc.U", "kd.U", "he.U", "te.U", "ta.L", "tc.L", "kd.L", "te.L"}));

    // Early in the walks: changes to behaviours before and after the one acting.
    ta.onFixed = [&] { te.SetEnabled(false); };
    ta.onUpdate = [&] {
        lb.SetEnabled(true);                               // not started yet: no LateUpdate
        ub.SetEnabled(false);                              // its Update is next
        a.AddComponent<UpdateOnly>(journal, "ua");         // starts next frame
        Object("n").AddComponent<Ticker>(journal, "tn");   // likewise
        engine::Destroy(kd);                               // asked to go: skipped at once
        e.GetTransform().SetParent(&hold.GetTransform());  // deactivated with its parent
    };
    tc.onLate = [&] { ta.SetEnabled(false); };  // its LateUpdate has run already
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>({"ta.F", "tc.F", "kd.F", "ta.U", "tc.U", "ta.L", "tc.L"}));

    // Late in the walks: changes to behaviours that came before.
    tc.onUpdate = [&] {
        ta.SetEnabled(true);  // misses this Update, back for LateUpdate
        ub.SetEnabled(true);
        e.GetTransform().SetParent(&c.GetTransform());  // active again, after c in the walk
        te.SetEnabled(true);
        engine::Destroy(b);                           // the object and both its behaviours
        b.AddComponent<UpdateOnly>(journal, "late");  // added to an object on its way out
    };
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>(
                             {"tc.F", "tn.F", "tc.U", "he.U", "te.U", "ua.U", "tn.U", "ta.L", "tc.L", "te.L", "tn.L"}));

    // The walks pass over the holes left by what was destroyed.
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>({"ta.F", "tc.F", "te.F", "tn.F", "ta.U", "tc.U", "he.U", "te.U",
                                                        "ua.U", "tn.U", "ta.L", "tc.L", "te.L", "tn.L"}));

    // A behaviour created inside a fixed step starts at the frame's end, and runs from the next.
    tc.onFixed = [&] { Object("m", &root).AddComponent<Ticker>(journal, "tm"); };
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>({"ta.F", "tc.F", "te.F", "tn.F", "ta.U", "tc.U", "he.U", "te.U",
                                                        "ua.U", "tn.U", "ta.L", "tc.L", "te.L", "tn.L"}));
    EXPECT_THAT(Frame(),
                ElementsAreArray<std::string>({"ta.F", "tc.F", "te.F", "tn.F", "tm.F", "ta.U", "tc.U", "he.U", "te.U",
                                               "ua.U", "tn.U", "tm.U", "ta.L", "tc.L", "te.L", "tn.L", "tm.L"}));
}

// A behaviour added or enabled mid-walk, or on an object made active mid-walk, waits its turn
// by where it was added, not by where its object sits in the tree.
TEST_F(UpdateOrderTest, ObjectsShownAgainKeepTheirPlaceByCreation) {
    GameObject& late = Object("late");
    GameObject& early = Object("early");
    Ticker& first = early.AddComponent<Ticker>(journal, "first");
    Ticker& second = late.AddComponent<Ticker>(journal, "second");
    Frame();

    late.SetActive(false);
    first.onUpdate = [&] { late.SetActive(true); };
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>({"first.F", "first.U", "second.U", "first.L", "second.L"}));
    second.onUpdate = [&] { first.SetEnabled(false); };
    EXPECT_THAT(Frame(), ElementsAreArray<std::string>({"first.F", "second.F", "first.U", "second.U", "second.L"}));
}

// Which calls each class is listed for: its own bodies, inherited ones, and ones it hides.
TEST(UpdateCallsTest, AClassIsListedForTheCallsItHasABodyFor) {
    struct Case {
        const char* what;
        uint8_t calls, expected;
    };
    const Case cases[] = {
        {"all three", engine::detail::UpdateCallsOf<Ticker>(), Behaviour::kAllUpdateCalls},
        {"inherited from its base", engine::detail::UpdateCallsOf<TickerKin>(), Behaviour::kAllUpdateCalls},
        {"Update only", engine::detail::UpdateCallsOf<UpdateOnly>(), Behaviour::kUpdateCall},
        {"LateUpdate only", engine::detail::UpdateCallsOf<LateOnly>(), Behaviour::kLateUpdateCall},
        {"a private Update", engine::detail::UpdateCallsOf<HiddenUpdate>(), Behaviour::kUpdateCall},
        {"none", engine::detail::UpdateCallsOf<Silent>(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.calls, c.expected) << c.what;
}

struct Handler {
    virtual ~Handler() = default;
};
class Base : public Behaviour {};
class Derived : public Base {};
class Handling : public Derived, public Handler {};

// Look-ups answered from the table agree with dynamic_cast, the second time as the first.
TEST_F(UpdateOrderTest, ComponentCastsAgreeWithDynamicCast) {
    GameObject& go = Object("go");
    engine::Component* components[] = {&go.AddComponent<Base>(), &go.AddComponent<Derived>(),
                                       &go.AddComponent<Handling>(), &go.AddComponent<Silent>(), &go.GetTransform()};
    for (int pass = 0; pass < 2; ++pass) {
        for (engine::Component* c : components) {
            SCOPED_TRACE(testing::Message() << c->TypeSlot() << " pass " << pass);
            EXPECT_NE(c->TypeSlot(), 0);
            EXPECT_EQ(engine::ComponentCast<Base>(c), dynamic_cast<Base*>(c));
            EXPECT_EQ(engine::ComponentCast<const Derived>(c), dynamic_cast<const Derived*>(c));
            EXPECT_EQ(engine::ComponentCast<Handling>(c), dynamic_cast<Handling*>(c));
            EXPECT_EQ(engine::ComponentCast<Handler>(c), dynamic_cast<Handler*>(c));
            EXPECT_EQ(engine::ComponentCast<engine::Transform>(c), dynamic_cast<engine::Transform*>(c));
            EXPECT_EQ(engine::AsBehaviour(c), dynamic_cast<Behaviour*>(c));
        }
    }
    EXPECT_EQ(go.GetComponent<Derived>(), components[1]);
    EXPECT_EQ(go.GetComponent<Handler>(), dynamic_cast<Handler*>(components[2]));
    std::vector<Base*> bases;
    go.GetComponents(bases);
    EXPECT_EQ(bases.size(), 3u);
}

}  // namespace
