# Fails when an include runs up the layers or past the platform seam.
#
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
#
# Layers, lowest first: scene, settings, resources, app, tools. A file may
# include its own folder and the folders it is allowed below; platform/
# headers only through the contracts at its top (platform/winapi.h,
# platform/system.h, platform/present.h, ...), except inside platform/ itself
# (so tools/ may use the platform's services too, the file replacement
# among them).
# scene/, settings/, resources/ and app/ may not include Xlib, POSIX or Win32
# headers, nor the library's internals: those belong to platform/<name>/.
# Inside app/ the loop every displaying mode runs, and what it uses, lie
# below the modes: their files include no header of app/ but each other's.

cmake_minimum_required(VERSION 3.16)

set(allowed_scene     "scene")
set(allowed_settings  "settings;scene")
set(allowed_resources "resources")
set(allowed_app       "app;settings;scene;resources")
set(allowed_tools     "tools;settings;scene;resources")
set(allowed_platform  "platform")

# The files of app/ below the modes, by name without .h or .cpp.
set(app_loop "run;clock_phase;screenshot;monitors;checked_pack")

# System headers that only platform/ may use.
set(platform_only_regex
    "^(X11/|xalleg\\.h|allegro/internal/|allegro/platform/|winalleg\\.h|windows\\.h|unistd\\.h|sys/|poll\\.h|pthread\\.h|dirent\\.h|fcntl\\.h|termios\\.h|dlfcn\\.h|syslog\\.h|pwd\\.h|arpa/|netinet/)")

set(failures "")
foreach(layer scene settings resources app tools platform)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target ${CMAKE_MATCH_1})
        if(target MATCHES "^([a-z_]+)/")
          set(folder ${CMAKE_MATCH_1})
          if(folder STREQUAL "platform")
            if(NOT layer STREQUAL "platform" AND NOT target MATCHES "^platform/[a-z_]+\\.h$")
              list(APPEND failures "${file}: ${target} (only the contracts in platform/ are the seam)")
            endif()
          elseif(NOT folder IN_LIST allowed_${layer})
            list(APPEND failures "${file}: ${target} (${layer}/ may not include ${folder}/)")
          elseif(folder STREQUAL "app" AND file MATCHES "^app/([a-z_]+)\\.(h|cpp)$"
                 AND CMAKE_MATCH_1 IN_LIST app_loop)
            if(NOT target MATCHES "^app/([a-z_]+)\\.h$" OR NOT CMAKE_MATCH_1 IN_LIST app_loop)
              list(APPEND failures "${file}: ${target} (the loop may not include a mode)")
            endif()
          endif()
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(target ${CMAKE_MATCH_1})
        if(NOT layer STREQUAL "platform" AND NOT layer STREQUAL "tools"
           AND target MATCHES "${platform_only_regex}")
          list(APPEND failures "${file}: <${target}> (a platform header outside platform/)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that run up the layers:\n  ${text}")
endif()
