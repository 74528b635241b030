# Every outside library, found once here so modules only link imported targets.
# All of them come from Debian's packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# SDL and libcurl are opened when a window, a sound device or a web request
# first needs them (platform/render/sdl_library.cpp, platform/net/
# curl_library.cpp), not at exec: with their own libraries they are some 70
# of the 90 a program linking them maps and relocates before main, which a
# headless level run never uses. So only their headers are taken here.
add_library(fs_sdl2_headers INTERFACE)
target_include_directories(fs_sdl2_headers SYSTEM INTERFACE ${SDL2_INCLUDE_DIRS})
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Bullet's CONFIG package carries a broken relative include path; the module works.
find_package(Bullet MODULE REQUIRED)
if(NOT TARGET fs_bullet)
  add_library(fs_bullet INTERFACE)
  target_include_directories(fs_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(fs_bullet INTERFACE ${BULLET_LIBRARIES})
endif()
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
add_library(fs_curl_headers INTERFACE)
target_include_directories(fs_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
find_package(pugixml CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
# Debian builds tinygltf as a shared library: link it, define no implementation.
find_package(TinyGLTF CONFIG REQUIRED)
if(FS_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(FS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
