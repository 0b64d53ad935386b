#pragma once

#include "src/utils/log/tal_log.h"

namespace crayon {

// Play-time and ad-impression reports to the service; owned by the event reporter.
class TalGmSessionReporting {
public:
    TalGmSessionReporting() = default;

private:
    TalLog _log{"TalGmSessionReporting", DebugLevels::Debug};
};

}  // namespace crayon
