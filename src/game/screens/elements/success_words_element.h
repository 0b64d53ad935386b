#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace crayon {

// Pops a random word of praise onto the screen: the word grows in (0.5 s, out-back), stays for
// a second and shrinks away (0.5 s, in-back). A new word cuts the previous one short; the
// previous one's completion is then never reported.
class SuccessWordsElement : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "SuccessWordsElement"; }
    void Fields(engine::FieldVisitor& visitor) override;

    // onStartAction runs when the growth starts (the first animation step), onCompleteAction
    // when the word has shrunk away, just before the text is switched off.
    void ShootRandomWord(std::function<void()> onStartAction = nullptr,
                         std::function<void()> onCompleteAction = nullptr);

    void SetSuccessWord(engine::Text* text) { _successWord.Reset(text); }
    engine::Text* GetSuccessWord() const { return _successWord.Get(); }
    const std::vector<std::string>& SuccessWords() const { return _successWords; }
    void SetSuccessWords(std::vector<std::string> words) { _successWords = std::move(words); }
    // The running shrink (with its pause in front), stale when none runs.
    const engine::Tween& SuccessWordTween() const { return _successWordTween; }

    void Start() override;
    void OnDestroy() override;

private:
    void StopAnimations();

    // The text that shows the word. Texts under it (a shadow or face layer) get the same word.
    engine::ObjectRef<engine::Text> _successWord;
    std::vector<std::string> _successWords{"Great", "Excellent", "Perfect", "Amazing", "VeryGood"};
    engine::Tween _successWordTween;
    engine::Tween _growTween;
    std::vector<engine::Text*> _layers;  // reused between shots
};

// A ready-made element under `parent`: a bold, warm yellow word with a deep purple drop shadow,
// in the upper middle of the screen, switched off until a word is shot.
SuccessWordsElement& CreateSuccessWordsElement(engine::Scene& scene, engine::Transform& parent);

}  // namespace crayon
