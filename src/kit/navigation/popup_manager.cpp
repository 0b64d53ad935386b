/*
 * Keeps popup requests in one wait list and shows them one at a time. Register and Restore add an
 * entry and start OpenFromQueue, a coroutine that waits for ShouldOpen, checks that no popup is
 * active and that the panel has finished animating, then passes the front entry to OpenEntry. A
 * closed popup comes back through ContentClosed, which starts the coroutine again. When the panel
 * blocks the front entry or is still animating, the run ends and a panel event starts the next
 * one. Open goes past the list and replaces the shown popup.
 */
#include "src/kit/navigation/popup_manager.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/core/fields.h"
#include "engine/ui/canvas.h"
#include "src/kit/navigation/models/dictionary_fields.h"
#include "src/kit/navigation/models/panel_animations_handler.h"
#include "src/kit/navigation/models/panel_view.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

PopupManager::ViewInfo PopupManager::ViewInfo::CreateOpenInfo(PopupParamsPtr parameters) {
    ViewInfo info;
    info.Params = std::move(parameters);
    return info;
}

// Takes the parameters from the view's last opening. They stay null when there is no manager, the
// type is unregistered, the view is gone or it holds no PopupParams; Restore refuses such an
// entry.
PopupManager::ViewInfo PopupManager::ViewInfo::CreateRestoreInfo(const std::string& contentType, std::any restoreArgs) {
    ViewInfo info;
    info.Restore = true;
    info.RestoreArgs = std::move(restoreArgs);
    PopupManager* manager = Nav::Popup();
    if (!manager) return info;
    // An unregistered type has no earlier opening to bring back.
    if (const auto* ref = manager->Definitions().Find(contentType))
        if (ContentBase* view = ref->Get()) info.Params = std::dynamic_pointer_cast<PopupParams>(view->Params());
    return info;
}

bool PopupManager::ViewInfo::operator==(const ViewInfo& other) const {
    // Entries without parameters match only when both lack them and the flags agree. Otherwise the
    // content type and the flag decide: two openings of one type are equal even if ForceShow
    // differs, but an opening and a restore are not.
    if (!Params || !other.Params) return Params == other.Params && Restore == other.Restore;
    return *Params == *other.Params && Restore == other.Restore;
}

void PopupManager::Fields(engine::FieldVisitor& visitor) {
    ContentManagerBase::Fields(visitor);
    visitor.Visit("_popupsWithTransparentBackground", _popupsWithTransparentBackground);
    VisitDictionary(visitor, "_panelBlackListDictionary", _panelBlackListDictionary);
    visitor.Visit("_noDuplicateList", _noDuplicateList);
}

bool PopupManager::ListContainer::Contains(const std::string& value) const {
    return std::find(List.begin(), List.end(), value) != List.end();
}

void PopupManager::OnSceneStart() {
    ContentManagerBase::OnSceneStart();
    if (auto* canvas = GetGameObject().GetComponentInParent<engine::Canvas>()) _parentOrder = canvas->GetSortingOrder();
}

void PopupManager::OnDestroy() {
    // Both subscriptions capture `this`, so they must be removed before the manager goes, or a
    // later panel event would call into a destroyed object.
    if (auto* panels = static_cast<PanelManager*>(_panelManager.Get()); panels && _panelOpeningToken)
        panels->Opening.Remove(_panelOpeningToken);
    _panelOpeningToken = {};
    StopWaitingForPanelAnimations();
    ContentManagerBase::OnDestroy();
}

PopupView* PopupManager::ActivePopupView() const { return dynamic_cast<PopupView*>(ActiveView()); }

void PopupManager::Register(const std::string& contentType, NavigationType navigationType) {
    Register(std::make_shared<PopupParams>(contentType, navigationType, false));
}

