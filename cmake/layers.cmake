# One static library per layer. Sources are found by folder so that adding a
# file needs no edit here; a layer links only the layers below it.

function(tamberlo_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(found)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.hpp)
    list(APPEND found ${files})
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(tamberlo_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINK;PCH" ${ARGN})
  tamberlo_sources(srcs DIRS ${ARG_DIRS} EXCLUDE ${ARG_EXCLUDE})
  add_library(${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  if(name IN_LIST TAMBERLO_LOWER_LAYERS)
    tamberlo_sanitize_lower(${name})
  endif()
endfunction()

# The layers a LOWER sanitized build instruments.
set(TAMBERLO_LOWER_LAYERS platform domain core services)

set(TAMBERLO_STD_PCH <string> <vector> <optional> <functional> <memory> <map>
  <chrono> <cstdint> <nlohmann/json.hpp>)

tamberlo_layer(platform DIRS platform
  LINK nlohmann_json::nlohmann_json simdjson::simdjson SQLite::SQLite3 OpenSSL::Crypto ZLIB::ZLIB
       Qt6::Core Qt6::Network
  PCH ${TAMBERLO_STD_PCH})

tamberlo_layer(domain DIRS domain LINK platform PCH ${TAMBERLO_STD_PCH})
# The version reaches one file only, so a new version recompiles that file
# alone (a source with definitions of its own compiles outside the batches).
set_source_files_properties(domain/models/common/build_settings.cpp PROPERTIES COMPILE_DEFINITIONS
  "TAMBERLO_VERSION=\"${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}\";TAMBERLO_BUILD_NUMBER=\"${PROJECT_VERSION_TWEAK}\"")

tamberlo_layer(core DIRS core LINK domain PkgConfig::LIBTHAI
  PCH ${TAMBERLO_STD_PCH})

tamberlo_layer(services DIRS services niimbot_print
  LINK core Qt6::Gui Qt6::Network Qt6::PrintSupport Qt6::Svg Qt6::Multimedia
       Qt6::TextToSpeech Qt6::Bluetooth Qt6::Pdf Qt6::Positioning zint_lib PkgConfig::QRENCODE
       PkgConfig::PCSCLITE
  PCH ${TAMBERLO_STD_PCH})

tamberlo_layer(ui DIRS ui LINK services Qt6::Widgets ZXing::ZXing
  PCH ${TAMBERLO_STD_PCH} <QtWidgets>)
# The icon registry's table of codepoints (cmake/material_icons.cmake).
target_include_directories(ui PUBLIC ${TAMBERLO_GENERATED_DIR})
# Defines a macro that must come before the barcode library's headers.
set_source_files_properties(ui/scan/till_scan_decoder.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

tamberlo_layer(features DIRS features LINK ui Qt6::Charts PCH ${TAMBERLO_STD_PCH} <QtWidgets>)

# The composition root, a static library so that tests reach it without
# loading app.so.
tamberlo_sources(startup_srcs DIRS app)
set(app_entry ${PROJECT_SOURCE_DIR}/app/app_entry.cpp)
list(REMOVE_ITEM startup_srcs ${app_entry})
add_library(startup STATIC ${startup_srcs})
target_link_libraries(startup PUBLIC features)
target_include_directories(startup PUBLIC ${PROJECT_SOURCE_DIR})
target_precompile_headers(startup PRIVATE ${TAMBERLO_STD_PCH} <QtWidgets>)

# The application library: the entry points over the composition root.
add_library(app SHARED ${app_entry})
target_link_libraries(app PRIVATE startup)
set_target_properties(app PROPERTIES
  PREFIX "" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/data
  CXX_VISIBILITY_PRESET hidden)

# Assets ship in data/ beside the program.
add_custom_target(assets ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets
          ${PROJECT_BINARY_DIR}/data/assets
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAMBERLO_MATERIAL_ICONS_FONT}
          ${PROJECT_BINARY_DIR}/data/assets/fonts/MaterialIcons-Regular.ttf)
