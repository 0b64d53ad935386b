# The web build's libraries: SDL2, Dear ImGui and SQLite built for the browser by
# scripts/setup-web.sh from Debian's source packages, and the header-only libraries of the Debian
# packages (GLM, nlohmann-json, stb) copied beside them. OpenGL ES 3 is emscripten's WebGL 2.
set(CRAYON_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web/third_party/install" CACHE PATH
  "Where scripts/setup-web.sh installed the web build's libraries")
if(NOT EXISTS "${CRAYON_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The web libraries are missing in ${CRAYON_WEB_PREFIX}: run scripts/setup-web.sh")
endif()
set(inc "${CRAYON_WEB_PREFIX}/include")
set(lib "${CRAYON_WEB_PREFIX}/lib")

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE "${inc}" "${inc}/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE "${lib}/libSDL2.a")

add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_include_directories(PkgConfig::IMGUI INTERFACE "${inc}/imgui" "${inc}/stb")
target_link_libraries(PkgConfig::IMGUI INTERFACE "${lib}/libimgui.a" PkgConfig::SDL2)

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE "${inc}")
target_link_libraries(SQLite::SQLite3 INTERFACE "${lib}/libsqlite3.a")

# WebGL 2 through emscripten's GLES 3 headers and library.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::EGL INTERFACE IMPORTED)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${inc}/thirdparty")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${inc}/thirdparty")
set(STB_INCLUDE_DIR "${inc}")
set(STB_LIBRARY "${lib}/libstb.a" CACHE FILEPATH "stb_truetype, stb_rect_pack and stb_image_write for the web")
