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
# threaded tests again under ThreadSanitizer. At the end, passed or not, each case the runs skipped
# is named with its reason (scripts/skipped-cases), read from the logs of these runs alone.
TEST_LOGS = build/asan/Testing/Temporary/LastTest.log build/tsan/Testing/Temporary/LastTest.log
test: asan tsan
	@rm -f $(TEST_LOGS)
	@status=0; \
	(cd build/asan && ctest -LE slow --output-on-failure -j $(JOBS)) && \
	(cd build/tsan && ctest -L threads --output-on-failure -j $(JOBS) --no-tests=ignore) || status=$$?; \
	bash scripts/skipped-cases build/asan build/tsan; exit $$status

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