void PopupManager::Register(PopupParamsPtr popupToBeOpened) {
    if (!popupToBeOpened) {
        ContentManagerBase::Log.Error("Content Params could NOT be found!");
        return;
    }
    Log.Debug("REGISTER POPUP: " + popupToBeOpened->ToString());
    ViewInfo info = ViewInfo::CreateOpenInfo(popupToBeOpened);
    const std::string& contentType = popupToBeOpened->ContentType;
    // Only listed types are limited to one, shown or waiting; other types may wait several times.
    if (_noDuplicateList.Contains(contentType)) {
        bool shown = ActiveParams() && ActiveParams()->ContentType == contentType;
        if (shown || ExistsInQueue(contentType)) {
            Log.Error("Same content with type " + contentType + " exists in queue. Discarding...");
            return;
        }
    }
    // Raised for each accepted request, even one that then has to wait, but not for a discarded
    // duplicate.
    IncomingPopupScreen.Invoke();
    // A request that cannot be shown now goes to the front.
    if (IsBlacklisted(popupToBeOpened.get()) || !ShouldOpen(false))
        popupToBeOpened->NavigationType = NavigationType::Stack;
    // Entries leave from the front, so stacked requests show newest first: with A and B enqueued,
    // pushing C gives C, A, B. The check above ran before the insertion and judged the entry then
    // at the front. A shown popup alone does not count as blocking, so a Queue request made
    // meanwhile still joins the back.
    if (popupToBeOpened->NavigationType == NavigationType::Stack) _waitStackQueue.Push(std::move(info));
    else _waitStackQueue.Enqueue(std::move(info));
    StartOpenFromQueue(false);
}

// Goes to the front whatever navigation type the parameters carry and is not checked against the
// no-duplicate list. True means the entry was queued, not that the popup is already visible.
bool PopupManager::Restore(const std::string& contentType, std::any restoreArgs) {
    ViewInfo info = ViewInfo::CreateRestoreInfo(contentType, std::move(restoreArgs));
    if (!info.Params) {
        Log.Error("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!");
        return false;
    }
    Log.Debug("REGISTER POPUP FOR RESTORE: " + info.Params->ToString());
    IncomingPopupScreen.Invoke();
    _waitStackQueue.Push(std::move(info));
    StartOpenFromQueue(false);
    return true;
}

// Only the front entry is judged, so a blacklisted front also holds back allowed entries behind
// it. A front with ForceShow passes the blacklist but still needs ShouldOpenPopup. With
// `shouldRegisterForPanelOpen` set, a blacklisted case also subscribes to the next panel opening
// and stops the waiting coroutine; without it the call is a plain question, as Register needs.
bool PopupManager::ShouldOpen(bool shouldRegisterForPanelOpen) {
    const ViewInfo* front = _waitStackQueue.PeekStack();
    if (ShouldOpenPopup && front && front->Params && front->Params->ForceShow) return true;
    if (ActiveView() && IsBlacklisted(dynamic_cast<const PopupParams*>(ActiveParams().get()))) {
        if (shouldRegisterForPanelOpen) return RegisterForPanelOpen();
        return false;
    }
    // An empty list can pass, which lets OpenFromQueue reach its Pop and raise AllPopupsClosed.
    if (!front) return ShouldOpenPopup;
    bool blacklisted = IsBlacklisted(front->Params.get());
    if (shouldRegisterForPanelOpen && blacklisted) return RegisterForPanelOpen();
    return ShouldOpenPopup && !blacklisted;
}

// Replaces polling with an event: while the same panel stays, its blacklist would give the same
// answer every frame. PanelOnOpened starts a new run. The result is always false, so ShouldOpen
// can return it directly.
bool PopupManager::RegisterForPanelOpen() {
    WaitForPanelOpening();
    if (CoroutineController::Coroutines().count(kOpenFromQueueKey))
        CoroutineController::StopCoroutine(kOpenFromQueueKey);
    return false;
}

void PopupManager::WaitForPanelOpening() {
    // The wait resumes when the next panel starts opening.
    if (PanelManager* panels = Nav::Panel(); panels && !_panelOpeningToken) {
        // Remembered so that the handler is later removed from the manager it was added to, even
        // if Nav finds another by then. The token check above keeps repeated waits at one handler.
        _panelManager.Reset(panels);
        _panelOpeningToken = panels->Opening.Add([this](const std::string& type) { PanelOnOpened(type); });
    }
}

// The list is looked up by the active panel's content type, so the answer changes with the panel.
// Missing parameters, no panel or no list for it all mean not blacklisted.
bool PopupManager::IsBlacklisted(const PopupParams* parameters) const {
    if (!parameters) return false;
    PanelManager* panels = Nav::Panel();
    ContentBase* panel = panels ? panels->ActiveView() : nullptr;
    if (!panel) return false;
    const ListContainer* list = _panelBlackListDictionary.Find(panel->ContentType);
    return list && list->Contains(parameters->ContentType);
}

void PopupManager::StartOpenFromQueue(bool skipAnimations) {
    CoroutineController::StartCoroutine(
        OpenFromQueue(engine::ObjectRef<PopupManager>(this), skipAnimations).Named("PopupManager", "OpenFromQueue"),
        true);
}

