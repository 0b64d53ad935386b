/*
 * Pops a random word by chaining two scale tweens on one text, and builds the objects that show
 * it. ShootRandomWord writes the word to the text and the layers under it, stops what still runs
 * and starts the growth; the growth's completion starts the delayed shrink, whose completion
 * reports back and switches the text off. Each stage has its own handle, so StopAnimations can cut
 * in at either one.
 */
#include "src/game/screens/elements/success_words_element.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "src/kit/utils/helpers/list_extensions.h"

namespace crayon {

namespace {
// With these values a word takes 0.5 + 1 + 0.5 = 2 seconds from the start of its growth to its
// completion callback.
constexpr float kGrowSeconds = 0.5f;
constexpr float kStaySeconds = 1.f;
constexpr float kShrinkSeconds = 0.5f;
}  // namespace

void SuccessWordsElement::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_successWord", _successWord);
    visitor.Visit("_successWords", _successWords);
}

void SuccessWordsElement::Start() {
    if (engine::Text* text = _successWord.Get()) text->GetGameObject().SetActive(false);
}

void SuccessWordsElement::OnDestroy() { StopAnimations(); }

void SuccessWordsElement::StopAnimations() {
    _successWordTween.Kill();
    _growTween.Kill();
    if (engine::Text* text = _successWord.Get()) {
        engine::Tweens::Kill(&text->GetGameObject());
        // The scale tweens belong to the transform; a growth still running would otherwise
        // schedule a stale shrink over the new word.
        engine::Tweens::Kill(&text->GetTransform());
    }
}

// Both early exits come before anything is touched: a word already on screen carries on, and
// neither callback of the refused shot runs.
void SuccessWordsElement::ShootRandomWord(std::function<void()> onStartAction, std::function<void()> onCompleteAction) {
    engine::Text* text = _successWord.Get();
    if (!text) {
        engine::Debug::LogWarning("SuccessWordsElement: no text to show the word in");
        return;
    }
    const std::string* word = ListExtensions::GetRandomElement(_successWords);
    if (!word) {
        engine::Debug::LogWarning("SuccessWordsElement: no words to choose from");
        return;
    }
    text->SetText(*word);
    _layers.clear();
    text->GetGameObject().GetComponentsInChildren(_layers, true);
    for (engine::Text* layer : _layers) layer->SetText(*word);

    engine::Transform& transform = text->GetTransform();
    // Zeroed before the object is switched on, so the new word can't flash at a leftover scale
    // before the growth's first step.
    transform.SetLocalScale(engine::Vector3(0));
    text->GetGameObject().SetActive(true);

    // This has to come before _growTween is assigned below, as it would kill the new growth too.
    StopAnimations();

    // The callback holds a reference it looks up when it runs, not a bare this, because the
    // element may be gone by then.
    engine::ObjectRef<SuccessWordsElement> self(this);
    _growTween = engine::TransformTweens::Scale(transform, 1.f, kGrowSeconds)
                     .SetEase(engine::Ease::OutBack)
                     .OnStart([onStartAction] {
                         if (onStartAction) onStartAction();
                     })
                     .OnComplete([self, onCompleteAction = std::move(onCompleteAction)] {
                         // If the element or its text no longer exists, the chain ends here: no
                         // shrink starts and onCompleteAction is not called.
                         SuccessWordsElement* element = self.Get();
                         if (!element) return;
                         engine::Text* shown = element->_successWord.Get();
                         if (!shown) return;
                         engine::ObjectRef<engine::Text> textRef(shown);
                         element->_successWordTween =
                             engine::TransformTweens::Scale(shown->GetTransform(), 0.f, kShrinkSeconds)
                                 .SetDelay(kStaySeconds)
                                 .SetEase(engine::Ease::InBack)
                                 .OnComplete([textRef, onCompleteAction] {
                                     // The text is looked up after the callback, so a callback
                                     // that destroys it does no harm.
                                     if (onCompleteAction) onCompleteAction();
                                     if (engine::Text* t = textRef.Get()) t->GetGameObject().SetActive(false);
                                 });
                     });
}

SuccessWordsElement& CreateSuccessWordsElement(engine::Scene& scene, engine::Transform& parent) {
    engine::GameObject& root = engine::UiBuilder::CreateElement(
        scene, "SuccessWords", parent, engine::Vector2(0, 0), engine::Vector2(1000, 260), engine::Vector2(0.5f, 0.68f));
    // The shadow layer carries the word the element animates; the face sits on it, nudged up
    // and left, so the shadow shows below and to the right.
    engine::GameObject& word = engine::UiBuilder::CreateElement(scene, "SuccessWord", root.GetTransform(),
                                                                engine::Vector2(6, -8), engine::Vector2(1000, 260));
    auto& shadow = word.AddComponent<engine::Text>();
    // The face's offset cancels the shadow's, which centres it on the root. As a child of the
    // shadow it also scales with it: at half scale the gap between the two is 3 by 4 units instead
    // of 6 by 8.
    engine::GameObject& faceObject = engine::UiBuilder::CreateElement(
        scene, "Face", word.GetTransform(), engine::Vector2(-6, 8), engine::Vector2(1000, 260));
    auto& face = faceObject.AddComponent<engine::Text>();
    for (engine::Text* layer : {&shadow, &face}) {
        layer->SetBold(true);
        layer->SetFontSize(150);
        layer->SetAlignment(engine::TextAlignment::MiddleCenter);
        // Overflow both ways lets a long word run past the 1000 by 260 rectangle instead of being
        // wrapped or cut.
        layer->SetHorizontalOverflow(engine::HorizontalOverflow::Overflow);
        layer->SetVerticalOverflow(engine::VerticalOverflow::Overflow);
        layer->SetRichText(false);
        layer->SetRaycastTarget(false);
    }
    shadow.SetColor(engine::Color(0.29f, 0.11f, 0.42f, 0.9f));
    face.SetColor(engine::Color(1.f, 0.82f, 0.16f));

    auto& element = root.AddComponent<SuccessWordsElement>();
    // The element gets the parent layer, so scaling it carries the face along, and the face
    // receives its word as a text under it.
    element.SetSuccessWord(&shadow);
    return element;
}

}  // namespace crayon
