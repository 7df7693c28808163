/*
 * Keeps the registered voice-chat control in an atomic pointer, with a function-local Game Center
 * wrapper as the fallback.
 */
#include "dialogs/VoiceChatControl.h"

#include <atomic>

#include "gamecenter/GameCenter.h"

namespace {

std::atomic<VoiceChatControl*> gCurrent{nullptr};

// The service keeps the setting even while the link is not registered.
class GameCenterVoiceChat : public VoiceChatControl {
public:
    bool isVoiceChatMuted() const override { return GameCenter::instance()->isVoiceChatMuted(); }
    void setVoiceChatMuted(bool muted) override { GameCenter::instance()->setVoiceChatMuted(muted); }
};

}  // namespace

VoiceChatControl* VoiceChatControl::current() {
    if (VoiceChatControl* control = gCurrent.load()) return control;
    // The fallback is built on first use and lasts until the program ends; setCurrent(nullptr)
    // returns current() to it.
    static GameCenterVoiceChat service;
    return &service;
}

void VoiceChatControl::setCurrent(VoiceChatControl* control) { gCurrent.store(control); }
