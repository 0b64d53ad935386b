#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/assets/engine_components.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace engine;
using Log = std::vector<std::string>;

TEST_F(PhysicsTest, MovingTriggerEntersAndExitsOnceEach) {
    GameObject& wall = Object("Wall");
    WithCollider<BoxCollider>(wall, false);
    Record(wall);
    GameObject& ball = Object("Ball", {-3, 0, 0});
    WithCollider<SphereCollider>(ball);  // radius 0.5
    Record(ball);

    // 0.25 per fixed step: touching from x = -1 (step 8) to x = 1 (step 16).
    int enteredAt = -1, exitedAt = -1;
    for (int i = 1; i <= 24; ++i) {
        // Multiples of 0.25 are exact in binary, so the ball lands on x = -1 and x = 1 precisely.
        // There the gap is zero (0.5 + 0.5 = 1), which still counts as touching, so the exit comes
        // one step later, at x = 1.25.
        ball.GetTransform().SetPosition({-3 + 0.25f * i, 0, 0});
        size_t before = log.size();
        app.Step();
        // Growth of the log marks the step: the first growth is the enter, and a later one
        // overwrites exitedAt. A repeated callback would also break the comparison of the whole
        // log below.
        if (log.size() > before && enteredAt < 0) enteredAt = i;
        else if (log.size() > before) exitedAt = i;
    }
    EXPECT_EQ(enteredAt, 8);
    EXPECT_EQ(exitedAt, 17);
    // Both sides hear it, the older object first.
    EXPECT_EQ(log, (Log{"Wall enter Ball", "Ball enter Wall", "Wall exit Ball", "Ball exit Wall"}));
}

TEST_F(PhysicsTest, PairsNeedATriggerButNoRigidbody) {
    GameObject& a = Object("A");
    WithCollider<SphereCollider>(a, false);
    Record(a);
    GameObject& b = Object("B", {0.5f, 0, 0});
    SphereCollider& bc = WithCollider<SphereCollider>(b, false);
    Record(b);
    app.Step();
    EXPECT_TRUE(log.empty()) << "two solid colliders report nothing";
    // The spheres have overlapped all along; making one of them a trigger is enough to start a
    // contact at the next step, without any movement.
    bc.SetTrigger(true);
    app.Step();
    EXPECT_EQ(log, (Log{"A enter B", "B enter A"}));
    // Colliders of the same object never pair.
    log.clear();
    // Contacts belong to pairs of colliders, not of objects. A already touches B's sphere, yet the
    // new box brings a second enter for both sides, and the second frame shows that it is not
    // repeated.
    WithCollider<BoxCollider>(b);
    app.StepFrames(2);
    EXPECT_EQ(log, (Log{"A enter B", "B enter A"})) << "the new box on B meets A, not B's own sphere";
}

struct OverlapCase {
    const char* name;
    int kindA, kindB;  // 0 box, 1 sphere, 2 capsule
    Vector3 positionB;
    Vector3 rotationB;  // Euler degrees
    bool overlaps;
};
// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// the raw bytes of the struct.
static void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class ShapeOverlap : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {
protected:
    Collider& Make(GameObject& go, int kind) {
        switch (kind) {
            case 0: return WithCollider<BoxCollider>(go);       // 1 x 1 x 1
            case 1: return WithCollider<SphereCollider>(go);    // radius 0.5
            default: return WithCollider<CapsuleCollider>(go);  // radius 0.5, height 2 along y
        }
    }
};

