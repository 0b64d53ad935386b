#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "src/kit/navigation/models/content_base.h"
#include "src/kit/navigation/models/content_params.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Content type -> the view registered under it.
using ContentDefinitionDictionary = SerializableDictionary<std::string, engine::ObjectRef<ContentBase>>;
// Variation name -> its definition table.
using UiVariationsDictionary = SerializableDictionary<std::string, ContentDefinitionDictionary>;

// Base of the panel, popup and overlay managers: the table of registered views, the
// bookkeeping of the one active content and the manager's notifications.
//
// Opening: Initialize (Opening, the active content changes, ActiveViewChanged, the view's
// notifications attached), then the view's open; the view's OnOpened later raises Opened.
// Closing: Close (Closing), the view's close; the view's OnClosed later makes the manager idle
// and raises Closed.
class ContentManagerBase : public engine::Behaviour {
public:
    static constexpr const char* kDefaultVariation = "Default";

    ContentManagerBase();
    ~ContentManagerBase() override;
    // Scene setup: "Variations", each a table from content type to the view in the same tree.
    void Fields(engine::FieldVisitor& visitor) override;

    UiVariationsDictionary Variations;

    const ContentParamsPtr& ActiveParams() const { return _activeParams; }
    ContentBase* ActiveView() const { return _activeView.Get(); }

    engine::Event<const std::string&> Opening;
    engine::Event<const std::string&> Opened;
    engine::Event<const std::string&> Closing;
    engine::Event<const std::string&> Closed;
    engine::Event<const std::string&> ActiveViewChanged;

    // Component name "ContentManagerBase", threshold Info.
    TalLog Log{"ContentManagerBase", DebugLevels::Info};

    // The definition table of the selected variation ("Default").
    ContentDefinitionDictionary& Definitions();
    // Registers a view at run time; views added this way are not in the type index.
    void AddDefinition(const std::string& contentType, ContentBase* content,
                       const std::string& variation = kDefaultVariation);
    // The registered view of class T. A class that is not indexed throws std::out_of_range; a
    // registered view of another class throws std::bad_cast.
    template <class T>
    T* GetDefinition();

    // Makes a registered content the active one; null (and an error) when the parameters are
    // absent or the type is not registered. For the concrete managers' open operations.
    virtual ContentBase* Initialize(ContentParamsPtr contentParams);
    // Raises Closing for the active content; the managers close their view after this.
    virtual void Close();
    // Closes the active content and runs onClosed one physics step after it has closed (at
    // once when nothing is active). Only the latest action of overlapping calls runs.
    void CloseAndDo(std::function<void()> onClosed);
    bool CompareActiveContentType(const std::string& contentType) const;

    // Handlers of the active view's notifications.
    virtual void ContentOpened();
    virtual void ContentClosed(bool isSuccess);

    void Awake() override;
    void OnDestroy() override;

protected:
    // The scene-start hook: builds the type index.
    virtual void OnSceneStart();

private:
    struct Attachment {
        engine::ObjectRef<ContentBase> view;
        engine::EventToken opened, closed;
    };
    Attachment* FindAttachment(ContentBase* view);
    void AttachTo(ContentBase& view);
    void DetachOpened(ContentBase& view);
    void DetachClosed(ContentBase& view);
    void OnPreviousContentClosed();

    std::map<std::type_index, std::string> _typeDictionary;
    ContentParamsPtr _activeParams;
    engine::ObjectRef<ContentBase> _activeView;
    std::function<void()> _doAfterCloseAction;
    engine::EventToken _previousClosedToken;
    std::vector<Attachment> _attachments;
};

template <class T>
T* ContentManagerBase::GetDefinition() {
    auto it = _typeDictionary.find(std::type_index(typeid(T)));
    if (it == _typeDictionary.end())
        throw std::out_of_range(std::string("No content definition is indexed for class ") + typeid(T).name());
    ContentBase* view = nullptr;
    if (auto* ref = Definitions().Find(it->second)) view = ref->Get();
    if (!view) return nullptr;
    T* typed = dynamic_cast<T*>(view);
    if (!typed) throw std::bad_cast();
    return typed;
}

}  // namespace crayon
