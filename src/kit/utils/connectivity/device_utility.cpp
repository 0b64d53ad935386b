/*
 * Passes three device queries straight to the engine's device information and stores nothing, so
 * each call asks the engine again.
 */
#include "src/kit/utils/connectivity/device_utility.h"

#include "engine/platform/device_info.h"

namespace crayon {

std::string DeviceUtility::GetDeviceOs() { return engine::DeviceInfo::OperatingSystem(); }

std::string DeviceUtility::GetDeviceModel() { return engine::DeviceInfo::DeviceModel(); }

std::string DeviceUtility::GetDeviceUniqueId() { return engine::DeviceInfo::DeviceUniqueId(); }

}  // namespace crayon
