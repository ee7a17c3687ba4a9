# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake):
# lumidaisy.scr on Allegro's Windows port and the real Win32 API, and the
# Windows-side programs of the tests that run under Wine.
#
# LUMIDAISY_ALLEGRO_DIR: a static Allegro 4.4 for Windows (include/,
# lib/liballeg.a), as scripts/build-allegro-win.sh installs it.

set(LUMIDAISY_ALLEGRO_DIR "" CACHE PATH "Static Allegro 4.4 for Windows (scripts/build-allegro-win.sh)")
if(NOT EXISTS "${LUMIDAISY_ALLEGRO_DIR}/lib/liballeg.a")
  message(FATAL_ERROR "LUMIDAISY_ALLEGRO_DIR must name a static Allegro for Windows; run scripts/build-windows.sh")
endif()

add_library(allegro_win STATIC IMPORTED)
set_target_properties(allegro_win PROPERTIES
  IMPORTED_LOCATION "${LUMIDAISY_ALLEGRO_DIR}/lib/liballeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${LUMIDAISY_ALLEGRO_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS "ALLEGRO_STATICLINK;ALLEGRO_NO_MAGIC_MAIN"
  INTERFACE_LINK_LIBRARIES "ddraw;dinput;dxguid;dsound;winmm;ole32;comdlg32;gdi32;user32;kernel32")

include_directories(${CMAKE_SOURCE_DIR})

add_library(lumidaisy_core STATIC
  scene/state.cpp
  scene/cancel.cpp
  scene/palette.cpp
  scene/scene.cpp
  scene/style_table.cpp
  scene/styles_geometric.cpp
  scene/styles_moire.cpp
  scene/styles_raster.cpp
  scene/peace.cpp
  settings/config.cpp
  platform/win32/services.cpp
)
target_link_libraries(lumidaisy_core PUBLIC allegro_win)

add_library(lumidaisy_app STATIC
  app/cmdline.cpp
  app/entry.cpp
  app/saver.cpp
  app/screenshot.cpp
  app/present.cpp
  app/preview.cpp
  app/settings.cpp
)
target_link_libraries(lumidaisy_app PUBLIC lumidaisy_core)

# The thumbnails and the icon for the resource script, from the same
# generator as the X11 build's, compiled for the build machine.
set(win_generated ${CMAKE_BINARY_DIR}/generated)
set(host_make_resources ${CMAKE_BINARY_DIR}/host/make_resources)
set(win_pictures
  ${win_generated}/bitmap_107.bmp ${win_generated}/bitmap_108.bmp
  ${win_generated}/bitmap_109.bmp ${win_generated}/bitmap_110.bmp
  ${win_generated}/bitmap_111.bmp ${win_generated}/bitmap_112.bmp
  ${win_generated}/bitmap_113.bmp ${win_generated}/bitmap_114.bmp
  ${win_generated}/bitmap_115.bmp ${win_generated}/bitmap_116.bmp
  ${win_generated}/icon.ico)
add_custom_command(
  OUTPUT ${host_make_resources}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND c++ -std=c++17 -O2 -o ${host_make_resources} ${CMAKE_SOURCE_DIR}/tools/make_resources.cpp -lm
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_resources.cpp
  COMMENT "Building make_resources for the build machine")
add_custom_command(
  OUTPUT ${win_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${win_generated}
  COMMAND ${host_make_resources} --windows ${win_generated}
  DEPENDS ${host_make_resources}
  COMMENT "Generating thumbnails and icon for the resource script")

# The resource script, compiled by windres itself (the compile options of
# the C++ code are not its own).
set(win_rc ${CMAKE_SOURCE_DIR}/platform/win32/lumidaisy.rc)
set(win_rc_obj ${CMAKE_BINARY_DIR}/lumidaisy_rc.o)
add_custom_command(
  OUTPUT ${win_rc_obj}
  COMMAND ${CMAKE_RC_COMPILER} -I${win_generated} -I${CMAKE_SOURCE_DIR} -I${CMAKE_SOURCE_DIR}/platform/win32
          -O coff -o ${win_rc_obj} ${win_rc}
  DEPENDS ${win_rc} ${win_pictures} ${CMAKE_SOURCE_DIR}/platform/win32/lumidaisy.manifest
          ${CMAKE_SOURCE_DIR}/resources/resource.h
  COMMENT "Compiling the resource script")
add_custom_target(lumidaisy_rc DEPENDS ${win_rc_obj})

add_executable(lumidaisy WIN32 ${win_rc_obj})
target_link_libraries(lumidaisy PRIVATE lumidaisy_app)
# The program's WinMain (app/entry.cpp) is the process entry; the C runtime
# asks for it only after the libraries have been searched.
target_link_options(lumidaisy PRIVATE -Wl,--undefined=WinMain $<$<CONFIG:Release>:-s>)
set_target_properties(lumidaisy PROPERTIES OUTPUT_NAME lumidaisy SUFFIX .scr)

if(LUMIDAISY_TESTS)
  add_subdirectory(tests/win)
endif()
