#include "dialogs/VoiceChatControl.h"

#include <atomic>

namespace {
std::atomic<VoiceChatControl*> gCurrent{nullptr};
}

VoiceChatControl* VoiceChatControl::current() { return gCurrent.load(); }
void VoiceChatControl::setCurrent(VoiceChatControl* control) { gCurrent.store(control); }