TEST_P(ShapeOverlap, MatchesTheGeometry) {
    const OverlapCase& c = GetParam();
    GameObject& a = Object("A");
    Collider& ca = Make(a, c.kindA);
    GameObject& b = Object("B", c.positionB);
    b.GetTransform().SetEulerAngles(c.rotationB);
    Collider& cb = Make(b, c.kindB);
    // The poses must be final before this step, because the contact asked for below is found in
    // it.
    app.Step();
    EXPECT_EQ(World().AreTouching(ca, cb), c.overlaps);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ShapeOverlap,
                         ::testing::Values(OverlapCase{"BoxBoxApart", 0, 0, {1.1f, 0, 0}, {0, 0, 0}, false},
                                           OverlapCase{"BoxBoxTouching", 0, 0, {1.0f, 0, 0}, {0, 0, 0}, true},
                                           // A box turned 45 degrees reaches sqrt(0.5) = 0.707 from its centre.
                                           OverlapCase{"BoxBoxRotatedReaches", 0, 0, {1.2f, 0, 0}, {0, 45, 0}, true},
                                           OverlapCase{"BoxBoxRotatedShort", 0, 0, {1.25f, 0, 0}, {0, 45, 0}, false},
                                           OverlapCase{"BoxBoxEdgeGap", 0, 0, {1.0f, 1.0f, 0}, {0, 0, 45}, false},
                                           OverlapCase{"SphereBoxCorner", 0, 1, {0.9f, 0.9f, 0}, {0, 0, 0}, false},
                                           OverlapCase{"SphereBoxFace", 0, 1, {0.95f, 0, 0}, {0, 0, 0}, true},
                                           OverlapCase{"SphereSphere", 1, 1, {0.99f, 0, 0}, {0, 0, 0}, true},
                                           OverlapCase{"SphereSphereApart", 1, 1, {1.01f, 0, 0}, {0, 0, 0}, false},
                                           OverlapCase{"CapsuleSphereAboveCap", 2, 1, {0, 1.45f, 0}, {0, 0, 0}, true},
                                           OverlapCase{"CapsuleSphereBeside", 2, 1, {1.05f, 0.4f, 0}, {0, 0, 0}, false},
                                           OverlapCase{"CapsuleCapsuleCrossed", 2, 2, {0, 0, 0.9f}, {90, 0, 0}, true},
                                           OverlapCase{"CapsuleCapsuleApart", 2, 2, {1.1f, 0, 0}, {0, 0, 0}, false},
                                           // A capsule lying along x with its cap just past a box corner's diagonal.
                                           OverlapCase{"CapsuleBoxSide", 0, 2, {1.4f, 0, 0}, {0, 0, 90}, true},
                                           OverlapCase{"CapsuleBoxCornerGap", 0, 2, {1.1f, 1.1f, 0}, {0, 0, 45}, false},
                                           OverlapCase{"CapsuleBoxAbove", 0, 2, {0, 1.45f, 0}, {0, 0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ScaleAndCentreShapeTheCollider) {
    GameObject& a = Object("A");
    BoxCollider& box = WithCollider<BoxCollider>(a);
    // The centre is in local space and is scaled with the object, so y = 1 becomes 2 and the top
    // of the box lies at y = 3. A sphere of radius 0.5 reaches down to 2.9 from 3.4 and to 3.1
    // from 3.6.
    box.SetCenter({0, 1, 0});
    a.GetTransform().SetLocalScale({2, 2, 2});  // a 2 x 2 x 2 box centred at y = 2
    GameObject& b = Object("B", {0, 3.4f, 0});
    SphereCollider& s = WithCollider<SphereCollider>(b);
    app.Step();
    EXPECT_TRUE(World().AreTouching(box, s));
    b.GetTransform().SetPosition({0, 3.6f, 0});
    app.Step();
    EXPECT_FALSE(World().AreTouching(box, s));
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsTakePartInNothing) {
    GameObject& a = Object("A");
    SphereCollider& ca = WithCollider<SphereCollider>(a);
    Record(a);
    GameObject& b = Object("B");
    WithCollider<SphereCollider>(b);
    Record(b);
    ca.SetEnabled(false);
    b.SetActive(false);
    app.StepFrames(3);
    EXPECT_TRUE(log.empty());
    // Both ways of switching off, on the component and on its object, take the collider out of the
    // count.
    EXPECT_EQ(World().ColliderCount(), 0u);

    ca.SetEnabled(true);
    b.SetActive(true);
    app.Step();
    EXPECT_EQ(log, (Log{"A enter B", "B enter A"}));

    // Disabling the collider while touching: both objects' enabled behaviours hear the exit
    // at the next step.
    log.clear();
    ca.SetEnabled(false);
    app.Step();
    EXPECT_EQ(log, (Log{"A exit B", "B exit A"}));

    // Deactivating an object while touching: only the other side hears the exit.
    log.clear();
    ca.SetEnabled(true);
    // This step builds the contact anew and logs the two enters; without it the deactivation below
    // would have no contact to end.
    app.Step();
    b.SetActive(false);
    app.Step();
    EXPECT_EQ(log, (Log{"A enter B", "B enter A", "A exit B"}));
}

TEST_F(PhysicsTest, DisabledBehavioursHearNothing) {
    GameObject& a = Object("A");
    WithCollider<SphereCollider>(a);
    TriggerRecorder& quiet = Record(a);
    // Only the recorder is off. The collider of A stays on, so the contact still forms and B is
    // told.
    quiet.SetEnabled(false);
    GameObject& b = Object("B");
    WithCollider<SphereCollider>(b);
    Record(b);
    app.Step();
    EXPECT_EQ(log, (Log{"B enter A"}));
}

TEST_F(PhysicsTest, DestroyWhileTouchingEndsTheContactSilently) {
    GameObject& a = Object("A");
    WithCollider<SphereCollider>(a);
    Record(a);
    GameObject& b = Object("B");
    WithCollider<SphereCollider>(b);
    Record(b);
    app.Step();
    // Proves that a contact exists before the destruction; without it the empty log below would
    // prove nothing.
    ASSERT_EQ(World().ContactCount(), 1u);
    log.clear();
    Destroy(b);
    app.StepFrames(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(World().ContactCount(), 0u);

    // Destroying only the collider component behaves the same.
    GameObject& c = Object("C");
    SphereCollider& cc = WithCollider<SphereCollider>(c);
    Record(c);
    app.Step();
    log.clear();
    // C and its recorder live on, and A is untouched, yet neither hears an exit.
    Destroy(cc);
    app.StepFrames(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(PhysicsTest, HandlerThatDestroysTheOtherObject) {
    GameObject& pickup = Object("Pickup");
    WithCollider<SphereCollider>(pickup);
    Record(pickup);
    // Far enough away that the first step makes no contact; the move below brings the centres to
    // 0.5 apart, within the touching distance of 1.
    GameObject& player = Object("Player", {5, 0, 0});
    WithCollider<SphereCollider>(player);
    TriggerRecorder& rec = Record(player);
    // Destroys the other object from inside the delivery, while the world is still handing out
    // callbacks.
    rec.onEnter = [](Collider& other) { Destroy(other.GetGameObject()); };
    app.Step();
    player.GetTransform().SetPosition({0.5f, 0, 0});
    app.Step();
    // Destroy is deferred: the pick-up still hears its own enter in that step.
    EXPECT_EQ(log, (Log{"Pickup enter Player", "Player enter Pickup"}));
    app.StepFrames(3);
    // The size is unchanged, so the player hears no exit for the pickup that has gone.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(app.GetScene().Find("Pickup"), nullptr);
    EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(PhysicsTest, HandlerThatDeactivatesTheOtherObjectStopsItsCallbacks) {
    GameObject& player = Object("Player");
    WithCollider<SphereCollider>(player);
    TriggerRecorder& rec = Record(player);
    GameObject& coin = Object("Coin");
    WithCollider<SphereCollider>(coin);
    Record(coin);
    GameObject& other = Object("Other");
    WithCollider<SphereCollider>(other);
    Record(other);
    rec.onEnter = [](Collider& c) {
        if (c.GetGameObject().GetName() == "Coin") c.GetGameObject().SetActive(false);
    };
    app.Step();
    // Pairs in id order: (Player, Coin), (Player, Other), (Coin, Other). The coin is inactive
    // before its own turn comes, so it hears nothing; its pair with Other is still delivered to
    // Other, and ends next step.
    EXPECT_EQ(log, (Log{"Player enter Coin", "Player enter Other", "Other enter Player", "Other enter Coin"}));
    log.clear();
    app.Step();
    // Both contacts of the coin end, and only the active side of each hears it. Player and Other
    // still touch, so that pair adds no line.
    EXPECT_EQ(log, (Log{"Player exit Coin", "Other exit Coin"}));
}

TEST_F(PhysicsTest, DeliveryOrderFollowsCreationNotPosition) {
    auto run = [&] {
        log.clear();
        // Created in one order, laid out along x in the opposite one.
        GameObject& hub = Object("Hub");
        BoxCollider& box = WithCollider<BoxCollider>(hub, false);
        box.SetSize({10, 1, 1});
        for (int i = 0; i < 4; ++i) {
            // T0 to T3 stand at x = 3, 1, -1 and -3: inside the hub, which spans -5 to 5, but 2
            // apart, so they do not touch each other. The hub has no recorder, which leaves one
            // line per sphere.
            GameObject& t = Object("T" + std::to_string(i), {3.f - 2.f * i, 0, 0});
            WithCollider<SphereCollider>(t);
            Record(t);
        }
        app.Step();
        // Copied before the clean-up, so nothing from that step can get into the result.
        Log result = log;
        // The second run uses the same names, so Find must not meet objects of the first; the step
        // after this carries out the deferred destruction.
        for (const char* name : {"Hub", "T0", "T1", "T2", "T3"}) Destroy(*app.GetScene().Find(name));
        app.Step();
        return result;
    };
    Log first = run();
    EXPECT_EQ(first, (Log{"T0 enter Hub", "T1 enter Hub", "T2 enter Hub", "T3 enter Hub"}));
    EXPECT_EQ(run(), first);
}

// Steps that meet the same pairs keep them without a word; a step that trades partners (as
// many pairs as before, and in the same places along the sweep) ends and begins each change.
TEST_F(PhysicsTest, PairsThatTradePartnersEndAndBegin) {
    GameObject& a = Object("A");
    WithCollider<SphereCollider>(a);
    Record(a);
    GameObject& b = Object("B", {0.5f, 0, 0});
    WithCollider<SphereCollider>(b);
    GameObject& c = Object("C", {0, 0, 5});
    WithCollider<SphereCollider>(c);
    Record(c);
    GameObject& d = Object("D", {0.5f, 0, 5});
    WithCollider<SphereCollider>(d);
    app.Step();
    EXPECT_EQ(log, (Log{"A enter B", "C enter D"}));
    log.clear();
    app.StepFrames(3);
    EXPECT_TRUE(log.empty());
    // B and D swap places.
    b.GetTransform().SetPosition({0.5f, 0, 5});
    d.GetTransform().SetPosition({0.5f, 0, 0});
    app.Step();
    EXPECT_EQ(log, (Log{"A exit B", "C exit D", "A enter D", "C enter B"}));
    log.clear();
    app.StepFrames(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, ExitsComeBeforeEntersInOneStep) {
    GameObject& a = Object("A");
    WithCollider<SphereCollider>(a);
    Record(a);
    GameObject& b = Object("B", {0.5f, 0, 0});
    WithCollider<SphereCollider>(b, false);
    GameObject& c = Object("C", {3, 0, 0});
    WithCollider<SphereCollider>(c, false);
    app.Step();
    log.clear();
    // A single move ends one contact and starts another: A is now 2 from B and 0.5 from C.
    a.GetTransform().SetPosition({2.5f, 0, 0});
    app.Step();
    EXPECT_EQ(log, (Log{"A exit B", "A enter C"}));
}

TEST_F(PhysicsTest, RaycastFindsTheNearestCollider) {
    GameObject& far = Object("Far", {0, 0, 10});
    WithCollider<BoxCollider>(far, false);
    GameObject& near = Object("Near", {0, 0, 5});
    WithCollider<SphereCollider>(near, true);
    GameObject& pill = Object("Pill", {3, 0, 0});
    WithCollider<CapsuleCollider>(pill, false);

    RaycastHit hit;
    // The direction has length 2, yet the distance is expected in world units: 5 - 0.5 = 4.5 to
    // the front of the sphere.
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(&hit.collider->GetGameObject(), &near);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - Vector3(0, 0, -1)), 0.f, 1e-4f);

    // The last argument leaves triggers out, so the ray passes through Near and meets the box at
    // 10 - 0.5 = 9.5.
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, false));
    EXPECT_EQ(&hit.collider->GetGameObject(), &far);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - Vector3(0, 0, -1)), 0.f, 1e-4f);

    // The range ends at 4, short of the nearest surface at 4.5.
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.f));

    // Down onto the capsule's upper cap, and sideways into its body.
    ASSERT_TRUE(World().Raycast({3, 5, 0}, {0, -1, 0}, hit));
    // The top of the capsule is at y = 1, and 5 - 1 = 4.
    EXPECT_NEAR(hit.distance, 4.f, 1e-4f);
    ASSERT_TRUE(World().Raycast({0, 0.2f, 0}, {1, 0, 0}, hit));
    // The side of the capsule is at 3 - 0.5 = 2.5; the ray at y = 3 below passes over it.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - Vector3(-1, 0, 0)), 0.f, 1e-4f);
    EXPECT_FALSE(World().Raycast({0, 3, 0}, {1, 0, 0}, hit));
}

