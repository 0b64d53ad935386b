#pragma once

#include <string>
#include <string_view>

#include "src/kit/gm/tal_gm_controller_base.h"

namespace crayon {

// The game's lifecycle component of the game-management client. The scene holds exactly one.
class TalGmController : public TalGmControllerBase {
public:
    std::string_view TypeName() const override { return "TalGmController"; }

protected:
    void OnAwake() override { TalGmControllerBase::OnAwake(); }
    void OnPause(bool paused) override { TalGmControllerBase::OnPause(paused); }
    void OnFocus(bool focused) override { TalGmControllerBase::OnFocus(focused); }
    void OnQualitySettingsApplied(int qualitySetting) override {
        TalGmControllerBase::OnQualitySettingsApplied(qualitySetting);
    }
    std::string ConcreteName() const override { return "TalGmController"; }
};

}  // namespace crayon
