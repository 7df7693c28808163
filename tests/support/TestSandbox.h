#pragma once
// Keeps a test that runs the program's services away from the user's files and from the tests
// before and after it. While it lives:
//  - one fresh folder (mkdtemp) holds everything the program writes: cfg/ is XDG_CONFIG_HOME
//    (the settings), data/ is the data folder (the game store), share/ is XDG_DATA_HOME and
//    runtime/ is XDG_RUNTIME_DIR (the match rendezvous);
//  - the process-wide services start fresh: settings stores, bundle folder, emulated device,
//    sound output and effects, main run loop (marked as this thread's), application, game store.
// At the end the services are reset again (the application, and so the screen it holds, first),
// the variables get their earlier values back and the folder goes with everything in it.
// A fixture holds one as a member declared before those that use the services; a fixture whose
// tests start over within a test (TearDown(); SetUp();) holds it in a std::optional made in SetUp
// and reset in TearDown.
#include <optional>
#include <string>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    // The sandbox's own folder.
    const std::string& path() const { return root_.path(); }
    // XDG_CONFIG_HOME.
    Folder config() const { return Folder(root_.file("cfg")); }
    // A subfolder for the test's own files, made when absent.
    Folder folder(const std::string& name) const;

    // Puts every process-wide service back to its first state (also done on the way in and out).
    static void resetServices();
    // Lets background work (sound loading, a computer move) end while the main loop keeps turning,
    // then runs what it left queued.
    static void settle();

private:
    TempFolder root_;
    ScopedEnv configHome_;
    ScopedEnv dataHome_;
    ScopedEnv runtimeDir_;
};
