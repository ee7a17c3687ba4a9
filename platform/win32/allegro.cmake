# Allegro 4.4 for Windows, static, as scripts/build-allegro-win.sh installs
# it (include/, lib/liballeg.a), under the name the other folders link to.
# Also the resource compiler, for platform/win32/lumidaisy.rc.
enable_language(RC)

set(LUMIDAISY_ALLEGRO_DIR "" CACHE PATH "Static Allegro 4.4 for Windows (scripts/build-allegro-win.sh)")
if(NOT EXISTS "${LUMIDAISY_ALLEGRO_DIR}/lib/liballeg.a")
  message(FATAL_ERROR "LUMIDAISY_ALLEGRO_DIR must name a static Allegro for Windows; run scripts/build-windows.sh")
endif()

# The program brings its own WinMain: no magic main.
add_library(PkgConfig::ALLEGRO STATIC IMPORTED)
set_target_properties(PkgConfig::ALLEGRO PROPERTIES
  IMPORTED_LOCATION "${LUMIDAISY_ALLEGRO_DIR}/lib/liballeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${LUMIDAISY_ALLEGRO_DIR}/include"
  INTERFACE_COMPILE_DEFINITIONS "ALLEGRO_STATICLINK;ALLEGRO_NO_MAGIC_MAIN"
  INTERFACE_LINK_LIBRARIES "ddraw;dinput;dxguid;dsound;winmm;ole32;comdlg32;gdi32;user32;kernel32")
