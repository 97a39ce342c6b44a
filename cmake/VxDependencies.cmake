# Every outside library, found once here. tools/install-deps.sh installs them;
# SDL3, QuickJS and VulkanMemoryAllocator live in a private prefix.
set(VX_DEPS_PREFIX "/opt/vexmoor-deps" CACHE PATH "Private prefix of dependencies Debian 12 lacks")
list(PREPEND CMAKE_PREFIX_PATH "${VX_DEPS_PREFIX}")
set(CMAKE_BUILD_RPATH "${VX_DEPS_PREFIX}/lib")
set(CMAKE_INSTALL_RPATH "${VX_DEPS_PREFIX}/lib")

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL3 3.2 REQUIRED CONFIG)
find_package(QuickJS REQUIRED CONFIG)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(tl-expected REQUIRED)
find_package(glm REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(Vulkan REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Freetype REQUIRED)
find_package(Intl REQUIRED)

pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs>=3.0)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
# inih compiled by tools/install-deps.sh with the settings parser's options (static, in the prefix).
find_library(VX_INIH_LIBRARY libvxinih.a PATHS "${VX_DEPS_PREFIX}/lib" NO_DEFAULT_PATH REQUIRED)
add_library(VxInih::inih STATIC IMPORTED)
set_target_properties(VxInih::inih PROPERTIES
  IMPORTED_LOCATION "${VX_INIH_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${VX_DEPS_PREFIX}/include")
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OPUSFILE REQUIRED IMPORTED_TARGET opusfile)
# The video player decodes through libtheora's older programming interface (theora_*), with the Vorbis decoder.
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theora theoradec)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(MINIUPNPC REQUIRED IMPORTED_TARGET miniupnpc)
# The crash reports' stack traces: libunwind walks the crashing thread's frames and names them.
pkg_check_modules(UNWIND REQUIRED IMPORTED_TARGET libunwind)
# The rich-presence kit, unpacked by tools/install-deps.sh into the prefix (library and header). Only the files
# that talk to it see its header.
find_library(VX_DISCORD_RPC_LIBRARY discord-rpc PATHS "${VX_DEPS_PREFIX}/lib" NO_DEFAULT_PATH REQUIRED)
find_path(VX_DISCORD_RPC_INCLUDE_DIR discord_rpc.h PATHS "${VX_DEPS_PREFIX}/include/DiscordRPC" NO_DEFAULT_PATH
          REQUIRED)

# utfcpp and date are header-only; their headers sit in the system include path.
find_path(UTFCPP_INCLUDE_DIR utf8cpp/utf8.h REQUIRED)
find_path(DATE_INCLUDE_DIR date/date.h REQUIRED)
find_path(VMA_INCLUDE_DIR vk_mem_alloc.h PATHS "${VX_DEPS_PREFIX}/include" REQUIRED)

if(VX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(OpenSSL REQUIRED)
  include(GoogleTest)
endif()
if(VX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