TEST_F(PhysicsTest, TagsTellTheOtherSideApart) {
    GameObject& plane = Object("Plane");
    WithCollider<BoxCollider>(plane);
    TriggerRecorder& rec = Record(plane);
    int players = 0;
    rec.onEnter = [&](Collider& other) {
        if (other.GetGameObject().CompareTag("Player")) ++players;
    };
    GameObject& crayon = Object("Crayon");
    crayon.SetTag("Player");
    WithCollider<CapsuleCollider>(crayon, false);
    GameObject& rock = Object("Rock");
    WithCollider<SphereCollider>(rock, false);
    app.Step();
    // One line for each object that meets the plane. Crayon and Rock overlap too, but both are
    // solid and form no pair.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(players, 1);
}

TEST_F(PhysicsTest, ComponentsAreRegistered) {
    engine::RegisterEngineComponents();
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "Explosion", "ExplosionPiece"}) {
        const ComponentRegistration* r = ComponentRegistry::Find(name);
        // Stops the test here, since the next line reads through the pointer.
        ASSERT_NE(r, nullptr) << name;
        EXPECT_NE(r->add, nullptr) << name;
    }
    const ComponentRegistration* abstractCollider = ComponentRegistry::Find("Collider");
    ASSERT_NE(abstractCollider, nullptr);
    // The base type is registered so that it can be found by name, but a null add marks it as one
    // that cannot be created itself.
    EXPECT_EQ(abstractCollider->add, nullptr);
}

