find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport Svg
  Multimedia TextToSpeech Bluetooth Pdf Positioning Charts Test)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
# Bulk reads of stored records.
find_package(simdjson REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(ZXing REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(PCSCLITE REQUIRED IMPORTED_TARGET libpcsclite)
# Thai word boundaries from the system's dictionary, for line breaking.
pkg_check_modules(LIBTHAI REQUIRED IMPORTED_TARGET libthai)
# Tests read QR pictures back with a real reader.
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
find_library(ZINT_LIBRARY zint REQUIRED)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
add_library(zint_lib INTERFACE)
target_link_libraries(zint_lib INTERFACE ${ZINT_LIBRARY})
target_include_directories(zint_lib INTERFACE ${ZINT_INCLUDE_DIR})
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
set(CMAKE_AUTOMOC ON)
