# Every dependency is a Debian package (see scripts/setup.sh), found through
# CMake's own config files or pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf SDL2_mixer)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
find_package(RapidJSON REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIRS}")
endif()
# The game's own libraries: contact detection and the game database.
find_package(box2d REQUIRED)
find_package(SQLiteCpp REQUIRED)
# The Java host: javac and jar build the desktop host class; the JNI headers
# serve the engine's JNI access. libjvm itself is opened at run time (by the
# desktop launcher), so a machine without a JVM still runs the game, offline.
# Without JAVA_HOME the JDK is the one that provides javac.
find_package(Java 11 REQUIRED COMPONENTS Development)
include(UseJava)
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(POCKO_JAVAC_REAL "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(POCKO_JDK_BIN "${POCKO_JAVAC_REAL}" DIRECTORY)
  get_filename_component(JAVA_HOME "${POCKO_JDK_BIN}" DIRECTORY)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
# Class files the oldest supported VM reads, whatever JDK compiles them.
set(CMAKE_JAVA_COMPILE_FLAGS --release 11 -encoding UTF-8 -Xlint:all)