// Shapes are kept between steps: moving the object or a parent, re-parenting it and changing
// a size must each be seen at the next step. The colliders spread along z here, so the sweep
// runs along z, and contacts still come in creation order.
TEST_F(PhysicsTest, KeptShapesFollowEveryChange) {
    GameObject& rail = Object("Rail");
    BoxCollider& railBox = WithCollider<BoxCollider>(rail, false);
    railBox.SetSize({1, 1, 40});
    for (int i = 0; i < 3; ++i) {
        GameObject& dot = Object("Dot" + std::to_string(i), {0, 0, 12.f - 12.f * i});
        WithCollider<SphereCollider>(dot);
    }
    Record(rail);
    GameObject& carrier = Object("Carrier", {0, 5, 0});
    GameObject& ball = Object("Ball");
    ball.GetTransform().SetParent(&carrier.GetTransform(), false);
    SphereCollider& ballSphere = WithCollider<SphereCollider>(ball);
    app.Step();
    EXPECT_EQ(log, (Log{"Rail enter Dot0", "Rail enter Dot1", "Rail enter Dot2"}));

    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* heard;
    };
    const Change changes[] = {
        {"parent moved",
         [&] {
             carrier.GetTransform().SetPosition({0, 0.9f, 0});
         },
         "Rail enter Ball"},
        {"box shrunk",
         [&] {
             railBox.SetSize({1, 0.6f, 40});
         },
         "Rail exit Ball"},
        {"radius grown", [&] { ballSphere.SetRadius(1); }, "Rail enter Ball"},
        {"parent scaled", [&] { carrier.GetTransform().SetLocalScale(Vector3(0.2f)); }, "Rail exit Ball"},
        {"re-parented", [&] { ball.GetTransform().SetParent(nullptr, false); }, "Rail enter Ball"},
        {"centre moved",
         [&] {
             ballSphere.SetCenter({3, 0, 0});
         },
         "Rail exit Ball"},
    };
    for (const Change& change : changes) {
        log.clear();
        change.apply();
        app.Step();
        EXPECT_EQ(log, (Log{change.heard})) << change.what;
        log.clear();
        app.Step();
        EXPECT_TRUE(log.empty()) << change.what << ": nothing more while nothing changes";
    }
}

