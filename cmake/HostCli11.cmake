# CLI11 is headers only, so a cross build may use the host's copy. Only its CLI/ folder is staged into the
# build tree: an include path of /usr/include would put the host's C library in front of the target's.
find_path(QR5820_HOST_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(staged ${PROJECT_BINARY_DIR}/host-headers)
file(COPY ${QR5820_HOST_CLI11_INCLUDE}/CLI DESTINATION ${staged})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${staged})
