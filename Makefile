# The two commands of the README: `make run` starts the game, `make test` runs every test.
# Both install what they need first (scripts/setup does nothing when all is there).
JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja

.PHONY: run test test-slow setup release asan tsan bench fuzz clean

setup:
	@bash scripts/setup

CONFIGURE_RELEASE = cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

release: setup
	$(CONFIGURE_RELEASE)
	cmake --build build/release -j $(JOBS)

# Only the program with its pictures and sounds: no test or benchmark is built on the way.
run: setup
	$(CONFIGURE_RELEASE)
	cmake --build build/release -j $(JOBS) --target chess_app
	./build/release/app/chess $(ARGS)

asan: setup
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCHESS_SANITIZE=address,undefined
	cmake --build build/asan -j $(JOBS)

tsan: setup
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCHESS_SANITIZE=thread
	cmake --build build/tsan -j $(JOBS) --target tsan_tests

# AddressSanitizer + UndefinedBehaviorSanitizer over every test but the slow ones, then the
# threaded tests again under ThreadSanitizer.
test: asan tsan
	cd build/asan && ctest -LE slow --output-on-failure -j $(JOBS)
	cd build/tsan && ctest -L threads --output-on-failure -j $(JOBS) --no-tests=ignore

test-slow: asan
	cd build/asan && ctest -L slow --output-on-failure -j $(JOBS)

# libFuzzer targets, built with clang; run one as build/fuzz/fuzz/fuzz_NAME fuzz/corpus/NAME
fuzz:
	@bash scripts/setup fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
		-DCHESS_SANITIZE=address,undefined -DCHESS_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzzers

bench: release
	@echo "perft and engine-bench are in build/release/bench/"

clean:
	rm -rf build