// A slow frame (a quarter of a second in a browser tab that is starved) moves the crayon further
// than a thin plane's depth between two fixed steps: the plane lies between the two places.
class SweptContactTest : public PhysicsTest {
protected:
    // A plane 0.2 deep across the way at z = 5 and a mover 0.12 deep in front of it.
    SweptContactTest() : plane(Object("Plane", {0, 0, 5})), mover(Object("Mover", {0, 0, 4})) {
        WithCollider<BoxCollider>(plane).SetSize({6, 3, 0.2f});
        Record(plane);
        moverBox = &WithCollider<BoxCollider>(mover, false);
        moverBox->SetSize({0.46f, 0.4f, 0.12f});
        Record(mover);
        app.Step();
    }
    // Moves the mover to z and runs one fixed step; returns what it heard.
    Log MoveTo(float z) {
        log.clear();
        mover.GetTransform().SetPosition({0, 0, z});
        app.Step();
        return log;
    }
    GameObject& plane;
    GameObject& mover;
    BoxCollider* moverBox = nullptr;
};

TEST_F(SweptContactTest, APlaneCrossedInOneStepIsMissedByAPlainCollider) {
    EXPECT_TRUE(MoveTo(6).empty()) << "a collider that is not continuous is tested where it stands only";
}

TEST_F(SweptContactTest, AContinuousMoverMeetsThePlaneItCrossedAndLeavesItAtTheNextStep) {
    moverBox->SetContinuous(true);
    EXPECT_EQ(MoveTo(6), (Log{"Plane enter Mover", "Mover enter Plane"}));
    EXPECT_EQ(MoveTo(6), (Log{"Plane exit Mover", "Mover exit Plane"}));
    // Going back the same way crosses it again; a move that ends short of it meets nothing.
    EXPECT_EQ(MoveTo(4), (Log{"Plane enter Mover", "Mover enter Plane"}));
    MoveTo(4);
    EXPECT_TRUE(MoveTo(4.7f).empty());
    // A jump made known as one is not swept.
    log.clear();
    mover.GetTransform().SetPosition({0, 0, 6});
    moverBox->ResetPath();
    app.Step();
    EXPECT_TRUE(log.empty());
}

