#pragma once

#include <memory>

#include "src/gm/tal_gm_session_reporting.h"
#include "src/utils/log/tal_log.h"

namespace crayon {

// One-off player facts to the service (advertising id, push token, A/B changes); owns the
// session reporter. Made by TalGm's constructor, reached as TalGm::Reporting.
class TalGmReporting {
public:
    static constexpr float kRetryInterval = 10.f;

    TalGmReporting() : _sessionReporting(std::make_unique<TalGmSessionReporting>()) {}

    TalGmSessionReporting& SessionReporting() { return *_sessionReporting; }
    TalLog Log{"TalGm", DebugLevels::Debug};

private:
    std::unique_ptr<TalGmSessionReporting> _sessionReporting;
};

}  // namespace crayon
