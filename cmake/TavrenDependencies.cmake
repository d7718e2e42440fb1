# Every third-party library, found once here and exposed as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Network DBus)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavfilter)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET
  x11 x11-xcb xcb xcb-shm xcb-xinput xcb-xfixes xcb-composite xcb-randr xcb-render xcb-xtest
  xcb-image xcb-ewmh xcb-xkb xkbcommon xkbcommon-x11)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(GIFQUANT REQUIRED IMPORTED_TARGET imagequant)

# The small OpenCV set (core, imgproc, objdetect) ships no CMake package of its own.
find_path(OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)
find_library(OPENCV_OBJDETECT_LIB opencv_objdetect REQUIRED)
add_library(tavren_opencv INTERFACE)
target_include_directories(tavren_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(tavren_opencv INTERFACE ${OPENCV_OBJDETECT_LIB} ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB})

find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(GIF_LIB gif REQUIRED)
# The palette quantiser runs on OpenMP; the GIF writer sets its thread count, so it links
# the runtime itself (only the library, not -fopenmp for our sources).
find_package(OpenMP REQUIRED COMPONENTS CXX)
add_library(tavren_gif INTERFACE)
target_include_directories(tavren_gif SYSTEM INTERFACE ${GIF_INCLUDE_DIR})
target_link_libraries(tavren_gif INTERFACE ${GIF_LIB} PkgConfig::GIFQUANT ${OpenMP_CXX_LIBRARIES})

find_package(GTest REQUIRED)
find_package(benchmark QUIET)
