/*
 * Keeps tables of registered views, tracks the active one and turns that view's notifications into
 * manager events carrying the content type. Initialize makes a view active and subscribes to its
 * Opened and Closed; ContentOpened and ContentClosed answer those and drop their subscription, the
 * latter also leaving the manager idle. Close only announces the closing, so the active state
 * lasts until the view itself reports back. CloseAndDo builds on the Closed event to run one
 * follow-up action a physics step later.
 */
#include "src/kit/navigation/models/content_manager_base.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "src/kit/navigation/models/dictionary_fields.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {

// The demangler returns a malloc'd buffer, hence the std::free deleter; when it fails, the mangled
// name is returned instead.
std::string ClassNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

ContentManagerBase::ContentManagerBase() { Variations.Add(kDefaultVariation, ContentDefinitionDictionary()); }

ContentManagerBase::~ContentManagerBase() = default;

void ContentManagerBase::Fields(engine::FieldVisitor& visitor) { VisitDictionary(visitor, "Variations", Variations); }

void ContentManagerBase::Awake() { OnSceneStart(); }

void ContentManagerBase::OnDestroy() {
    // The handlers capture this, so they must come off the views that outlive the manager; views
    // already gone are skipped.
    for (Attachment& a : _attachments) {
        if (ContentBase* view = a.view.Get()) {
            view->Opened.Remove(a.opened);
            view->Closed.Remove(a.closed);
        }
    }
    _attachments.clear();
}

void ContentManagerBase::OnSceneStart() {
    _typeDictionary.clear();
    for (auto& [contentType, ref] : Definitions()) {
        ContentBase* view = ref.Get();
        if (!view) continue;
        // Dereferencing gives the view's runtime class, so GetDefinition finds a view by its exact
        // class and not by a base of it.
        std::type_index type(typeid(*view));
        if (_typeDictionary.count(type)) {
            // Two views of one class: the index stops at the second, as a failed insertion would.
            Log.Error("Content class " + ClassNameOf(typeid(*view)) + " is registered twice (" + contentType +
                      "); the type index is incomplete.");
            return;
        }
        _typeDictionary.emplace(type, contentType);
    }
}

ContentDefinitionDictionary& ContentManagerBase::Definitions() {
    const std::string variation = kDefaultVariation;
    if (ContentDefinitionDictionary* table = Variations.Find(variation)) return *table;
    Log.Error("Variation " + variation + " definitions does not exist. Fallback to Default.");
    // The fallback is the same table; an empty one stands in for it rather than failing.
    return Variations[kDefaultVariation];
}

void ContentManagerBase::AddDefinition(const std::string& contentType, ContentBase* content,
                                       const std::string& variation) {
    if (!Variations.ContainsKey(variation)) {
        Log.Warning("Variation " + variation + " does not exist. Adding new.");
        Variations.Add(variation, ContentDefinitionDictionary());
    }
    ContentDefinitionDictionary& table = *Variations.Find(variation);
    if (!table.ContainsKey(contentType)) {
        table.Add(contentType, engine::ObjectRef<ContentBase>(content));
        return;
    }
    Log.Error(contentType + " alreadys EXISTS in definitions!");
}

ContentBase* ContentManagerBase::Initialize(ContentParamsPtr contentParams) {
    if (!contentParams) {
        Log.Error("Content Params could NOT be found!");
        return nullptr;
    }
    const engine::ObjectRef<ContentBase>* ref = Definitions().Find(contentParams->ContentType);
    if (!ref) {
        Log.Error("Content Definition could NOT be found!");
        return nullptr;
    }
    ContentBase* view = ref->Get();
    if (!view) {
        // The registered object is gone (or was never set): nothing can be shown for it.
        Log.Error("Content Definition could NOT be found!");
        return nullptr;
    }
    // Copied because contentParams is moved away below, while ActiveViewChanged still needs the
    // type.
    const std::string contentType = contentParams->ContentType;
    // Raised before the switch: handlers still see the previous content, if there is one, through
    // ActiveView and ActiveParams.
    Opening.Invoke(contentType);
    _activeParams = std::move(contentParams);
    _activeView.Reset(view);
    ActiveViewChanged.Invoke(contentType);
    AttachTo(*view);
    return view;
}

void ContentManagerBase::Close() {
    if (ContentBase* view = ActiveView(); view && _activeParams) Closing.Invoke(_activeParams->ContentType);
}

