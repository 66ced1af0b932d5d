# make run   installs what building needs, builds the command line, and
#            analyses the bundled example
# make test  the developer's loop: installs what is missing, builds, runs
#            every unit and integration test (all but those labelled "ci"
#            and "rebuild")
#            and checks the layout
# make rebuild-check  the Debian packages built twice and compared, the
#            command line built without Qt and the Python package installed
#            by pip (label "rebuild")
# make ci    make test, then the slow checks (.ci/run runs make test): the tests labelled
#            "ci" (R's package check),
#            clang-tidy, the aarch64 cross build of the library, every test
#            again under AddressSanitizer, UndefinedBehaviorSanitizer and
#            LeakSanitizer (the window's offscreen), and the thread tests
#            under ThreadSanitizer
# make desktop builds and starts the desktop program (needs a display)
# make package builds the Debian packages (debian/) from a clean copy of the
#            checkout, in the build folder's package/ (see README)
# make check only that sanitizer run, in build-asan
# make tidy  clang-tidy over src/ (only what changed since it last passed)
# make bench builds and runs the benchmarks
# make fuzz  builds the libFuzzer targets with clang and runs each for
#            FUZZ_SECONDS (default 60)
# make tsan  the thread tests (queue, run driver, command line, and the
#            window's tests where threads hand over to it) under
#            ThreadSanitizer

BUILD   ?= build
ASAN    ?= build-asan
JOBS    ?= $(shell nproc)
FUZZ    ?= build-fuzz
TSAN    ?= build-tsan
CROSS   ?= build-aarch64
FUZZ_SECONDS ?= 60
EXAMPLE ?= examples/ALL_8samples_head.txt
space   := $(subst ,, )
GEN     := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Builds of one commit are alike: file times that tools embed (Qt's resource
# compiler, for one) are the last commit's, unless already set.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
export SOURCE_DATE_EPOCH

.PHONY: run test ci rebuild-check check bench fuzz tsan deps build-deps build clean desktop package cross screenshots lint tidy

deps:
	@scripts/install-deps.sh

build-deps:
	@scripts/install-deps.sh build

# make test and make ci build with warnings as errors, so a new warning fails
# CI.
WERROR  ?= OFF
test ci: WERROR = ON

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=$(WERROR)

# The configure step runs again so that it finds the tools installed since
# the build folder was made (man pages, icons).
build: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The results go to the build folder, not next to the checked-in example.
run: build-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target quillon-cli
	$(BUILD)/src/cli/quillon-cli --out $(BUILD)/example-output $(EXAMPLE)

desktop: build-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target quillon
	$(BUILD)/src/ui/quillon

# The tests that build the project again: the Debian packages twice in two
# folders (compared byte for byte, lintian, hardening-check) and the command
# line without Qt (its tables against this build's).
rebuild-check: build
	cd $(BUILD) && ctest --output-on-failure -L '^rebuild$$'

# dpkg-buildpackage on a copy of the tracked files: the checkout stays
# clean, and the packages are those a distribution would build.
package: build-deps
	@scripts/install-deps.sh package
	scripts/build-debian-package.sh $(BUILD)/package

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE '^(ci|rebuild)$$'
	$(MAKE) --no-print-directory lint

ci: test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^ci$$'
	$(MAKE) --no-print-directory tidy
	$(MAKE) --no-print-directory cross
	$(MAKE) --no-print-directory check
	$(MAKE) --no-print-directory tsan

# The code as the checked-in .clang-format lays it out.
lint:
	scripts/check-format.sh

# clang-tidy with the checked-in .clang-tidy over the sources of src/, from
# the build folder's compile commands (and the code Qt generates there).
tidy: build
	scripts/clang-tidy.sh $(BUILD) $(JOBS)

# Pictures of every page in every look, of the chart's pictures and figure
# files, and the figures of a table (FIGURE_TABLE, default the checked-in cut)
# in both looks and all four formats, for a person to look at. The tests
# write pictures only here.
screenshots: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen QUILLON_SCREENSHOTS=$(abspath $(BUILD))/screenshots sh -c \
	  'tests/ui/AppearanceTest WindowsDrawnInEveryLook && tests/ui/MainWindowSettingsTest MainWindowDrawnInEveryLook && \
	   tests/ui/WindowMainTest screenshotsOfEveryPage && tests/ui/FrameCompTest everyButtonLiesInsideThePage && \
	   tests/ui/PolishWindowsTest everyTextIsPolishAndWhole && \
	   tests/ui/StabilityCheckWindowTest screenshotsOfTheStabilityLabels && tests/ui/WindowUpdatesTest && \
	   tests/ui/WindowFeedbackTest && tests/chart/LevelBandTest screenshotsOfTheBand && \
	   tests/chart/MixtureChartTest pictureShowsGreyWhileTheScreenStaysWhite && tests/chart/FigureFileTest && \
	   tests/chart/FigureAgreementTest'
	scripts/figure-screenshots.sh $(BUILD) $(BUILD)/screenshots $(FIGURE_TABLE)

$(ASAN)/CMakeCache.txt:
	cmake -S . -B $(ASAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON

# Every test, the window's and the chart's too (offscreen), with leak
# checking. LeakSanitizer leaves out only what a system library keeps for the
# whole process (tests/sanitizers/lsan.supp says which and why; never Qt's
# libraries or ours). The configure step runs again so that a folder made
# before the window's tests were built here builds them too.
check: deps $(ASAN)/CMakeCache.txt
	cmake -S . -B $(ASAN) -DQUILLON_BUILD_UI=ON >/dev/null
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(abspath tests/sanitizers/lsan.supp):print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

$(FUZZ)/CMakeCache.txt:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_FUZZ=ON

fuzz: deps $(FUZZ)/CMakeCache.txt
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

$(TSAN)/CMakeCache.txt:
	cmake -S . -B $(TSAN) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TSAN=ON

# The tests that run threads: the queue, the run driver, the command line,
# and the window's tests in which a run, the table reader or the writers hand
# over to the window's thread. Debian's Qt is not built with ThreadSanitizer:
# tests/sanitizers/tsan.supp leaves out what Qt's own libraries do between
# their threads (never our code; the file says why, entry by entry).
# die_after_fork=0: the tests start the command line through QProcess, whose
# child only calls exec.
TSAN_WINDOW_TESTS := RunHandOverTest ReproducibleRunTest StabilityCheckWindowTest TableLoaderTest
tsan: deps $(TSAN)/CMakeCache.txt
	cmake -S . -B $(TSAN) -DQUILLON_BUILD_UI=ON >/dev/null
	cmake --build $(TSAN) -j $(JOBS) --target quillon_analysis_tests quillon_cli_tests quillon-cli $(TSAN_WINDOW_TESTS)
	cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$(abspath tests/sanitizers/tsan.supp)" \
	  ctest --output-on-failure -j $(JOBS) \
	  -R '^(BlockingQueue|ConsumerThread|AnalysisRun|Cli[A-Za-z]*)[.]|^($(subst $(space),|,$(TSAN_WINDOW_TESTS)))$$'

# The analysis library cross-compiled for 64-bit ARM: it must not need x86.
# -O2 as in the other builds: GCC 12 at -O3 warns falsely (-Wrestrict) inside
# the standard library's string concatenation.
$(CROSS)/CMakeCache.txt:
	cmake -S . -B $(CROSS) $(GEN) -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
	  -DQUILLON_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake

cross: deps $(CROSS)/CMakeCache.txt
	cmake --build $(CROSS) -j $(JOBS) --target quillon_analysis

bench: build
	$(BUILD)/bench/quillon-bench all

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(TSAN) $(CROSS)
