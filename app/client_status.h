#pragma once

#include <string>

#include "engine/platform/settings.h"

namespace crayon {

// Why the game-management client started offline, in a few words for the start-up line: no
// service address, an unreadable CA file, no network, or what the last handshake attempt met
// (host not found, connection refused, certificate refused, the service's refusal with its code
// and message, ...). Empty when nothing tells. Never holds the secret key.
std::string OfflineReason(const engine::GmSettings& settings);

// The one line announcing that a later handshake attempt succeeded.
std::string ClientOnlineLine();

// `text` with every occurrence of `secret` masked.
std::string WithoutSecret(std::string text, const std::string& secret);

}  // namespace crayon
