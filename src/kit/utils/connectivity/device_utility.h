#pragma once

#include <string>

namespace crayon {

// The three device facts the game-management client sends with its requests.
class DeviceUtility {
public:
    // The engine's description of the operating system.
    static std::string GetDeviceOs();
    // The engine's device model text.
    static std::string GetDeviceModel();
    // The engine's lasting device id: on Android the secure setting "android_id" read through
    // the engine's bridge, elsewhere the engine's own id kept in the preference store.
    static std::string GetDeviceUniqueId();
};

}  // namespace crayon
