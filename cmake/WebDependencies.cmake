# The libraries of the browser build, under the names the native build finds them by. Emscripten has none of
# Debian's libraries, so:
#   SQLite, Bullet   compiled here from the Debian sources that scripts/web.sh unpacked into BRIVO_WEB_DEPS
#                    (only what the game uses: SQLite's single file, Bullet's collision and math parts)
#   nlohmann-json, spdlog + fmt, stb
#                    header-only, from Debian's -dev packages; only their own folders are put on the include
#                    path, never /usr/include itself, whose C library headers are not emscripten's
#   threads          none: the browser build runs on the page's main thread (no SharedArrayBuffer needed)
#   <coroutine>      cmake/web-compat/ (emscripten's libc++ 13 has it under std::experimental only)
set(BRIVO_WEB_DEPS "" CACHE PATH "Folder where scripts/web.sh put the Debian sources of Bullet and SQLite")
if(NOT EXISTS "${BRIVO_WEB_DEPS}/sqlite/sqlite3.c" OR NOT EXISTS "${BRIVO_WEB_DEPS}/src/bullet/src")
  message(FATAL_ERROR "the browser build needs the sources that scripts/web.sh fetches (BRIVO_WEB_DEPS="
                      "'${BRIVO_WEB_DEPS}'); build it with scripts/web.sh")
endif()

set(BRIVO_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${BRIVO_WEB_INCLUDE})
foreach(dir nlohmann spdlog fmt stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/deps.sh installs it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${BRIVO_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

add_library(brivo_web_sqlite STATIC ${BRIVO_WEB_DEPS}/sqlite/sqlite3.c)
target_include_directories(brivo_web_sqlite SYSTEM PUBLIC ${BRIVO_WEB_DEPS}/sqlite)
# One connection on one thread; exclusive locking keeps the WAL index in memory instead of a shared mapping. The
# page copies every changed file whole to IndexedDB at each commit, and a page is closed without closing the
# store, so the WAL is checkpointed early and kept short (16 pages, 64 KB) rather than growing to 4 MB.
target_compile_definitions(brivo_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_DEFAULT_LOCKING_MODE=1
  SQLITE_DEFAULT_WAL_AUTOCHECKPOINT=16 SQLITE_DEFAULT_JOURNAL_SIZE_LIMIT=65536
  SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_AUTHORIZATION)
# Sized for space: the store commits a few times a level, and -Os halves SQLite's compile time and wasm.
target_compile_options(brivo_web_sqlite PRIVATE -w -Os)
add_library(SQLite::SQLite3 ALIAS brivo_web_sqlite)

set(BRIVO_WEB_BULLET ${BRIVO_WEB_DEPS}/src/bullet/src)
# Bullet's own one-file builds of its collision and math parts.
add_library(brivo_web_bullet STATIC ${BRIVO_WEB_BULLET}/btBulletCollisionAll.cpp
  ${BRIVO_WEB_BULLET}/btLinearMathAll.cpp)
target_include_directories(brivo_web_bullet SYSTEM PUBLIC ${BRIVO_WEB_BULLET})
target_compile_options(brivo_web_bullet PRIVATE -w)
set(BULLET_INCLUDE_DIRS ${BRIVO_WEB_BULLET})
set(BULLET_LIBRARIES brivo_web_bullet)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${BRIVO_WEB_INCLUDE})

add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${BRIVO_WEB_INCLUDE})
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)

add_library(Threads::Threads INTERFACE IMPORTED)

# Headers the standard library of emscripten 3.1.6 lacks (see each), for every target; clang 14 warns that it
# takes the coroutine library from std::experimental, as that header arranges.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-compat)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
