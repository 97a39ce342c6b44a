# Sound: the per-frame update with 64 positional samples following their objects, on OpenAL Soft's null output.
pkg_check_modules(BENCH_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(BENCH_OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(BENCH_VORBIS REQUIRED IMPORTED_TARGET vorbis)
vx_bench(bench_sound SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_bench.cpp
  LIBS vx_sound PkgConfig::BENCH_VORBISENC PkgConfig::BENCH_VORBIS PkgConfig::OGG PkgConfig::BENCH_OPUS)
target_include_directories(bench_sound PRIVATE "${CMAKE_SOURCE_DIR}")
