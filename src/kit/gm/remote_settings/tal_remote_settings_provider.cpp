#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"

#include <memory>

#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void TalRemoteSettingsProvider::DoAfterInitialized(std::function<void()> action) {
    if (!action) return;
    if (IsInitialized) {
        action();
        return;
    }
    Initialized.AddOnce([action = std::move(action)](bool) { action(); });
}

void TalRemoteSettingsProvider::SetRemoteSettingsReceived(bool isSuccess) {
    IsRemoteSettingsReceived = isSuccess;
    RemoteSettingsReceived.Invoke(isSuccess);
    CoroutineController::DoAfterPhysicsStep(
        [this, isSuccess] {
            IsInitialized = true;
            Initialized.Invoke(isSuccess);
        },
        "gmRemoteSettingsInitialization", false);
}

}  // namespace crayon
