#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/event.h"

namespace crayon {

// What the analytics subsystem needs from the game-management client and its tracking
// authorization. The client is built on top of analytics (it reports through it), so analytics
// cannot call it directly; the application installs these hooks when it assembles the client
// (see app/analytics_setup.cpp). Until they are installed the client counts as never
// initialised: actions queued behind it never run and nothing reaches GameAnalytics.
struct TalAnalyticsGmLink {
    // Values of the tracking-authorization status, as the client defines them.
    enum class AuthorizationStatus { NotNecessary = -1, NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    // Runs the action once the client is initialised (at once when it already is).
    static inline std::function<void(std::function<void()>)> DoAfterInitialized;
    // The player id the handshake gave.
    static inline std::function<int64_t()> PlayerId;
    // True in the first session as the client's configuration defines it.
    static inline std::function<bool()> IsFirstSession;

    static inline std::function<bool()> IsAuthorizationNeeded;
    static inline std::function<AuthorizationStatus()> CurrentAuthorizationStatus;
    // Raised by the installer when the tracking-authorization status changes.
    static inline engine::Event<AuthorizationStatus>& AuthorizationStatusChanged =
        *new engine::Event<AuthorizationStatus>();

    // Helpers that read safely when a hook is missing.
    static void RunAfterInitialized(std::function<void()> action) {
        if (DoAfterInitialized && action) DoAfterInitialized(std::move(action));
    }
    static int64_t CurrentPlayerId() { return PlayerId ? PlayerId() : 0; }
    static bool FirstSession() { return IsFirstSession && IsFirstSession(); }
    static bool AuthorizationNeeded() { return IsAuthorizationNeeded && IsAuthorizationNeeded(); }
    static AuthorizationStatus Status() {
        return CurrentAuthorizationStatus ? CurrentAuthorizationStatus() : AuthorizationStatus::NotNecessary;
    }

    static void Reset() {
        DoAfterInitialized = nullptr;
        PlayerId = nullptr;
        IsFirstSession = nullptr;
        IsAuthorizationNeeded = nullptr;
        CurrentAuthorizationStatus = nullptr;
        AuthorizationStatusChanged.Clear();
    }
};

}  // namespace crayon
