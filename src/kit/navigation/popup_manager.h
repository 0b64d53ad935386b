#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/routines/routine.h"
#include "src/kit/navigation/models/content_manager_base.h"
#include "src/kit/navigation/models/navigation_type.h"
#include "src/kit/navigation/models/popup_params.h"
#include "src/kit/navigation/models/popup_view.h"
#include "src/kit/navigation/models/stack_queue.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

class PanelView;

// Shows one popup at a time over the current panel. Requests go into a wait list (Queue at the
// back, Stack at the front) and the front is shown whenever no popup is shown and the active
// panel allows it. A per-panel blacklist holds chosen popups back, a no-duplicate list drops a
// second request for a popup already shown or waiting, and a popup shown before can be
// restored with its old parameters.
class PopupManager : public ContentManagerBase {
public:
    std::string_view TypeName() const override { return "PopupManager"; }
    // Scene setup: the variations, "_popupsWithTransparentBackground", "_panelBlackListDictionary"
    // and "_noDuplicateList".
    void Fields(engine::FieldVisitor& visitor) override;

    // One waiting request.
    struct ViewInfo {
        PopupParamsPtr Params;
        bool Restore = false;
        std::any RestoreArgs;

        static ViewInfo CreateOpenInfo(PopupParamsPtr parameters);
        // Params are those the registered view holds from its last opening, or none.
        static ViewInfo CreateRestoreInfo(const std::string& contentType, std::any restoreArgs);
        bool operator==(const ViewInfo& other) const;
    };
    struct ListContainer {
        std::vector<std::string> List;
        ListContainer() = default;
        explicit ListContainer(std::vector<std::string> list) : List(std::move(list)) {}
        bool Contains(const std::string& value) const;
        void Fields(engine::FieldVisitor& visitor) { visitor.Visit("List", List); }
    };
    // Panel content type -> popup content types held back while that panel is active.
    using PanelBlackListDictionary = SerializableDictionary<std::string, ListContainer>;

    static constexpr const char* kOpenFromQueueKey = "PopupManagerOpenFromQueue";

    // Raised for every request accepted into the wait list.
    engine::Event<> IncomingPopupScreen;
    // Raised when the wait list is found empty with no popup shown.
    engine::Event<> AllPopupsClosed;
    // Raised when no popup is shown and the waiting ones are held back for now (blacklisted by
    // the panel, opening switched off, or waiting for the panel's animations): the screen is
    // as idle as with an empty list.
    engine::Event<> WaitingPopupsHeldBack;

    TalLog Log{"PopupManager", DebugLevels::Info};
    // While false no popup is taken from the wait list (forced ones aside).
    bool ShouldOpenPopup = true;

    // Scene set-up.
    std::vector<std::string>& PopupsWithTransparentBackground() { return _popupsWithTransparentBackground; }
    PanelBlackListDictionary& PanelBlackList() { return _panelBlackListDictionary; }
    ListContainer& NoDuplicateList() { return _noDuplicateList; }

    PopupView* ActivePopupView() const;
    int CurrentOrder() const { return _parentOrder + 5; }
    bool IsQueueStackEmpty() const { return _waitStackQueue.Count() == 0; }
    const StackQueue<ViewInfo>& WaitList() const { return _waitStackQueue; }

    void Register(const std::string& contentType, NavigationType navigationType = NavigationType::Stack);
    void Register(PopupParamsPtr popupToBeOpened);
    bool Restore(const std::string& contentType, std::any restoreArgs = {});
    // Whether the front of the wait list may be shown now.
    bool ShouldOpen(bool shouldRegisterForPanelOpen = false);
    // Opens at once, past the wait list; a popup already shown is closed first, at once. A type
    // that cannot show (unregistered, its view gone or no popup) is refused and changes nothing.
    PopupView* Open(const std::string& contentType, NavigationType navigationType = NavigationType::Stack);
    void Close() override;
    void Close(const std::string& contentType);
    void CloseNow();
    void CloseNow(const std::string& contentType);
    void CloseButtonClicked();
    // Throws std::out_of_range for an unregistered type and std::bad_cast for a view that is
    // not a popup.
    PopupView* GetPopupView(const std::string& contentType);
    void EmptyQueue() { _waitStackQueue.Clear(); }
    bool ExistsInQueue(const std::string& contentType) const;

    void ContentClosed(bool isSuccess) override;
    void OnDestroy() override;

protected:
    void OnSceneStart() override;

private:
    static engine::Routine OpenFromQueue(engine::ObjectRef<PopupManager> self, bool skipAnimations);
    void StartOpenFromQueue(bool skipAnimations);
    bool IsBlacklisted(const PopupParams* parameters) const;
    bool RegisterForPanelOpen();
    // The registered view of the type when it can be shown as a popup, else null.
    PopupView* ShowablePopupView(const std::string& contentType);
    PopupView* OpenEntry(const ViewInfo& info);
    void WaitForPanelOpening();
    void PanelOnOpened(const std::string& contentType);
    void WaitForPanelAnimations(PanelView& panel);
    void StopWaitingForPanelAnimations();
    void OnAllPanelAnimationsFinished(bool isSkipped);

    std::vector<std::string> _popupsWithTransparentBackground;
    PanelBlackListDictionary _panelBlackListDictionary;
    ListContainer _noDuplicateList;
    StackQueue<ViewInfo> _waitStackQueue;
    int _parentOrder = 0;
    engine::EventToken _panelOpeningToken;
    engine::ObjectRef<engine::Behaviour> _panelManager;  // the one _panelOpeningToken belongs to
    engine::ObjectRef<PanelView> _animationsPanel;
    engine::EventToken _animationsToken;
};

}  // namespace crayon
