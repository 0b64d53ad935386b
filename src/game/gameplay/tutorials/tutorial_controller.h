#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"

namespace crayon {

enum class TutorialType { Tap = 0, Drag = 1, Hold = 2 };

constexpr std::string_view TutorialTypeName(TutorialType type) {
    switch (type) {
        case TutorialType::Tap: return "Tap";
        case TutorialType::Drag: return "Drag";
        case TutorialType::Hold: return "Hold";
    }
    return "Unknown";
}

// A hint: an animated hand and a short text shown until the player does what it asks.
class TutorialBase : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "TutorialBase"; }
    void Fields(engine::FieldVisitor& visitor) override;

    engine::ObjectRef<engine::RectTransform> HandImage;
    engine::ObjectRef<engine::Text> Text;
    float SpeedMultiplier = 1;
    bool IsClicked = false;

    virtual void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier);
    virtual void OnFinish();

    void OnDestroy() override;

protected:
    // Shows the hint and waits for IsClicked; then hides it and runs onComplete.
    void AnimateCommon(std::function<void()> onComplete, const std::string& text, float speedMultiplier);
    void KillHandTweens();
    std::vector<engine::TweenHandle> _tweens;
};

// Ends at the first drag start; the hand runs along a path.
class DragTutorial : public TutorialBase {
public:
    // A hint freed before its input came takes its subscription with it.
    void OnDestroy() override;
    std::string_view TypeName() const override { return "DragTutorial"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) override;

    std::vector<engine::ObjectRef<engine::GameObject>> _pathTransforms;

private:
    engine::EventToken _dragToken;
    std::vector<engine::Vector3> _path;
};

// A hint that ends at the first finger down, when the hand goes back to its initial scale.
class FingerDownTutorial : public TutorialBase {
public:
    // A hint freed before its input came takes its subscription with it.
    void OnDestroy() override;

    engine::Vector3 _initialScale{1, 1, 1};

protected:
    // Shows the hint with the hand at its initial scale and listens for the finger.
    void BeginUntilFingerDown(std::function<void()> onComplete, const std::string& text);

private:
    engine::EventToken _downToken;
};

// Ends at the first finger down; the hand presses and the hold point swells.
class HoldTutorial : public FingerDownTutorial {
public:
    std::string_view TypeName() const override { return "HoldTutorial"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) override;

    engine::ObjectRef<engine::RectTransform> holdPoint;
};

// Ends at the first finger down; the hand pulses.
class TapTutorial : public FingerDownTutorial {
public:
    std::string_view TypeName() const override { return "TapTutorial"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) override;
};

// Holds one hint per kind and runs at most one at a time.
class TutorialController : public SingletonBehaviour<TutorialController> {
public:
    std::string_view TypeName() const override { return "TutorialController"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void Play(TutorialType type, std::function<void()> onComplete, const std::string& text, float speedMultiplier);
    void StopActiveTutorial();
    TutorialBase* ActiveTutorial() const { return _activeTutorial.Get(); }

    SerializableDictionary<int, engine::ObjectRef<TutorialBase>> _tutorialDictionary;

private:
    engine::ObjectRef<TutorialBase> _activeTutorial;
};

}  // namespace crayon
