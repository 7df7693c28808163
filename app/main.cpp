// The chess program: the application loop with AppDelegate as its delegate.
#include "platform/backend/ApplicationMain.h"
#include "screen/AppDelegate.h"

int main(int argc, char** argv) {
    return platform::ApplicationMain(argc, argv, [] { return std::make_shared<AppDelegate>(); });
}