void ContentManagerBase::CloseAndDo(std::function<void()> onClosed) {
    if (!ActiveView()) {
        if (onClosed) onClosed();
        return;
    }
    // A new action replaces a pending one, while an empty onClosed leaves it in place. Calling
    // with A and then B before the content closes uses one subscription and runs only B.
    if (onClosed) _doAfterCloseAction = std::move(onClosed);
    if (!_previousClosedToken)
        _previousClosedToken = Closed.Add([this](const std::string&) { OnPreviousContentClosed(); });
    Close();
}

void ContentManagerBase::OnPreviousContentClosed() {
    // The subscription serves a single close; clearing the token lets the next CloseAndDo
    // subscribe again.
    Closed.Remove(_previousClosedToken);
    _previousClosedToken = {};
    // The manager may be destroyed before the physics step arrives, so the callback holds a
    // reference it can check rather than this.
    engine::ObjectRef<ContentManagerBase> self(this);
    CoroutineController::DoAfterPhysicsStep([self] {
        ContentManagerBase* manager = self.Get();
        if (!manager || !manager->_doAfterCloseAction) return;
        // Taken out of the member before the call, because the action may itself call CloseAndDo
        // and store a successor that clearing afterwards would erase.
        std::function<void()> action = std::move(manager->_doAfterCloseAction);
        manager->_doAfterCloseAction = nullptr;
        action();
    });
}

bool ContentManagerBase::CompareActiveContentType(const std::string& contentType) const {
    ContentBase* view = ActiveView();
    return view && view->ContentType == contentType;
}

void ContentManagerBase::ContentOpened() {
    ContentBase* view = ActiveView();
    if (!view) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // Detached before Opened is raised, so a handler that opens the same view again gets a fresh
    // subscription that is not removed here.
    DetachOpened(*view);
    const std::string contentType = _activeParams ? _activeParams->ContentType : view->ContentType;
    Opened.Invoke(contentType);
    Log.Info("Content Opened: " + contentType);
}

void ContentManagerBase::ContentClosed(bool /*isSuccess*/) {
    ContentBase* view = ActiveView();
    if (!view) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // Copied now, since the parameters are released before Closed is raised.
    const std::string contentType = _activeParams ? _activeParams->ContentType : view->ContentType;
    DetachClosed(*view);
    // The manager becomes idle before Closed is raised: a handler may open the next content, which
    // a later reset would wipe out, and CloseAndDo called from a handler runs its action at once.
    _activeView.Reset();
    _activeParams.reset();
    Closed.Invoke(contentType);
}

ContentManagerBase::Attachment* ContentManagerBase::FindAttachment(ContentBase* view) {
    // The view must be alive as well as match by address, so an entry left by a destroyed view is
    // not taken for a new object at the same address.
    for (Attachment& a : _attachments)
        if (a.view.Raw() == view && a.view.Get()) return &a;
    return nullptr;
}

void ContentManagerBase::AttachTo(ContentBase& view) {
    // One subscription per view and notification: a view that closed before it reported its
    // opening keeps its opened handler, and opening it again must not add a second one.
    Attachment* a = FindAttachment(&view);
    if (!a) {
        // Entries of destroyed views are dropped here, when a new one is needed. The pointer is
        // taken only after the vector has changed, as erasing or growing it would invalidate an
        // earlier one.
        std::erase_if(_attachments, [](const Attachment& x) { return !x.view.Get(); });
        _attachments.push_back(Attachment{engine::ObjectRef<ContentBase>(&view), {}, {}});
        a = &_attachments.back();
    }
    if (!a->opened) a->opened = view.Opened.Add([this] { ContentOpened(); });
    if (!a->closed) a->closed = view.Closed.Add([this](bool isSuccess) { ContentClosed(isSuccess); });
}

// Emptying the token is what lets AttachTo subscribe to this view again.
void ContentManagerBase::DetachOpened(ContentBase& view) {
    if (Attachment* a = FindAttachment(&view); a && a->opened) {
        view.Opened.Remove(a->opened);
        a->opened = {};
    }
}

void ContentManagerBase::DetachClosed(ContentBase& view) {
    if (Attachment* a = FindAttachment(&view); a && a->closed) {
        view.Closed.Remove(a->closed);
        a->closed = {};
    }
}

}  // namespace crayon
