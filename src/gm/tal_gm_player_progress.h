#pragma once

#include "src/utils/log/tal_log.h"

namespace crayon {

// Time spent per level and before the first level, reported to the service. Made by TalGm's
// constructor, reached as TalGm::PlayerProgress.
class TalGmPlayerProgress {
public:
    explicit TalGmPlayerProgress(bool isPersistent) : _isPersistent(isPersistent) {}

    bool IsPersistent() const { return _isPersistent; }
    TalLog Log{"TalGm", DebugLevels::Debug};

private:
    bool _isPersistent;
};

}  // namespace crayon
