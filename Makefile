# Thin wrapper around CMake; `make demo` and `make test` are the two set-up commands.
JOBS ?= 2
GEN  := -G Ninja
FUZZ_SECONDS ?= 300
SOAK_WRITES  ?= 100
# Warnings fail the build here and in CI; WERROR=OFF builds with a compiler that knows newer warnings.
WERROR       ?= ON

.PHONY: deps build test test-asan test-tsan demo demo-station bench bench-station bench-windows soak fuzz screenshots package test-package windows \
        test-windows test-windows-desktop windows-installer test-windows-installer clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQR5820_WERROR=$(WERROR) >/dev/null
	@cmake --build build -j $(JOBS)

test: build
	@ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQR5820_SANITIZE=address,undefined >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-tsan: deps
	@cmake -S . -B build-tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQR5820_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L threads

demo: build
	@scripts/demo build

# The bench: four virtual radios plugged one after another into a watched folder, the station's live table.
demo-station: build
	@scripts/demo-station build

bench: build
	@for b in build/bench/bench_*; do echo "== $$b"; $$b; done

# qr5820 station against virtual radios: plug-to-first-byte, idle CPU, remembered speed, radios per hour
# (about four minutes; BENCH_STATION="--radios 16 --per-slot 2" for the full bench).
bench-station: build
	@bench/bench_station.py build $(BENCH_STATION)

# qr5820-updater.exe's start under wine, beside bench_desktop_startup's figure for the Linux program.
bench-windows: windows build
	@bench/bench_windows_startup.py build build-windows

# SOAK_WRITES whole writes into one virtual radio, every tenth meeting a fault; a summary table at the end.
soak: build
	@build/bench/soak_writes $(SOAK_WRITES)

# Each libFuzzer target for FUZZ_SECONDS, with AddressSanitizer and UndefinedBehaviorSanitizer.
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQR5820_WERROR=$(WERROR) -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DQR5820_SANITIZE=address,undefined -DQR5820_FUZZ=ON \
	  -DQR5820_DESKTOP=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_image_file fuzz_radio_answers
	@scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

# The desktop program's windows rendered on an X server that openbox manages, then those of qr5820-updater.exe
# under wine on an X server of its own, into docs/screenshots/.
screenshots: build windows
	@tests/app/with-openbox.sh build/tests/app/desktop_screenshots docs/screenshots
	@tests/windows/windows_screenshots.py build build-windows docs/screenshots

# The Debian package, built in build/ with CPack from the programs and documents it holds (not the tests).
package: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQR5820_WERROR=$(WERROR) >/dev/null
	@cmake --build build -j $(JOBS) --target package_contents
	@cd build && cpack -G DEB >/dev/null && ls -1 "$$PWD"/qr5820-updater_*.deb

# Unpacks the package and runs its programs, then lintian.
test-package: package
	@tests/package/package_test.sh build

# qr5820.exe and qr5820-updater.exe for 64-bit Windows with mingw-w64, in build-windows/; the embedded
# firmware, the icon and the banner picture are made by the tools of the native build.
windows: deps
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQR5820_WERROR=$(WERROR) >/dev/null
	@cmake --build build -j $(JOBS) --target firmware_tool artwork_tool
	@scripts/sqlite-source build-deps/sqlite
	@cmake -S . -B build-windows $(GEN) -DCMAKE_BUILD_TYPE=Release -DQR5820_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DQR5820_SQLITE_SOURCE=$(CURDIR)/build-deps/sqlite \
	  -DQR5820_HOST_FIRMWARE_TOOL=$(CURDIR)/build/tools/firmware/qr5820-firmware-tool \
	  -DQR5820_HOST_ARTWORK_TOOL=$(CURDIR)/build/tools/artwork/qr5820-artwork >/dev/null
	@cmake --build build-windows -j $(JOBS)
	@ls -1 "$(CURDIR)"/build-windows/src/cli/qr5820.exe "$(CURDIR)"/build-windows/src/winapp/qr5820-updater.exe

# qr5820.exe under wine against the native build's virtual radio.
test-windows: windows build
	@tests/windows/wine_test.py build build-windows

# qr5820-updater.exe under wine on an X display of its own, driven by xdotool, against the native build's virtual radio.
test-windows-desktop: windows build
	@tests/windows/desktop_test.py build build-windows

# The Windows installer (NSIS) and the portable zip, of qr5820.exe and of the desktop program qr5820-updater.exe
# when the Windows build makes it, in build-windows/.
windows-installer: windows
	@cmake --build build-windows --target windows_installer
	@ls -1 "$(CURDIR)"/build-windows/qr5820-updater-setup.exe "$(CURDIR)"/build-windows/qr5820-updater-portable-*.zip

# Both under wine in a fresh prefix: the zip's files, a silent install, the installed qr5820.exe, a silent uninstall.
test-windows-installer: windows-installer
	@tests/windows/installer_test.py build-windows

clean:
	rm -rf build build-asan build-tsan build-fuzz build-windows