// The inner loop asks ShouldOpen once per frame until it agrees; the outer loop comes round again
// only after an entry was dropped. With `skipAnimations` the panel's animations are not checked.
// The routine holds a reference instead of a pointer because the manager can go during a wait.
engine::Routine PopupManager::OpenFromQueue(engine::ObjectRef<PopupManager> self, bool skipAnimations) {
    bool heldBackRaised = false;
    // Nothing is shown and nothing can be for now: said once per run, not every frame.
    auto heldBack = [&heldBackRaised](PopupManager& manager) {
        if (heldBackRaised || manager.ActiveView()) return;
        heldBackRaised = true;
        manager.WaitingPopupsHeldBack.Invoke();
    };
    for (;;) {
        for (;;) {
            PopupManager* manager = self.Get();
            if (!manager) co_return;
            bool shouldOpen = manager->ShouldOpen(true);
            // A blacklisted front has stopped this routine inside ShouldOpen; it still runs
            // up to its next wait.
            if (!shouldOpen) heldBack(*manager);
            // The wait comes even after a yes, so a popup opens at the end of the frame at the
            // earliest. The manager and the active view are therefore looked up again afterwards.
            co_await engine::WaitForEndOfFrame();
            if (shouldOpen) break;
        }
        PopupManager* manager = self.Get();
        if (!manager || manager->ActiveView()) co_return;  // the next attempt comes when it closes

        if (!skipAnimations) {
            PanelManager* panels = Nav::Panel();
            auto* panel = panels ? dynamic_cast<PanelView*>(panels->ActiveView()) : nullptr;
            // Casting a null panel gives null, so without a panel, or with one that has no such
            // animations, the popup opens without waiting.
            auto* handler = dynamic_cast<IPanelAnimationsHandler*>(panel);
            if (handler && !handler->IsAnimationsFinished()) {
                manager->WaitForPanelAnimations(*panel);
                if (!manager->IsQueueStackEmpty()) heldBack(*manager);
                // The run ends instead of polling; the end of the animations or the next panel
                // opening starts another.
                co_return;
            }
        }
        // An earlier run may have left its subscription behind; its notice would otherwise start a
        // needless run.
        manager->StopWaitingForPanelAnimations();

        std::optional<ViewInfo> info = manager->_waitStackQueue.Pop();
        if (!info) {
            manager->AllPopupsClosed.Invoke();
            co_return;
        }
        // A request that can never show (unregistered, its view gone or no popup) is dropped,
        // so that it neither holds back every later one nor stays behind as the active popup.
        if (!manager->OpenEntry(*info) && !manager->ActiveView()) continue;
        // One run shows one popup. The next entry gets its turn through ContentClosed.
        co_return;
    }
}

// Null for an unregistered type, a view that is gone or one that is not a popup, so callers can
// decide before closing or initializing something.
PopupView* PopupManager::ShowablePopupView(const std::string& contentType) {
    const engine::ObjectRef<ContentBase>* ref = Definitions().Find(contentType);
    return ref ? dynamic_cast<PopupView*>(ref->Get()) : nullptr;
}

PopupView* PopupManager::OpenEntry(const ViewInfo& info) {
    if (info.Params && !ShowablePopupView(info.Params->ContentType)) {
        ContentManagerBase::Log.Error("Content Definition could NOT be found!");
        return nullptr;
    }
    ContentBase* view = Initialize(info.Params);
    if (!view) return nullptr;
    // Set before the view opens, so that OpenPopup can already read its order. Initialize must
    // have given no view for missing parameters, since they are used here unchecked.
    info.Params->SortingOrder = CurrentOrder();
    // Rests on the check above, which found a PopupView registered under this type.
    auto* popup = static_cast<PopupView*>(view);
    bool shown = info.Restore ? popup->RestorePopup(info.RestoreArgs) : popup->OpenPopup(info.Params);
    return shown ? popup : nullptr;
}

// Consults neither the wait list nor ShouldOpen, so blacklists and ShouldOpenPopup do not hold
// this popup back. The navigation type is only stored in the parameters.
PopupView* PopupManager::Open(const std::string& contentType, NavigationType navigationType) {
    // One popup is visible and tracked at a time: the shown one goes first, as its close would
    // (not for a type that cannot show).
    if (ActiveView() && ShowablePopupView(contentType)) CloseNow();
    return OpenEntry(ViewInfo::CreateOpenInfo(std::make_shared<PopupParams>(contentType, navigationType, false)));
}

