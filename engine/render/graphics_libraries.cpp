#include "engine/render/graphics_libraries.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The GL driver (Mesa's EGL, its gallium/swrast driver and the LLVM it compiles shaders with)
// keeps state in its own globals that it never frees. SDL unloads those libraries when its
// video subsystem stops, which turns that state into leaks for leak checkers and makes every
// later window load and start the whole driver again. Pinning the graphics libraries that are
// loaded once a context exists keeps them for the life of the process; nothing new is loaded.
void PinGraphicsLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            std::string_view file = path.substr(path.rfind('/') + 1);
            static constexpr std::string_view kParts[] = {"EGL",    "GLES", "libGL", "gallium", "_dri",
                                                          "dri.so", "LLVM", "glapi", "mesa"};
            for (std::string_view part : kParts)
                if (!file.empty() && file.find(part) != std::string_view::npos) {
                    static_cast<std::vector<std::string>*>(data)->emplace_back(path);
                    break;
                }
            return 0;
        },
        &names);
    // Opened after the walk: the loader's lock is held during it.
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace engine
