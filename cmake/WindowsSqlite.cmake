# The Windows programs carry SQLite compiled in, from the amalgamation that scripts/sqlite-source makes out of
# Debian's sqlite3 source package (make windows runs it). The same target name as find_package(SQLite3) gives.
set(QR5820_SQLITE_SOURCE "" CACHE PATH "Folder with sqlite3.c, sqlite3.h and VERSION (scripts/sqlite-source)")
if(NOT EXISTS "${QR5820_SQLITE_SOURCE}/sqlite3.c")
  message(FATAL_ERROR "QR5820_SQLITE_SOURCE must name a folder made by scripts/sqlite-source")
endif()
file(READ "${QR5820_SQLITE_SOURCE}/VERSION" QR5820_SQLITE_VERSION)
string(STRIP "${QR5820_SQLITE_VERSION}" QR5820_SQLITE_VERSION)
message(STATUS "SQLite for Windows: Debian source package ${QR5820_SQLITE_VERSION}")

add_library(qr5820_sqlite3 STATIC "${QR5820_SQLITE_SOURCE}/sqlite3.c")
target_include_directories(qr5820_sqlite3 SYSTEM PUBLIC "${QR5820_SQLITE_SOURCE}")
# Its own code, not ours: no warnings of our settings; what the programs need and nothing that loads code.
target_compile_options(qr5820_sqlite3 PRIVATE -w)
target_compile_definitions(qr5820_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
                           SQLITE_DEFAULT_WAL_SYNCHRONOUS=2)
add_library(SQLite::SQLite3 ALIAS qr5820_sqlite3)
