# make demo   build, show what a host sees of the plug-in, sing the default song into demo.wav
# make check  check that includes run one way, build, run every test, then again under
#             ASan/UBSan with the fuzzers; with wine64 installed the Windows build first,
#             which the tests then run under Wine
# make windows  lyrena.dll and lyrena.exe for Windows x86-64 in build-win64/LYRENA/ (MinGW-w64),
#             and the 32-bit DLL in build-win32/ so that its binary interface is compiled too
JOBS ?= $(shell nproc)
SAN_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLYRENA_SANITIZE=ON -DLYRENA_FUZZ=ON

.PHONY: all setup build demo skin-sheet check check-layers check-windows test check-asan check-tsan bench clean install \
        uninstall deb windows
all: build

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

# The default song: the project the plug-in loads at start.
demo: build
	./build/lyrena info build/LYRENA/lyrena.so
	./build/lyrena render build/LYRENA/Default.qlp -o demo.wav

# The skin's contact sheet, build/skin/sheet.png: a mock editor page and every bitmap.
skin-sheet: setup
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build --target skin_sheet

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

check-asan: setup
	@cmake -S . -B build-asan -G Ninja $(SAN_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The concurrency tests again under ThreadSanitizer.
check-tsan: setup
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLYRENA_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target score_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R '^Concurrent'

# The Windows build: cross-compiled with the skin, phoneme sets and default
# song of the Linux build.
windows: build
	@bash scripts/setup_windows.sh
	@cmake -S . -B build-win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DLYRENA_HOST_BUILD=$(CURDIR)/build >/dev/null
	@cmake --build build-win64 -j $(JOBS)
	@cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DLYRENA_HOST_BUILD=$(CURDIR)/build >/dev/null
	@cmake --build build-win32 -j $(JOBS) --target lyrena_plugin
	@ls -l build-win64/LYRENA/lyrena.dll build-win64/LYRENA/lyrena.exe build-win32/LYRENA/lyrena.dll

# make check installs the cross compilers and Wine (scripts/setup_windows.sh)
# and makes the Windows build, which the test suite then runs under Wine;
# where they cannot be installed it says so and the Windows test skips.
check-windows:
	@bash scripts/setup_windows.sh
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null && \
	    { command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; }; then \
	  $(MAKE) --no-print-directory windows; \
	else \
	  echo "make check: the MinGW-w64 compilers or wine64 could not be installed, so the Windows build is not" \
	    "made and its test skips"; \
	fi

# Every include runs downward through the source folders.
check-layers:
	@bash scripts/check_layers.sh

check: check-layers check-windows test check-tsan check-asan

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRENA_TESTS=OFF -DLYRENA_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# make install: for the current user, the plug-in folder into ~/.lxvst/LYRENA/
# (where hosts look) and the tool into ~/.local/bin/. PREFIX=/usr (or
# /usr/local): PREFIX/lib/lxvst/LYRENA/ and PREFIX/bin/. LYRENA_LXVST_DIR
# names another plug-in folder (relative: below the prefix). DESTDIR works.
# make uninstall removes what the last install from build/ put there.
ifeq ($(PREFIX),)
INSTALL_PREFIX = $(HOME)/.local
LYRENA_LXVST_DIR ?= $(HOME)/.lxvst/LYRENA
else
INSTALL_PREFIX = $(PREFIX)
LYRENA_LXVST_DIR ?= lib/lxvst/LYRENA
endif

install: build
	@cmake -S . -B build -DCMAKE_INSTALL_PREFIX="$(INSTALL_PREFIX)" -DLYRENA_LXVST_DIR="$(LYRENA_LXVST_DIR)" >/dev/null
	cmake --install build

uninstall:
	@cmake -DLYRENA_BUILD_DIR=build -P scripts/uninstall.cmake

# The Debian package of the /usr layout, in build-deb/, checked by lintian;
# built with Debian's hardening flags (our -O3 still wins over their -O2).
DEB_FLAG = $(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1) 2>/dev/null)
deb: setup
	@cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRENA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DLYRENA_LXVST_DIR=lib/lxvst/LYRENA -DLYRENA_PACKAGE_DOCS=ON \
	  -DCMAKE_C_FLAGS="$(call DEB_FLAG,CPPFLAGS) $(call DEB_FLAG,CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$(call DEB_FLAG,CPPFLAGS) $(call DEB_FLAG,CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(call DEB_FLAG,LDFLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(call DEB_FLAG,LDFLAGS)" >/dev/null
	@cmake --build build-deb -j $(JOBS)
	@cd build-deb && cpack -G DEB >/dev/null
	@ls build-deb/lyrena_*.deb
	@if command -v lintian >/dev/null; then lintian build-deb/lyrena_*.deb && echo "lintian: no errors"; \
	  else echo "lintian is not installed: the package is not checked"; fi

clean:
	rm -rf build build-asan build-tsan build-bench build-deb build-win64 build-win32