void PopupManager::Close() {
    Log.Debug("Closing...");
    ContentManagerBase::Close();
    if (PopupView* view = ActivePopupView()) {
        Log.Warning("Closing active view...", "Close");
        // With the animated close of PopupView the popup stays active until the animation ends, so
        // waiting entries get their turn only then.
        view->ClosePopup();
    }
}

void PopupManager::CloseNow() {
    Log.Debug("Closing Now!");
    ContentManagerBase::Close();
    if (PopupView* view = ActivePopupView()) {
        Log.Warning("Closing active view Now!", "Close");
        view->ClosePopupNow();
    }
}

void PopupManager::Close(const std::string& contentType) {
    // Refuses only when a different popup is active. With none active the call goes on to Close,
    // which then finds no view to close.
    if (ActiveView() && ActiveView()->ContentType != contentType) {
        Log.Warning("Popup is NOT active: " + contentType);
        return;
    }
    Close();
}

void PopupManager::CloseNow(const std::string& contentType) {
    if (ActiveView() && ActiveView()->ContentType != contentType) {
        Log.Warning("Popup is NOT active: " + contentType);
        return;
    }
    CloseNow();
}

void PopupManager::CloseButtonClicked() {
    PopupView* view = ActivePopupView();
    if (!view) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    view->CloseButtonClicked();
}

// Throws for an unknown type or a view of another class, where ShowablePopupView answers null; a
// registered view that is gone gives null here too.
PopupView* PopupManager::GetPopupView(const std::string& contentType) {
    const engine::ObjectRef<ContentBase>* ref = Definitions().Find(contentType);
    if (!ref) throw std::out_of_range("No popup is registered under " + contentType);
    ContentBase* view = ref->Get();
    if (!view) return nullptr;
    auto* popup = dynamic_cast<PopupView*>(view);
    if (!popup) throw std::bad_cast();
    return popup;
}

// Sees waiting entries only. A shown popup has already left the list, which is why Register tests
// the active one separately.
bool PopupManager::ExistsInQueue(const std::string& contentType) const {
    StackQueue<ViewInfo> copy(_waitStackQueue);
    for (const ViewInfo& info : copy)
        if (info.Params && info.Params->ContentType == contentType) return true;
    return false;
}

void PopupManager::ContentClosed(bool isSuccess) {
    ContentManagerBase::ContentClosed(isSuccess);
    engine::ObjectRef<PopupManager> self(this);
    // The base handles the close first, because OpenFromQueue gives up while a popup is active.
    // The manager may be gone by the time the step has passed, hence the reference.
    CoroutineController::DoAfterPhysicsStep([self] {
        if (PopupManager* manager = self.Get()) manager->StartOpenFromQueue(false);
    });
}

void PopupManager::PanelOnOpened(const std::string& /*contentType*/) {
    if (auto* panels = static_cast<PanelManager*>(_panelManager.Get()); panels && _panelOpeningToken)
        panels->Opening.Remove(_panelOpeningToken);
    // The subscription serves once. If the new panel blocks the front entry too, the run started
    // here subscribes again.
    _panelOpeningToken = {};
    StartOpenFromQueue(false);
}

void PopupManager::WaitForPanelAnimations(PanelView& panel) {
    // Only the panel shown now can end the wait: a notice of an earlier panel is let go.
    if (_animationsPanel.Get() != &panel) {
        // Repeated waits on the same panel skip this block and keep their one subscription; a
        // different panel first releases the old one. The caller has already checked that the
        // panel implements the handler interface.
        StopWaitingForPanelAnimations();
        auto* handler = dynamic_cast<IPanelAnimationsHandler*>(&panel);
        _animationsPanel.Reset(&panel);
        _animationsToken =
            handler->AllAnimationsFinished().Add([this](bool isSkipped) { OnAllPanelAnimationsFinished(isSkipped); });
    }
    // A panel change ends the wait too; the next panel is looked at afresh.
    WaitForPanelOpening();
}

// May be called when nothing is awaited: an empty panel reference gives no handler, and only the
// fields are cleared.
void PopupManager::StopWaitingForPanelAnimations() {
    if (auto* handler = dynamic_cast<IPanelAnimationsHandler*>(_animationsPanel.Get()); handler && _animationsToken)
        handler->AllAnimationsFinished().Remove(_animationsToken);
    _animationsToken = {};
    _animationsPanel.Reset();
}

void PopupManager::OnAllPanelAnimationsFinished(bool /*isSkipped*/) {
    StopWaitingForPanelAnimations();
    // True keeps the new run from asking the panel about its animations again. The blacklist and
    // ShouldOpenPopup still apply to it.
    StartOpenFromQueue(true);
}

}  // namespace crayon