TEST_F(SweptContactTest, MovesWithinTheDepthsAreTestedWhereTheyStandOnly) {
    moverBox->SetContinuous(true);
    // 0.25 per step is less than the 0.32 of the two depths: the plain steps see the plane
    // as before, entered when the boxes first touch and left when they part.
    std::vector<int> heard;
    for (int i = 1; i <= 8; ++i)
        if (!MoveTo(4 + 0.25f * i).empty()) heard.push_back(i);
    EXPECT_EQ(heard, (std::vector<int>{4, 5}));
    // Sideways past the plane's end, or along it, crosses nothing.
    mover.GetTransform().SetPosition({10, 0, 4});
    app.Step();
    EXPECT_TRUE(MoveTo(20).empty());
}

TEST_F(SweptContactTest, ShapesThatMoveTogetherDoNotSweepThroughEachOther) {
    // A rider carried by the mover, just above it: the two move as one, however far.
    moverBox->SetContinuous(true);
    GameObject& rider = Object("Rider");
    rider.GetTransform().SetParent(&mover.GetTransform(), false);
    rider.GetTransform().SetLocalPosition({0, 0.5f, 0});
    WithCollider<BoxCollider>(rider).SetSize({0.46f, 0.4f, 0.12f});
    Record(rider);
    GameObject& post = Object("Post", {0, 0.5f, 30});
    WithCollider<BoxCollider>(post).SetSize({1, 1, 0.1f});
    Record(post);
    app.Step();
    log.clear();
    EXPECT_EQ(MoveTo(10), (Log{"Plane enter Mover", "Mover enter Plane"}));
    // The rider is not continuous: it passes the plane unseen, and nothing pairs it with the
    // mover it rides on.
    EXPECT_EQ(MoveTo(40), (Log{"Plane exit Mover", "Mover exit Plane", "Mover enter Post", "Post enter Mover"}));
    // A collider that comes back from being disabled starts its path where it comes back.
    moverBox->SetEnabled(false);
    app.Step();
    mover.GetTransform().SetPosition({0, 0, 0});
    moverBox->SetEnabled(true);
    EXPECT_TRUE(MoveTo(0).empty());
}
