# Two entry points for a fresh Debian machine: `make run` and `make test`.
# Both install the Debian packages the build needs (through sudo when not root), configure
# and build; nothing but Debian packages is downloaded.

BUILD ?= build
JOBS ?= $(shell nproc)
# openbox and x11-utils (xprop, xwininfo) serve only the end-to-end test under a real window
# manager (e2e_window_wm): title bars, moves, dialog placement and focus, which a bare X server
# never shows.
PACKAGES := build-essential cmake qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
            libbenchmark-dev fonts-dejavu-core xvfb xauth xdotool imagemagick poppler-utils \
            locales openbox x11-utils
# numpy and scipy run only the reference model of `make bench-compare`; nothing in the build or
# the test suite imports them.
COMPARE_PACKAGES := python3-numpy python3-scipy
FUZZ_PACKAGES := clang libclang-rt-14-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps fuzz-deps install-packages test-locale configure build run test test-sanitize bench bench-compare fuzz install clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages LIST="$(PACKAGES)"
	@$(MAKE) --no-print-directory test-locale

# The readers are tested under a locale whose decimal separator is a comma; generated once.
TEST_LOCALE := de_DE.UTF-8
test-locale:
	@if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$$'; then \
	  echo "Generating the $(TEST_LOCALE) locale for the tests"; \
	  if grep -qE '^# *$(TEST_LOCALE) UTF-8' /etc/locale.gen 2>/dev/null; then \
	    $(SUDO) sed -i -E 's/^# *($(TEST_LOCALE) UTF-8)/\1/' /etc/locale.gen; \
	  elif ! grep -qE '^$(TEST_LOCALE) UTF-8' /etc/locale.gen 2>/dev/null; then \
	    echo '$(TEST_LOCALE) UTF-8' | $(SUDO) tee -a /etc/locale.gen >/dev/null; \
	  fi && $(SUDO) locale-gen; \
	fi

fuzz-deps: deps
	@$(MAKE) --no-print-directory install-packages LIST="$(FUZZ_PACKAGES)"

install-packages:
	@missing=""; for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: the example project's graphs are written as pictures instead."; \
	  mkdir -p $(BUILD)/plots; \
	  for k in amp phase polar dir; do \
	    ./$(BUILD)/quorvel-plot examples/two-way.prj --kind $$k -o $(BUILD)/plots/two-way-$$k.png || exit 1; \
	    echo "  $(BUILD)/plots/two-way-$$k.png"; \
	  done; \
	else \
	  ./$(BUILD)/quorvel; \
	fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# The file readers and the engine under libFuzzer, side by side, 150 s each by default.
fuzz: fuzz-deps
	bash fuzz/run.sh

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The engine against bench/numpy_model.py, the same model in numpy and scipy: both on one core
# in the same run, with a Release build of the benchmarks in $(BENCH_BUILD). Debian's python,
# where apt puts numpy and scipy, whatever python3 comes first on the PATH.
BENCH_BUILD ?= $(BUILD)-release
COMPARE_PYTHON ?= /usr/bin/python3
bench-compare: deps
	@$(MAKE) --no-print-directory install-packages LIST="$(COMPARE_PACKAGES)"
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_calculations
	$(COMPARE_PYTHON) bench/compare.py --bench $(BENCH_BUILD)/bench_calculations

# Installs the program, quorvel-plot, the user guide, the icon and the desktop entry under
# PREFIX (DESTDIR is honoured). Help finds the guide where it is installed.
PREFIX ?= /usr/local
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-release
