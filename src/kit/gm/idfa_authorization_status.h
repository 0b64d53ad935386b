#pragma once

namespace crayon {

// The user's answer to the platform's ad-tracking request. NotNecessary where the platform has
// no such request (this one).
enum class IDFAAuthorizationStatus : int {
    NotNecessary = -1,
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

}  // namespace crayon
