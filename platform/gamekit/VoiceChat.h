#pragma once
// Voice over a match. The stand-in carries no sound between copies: voice over IP is reported as
// not allowed, and a channel, if one is made anyway, starts and stops without effect.
#include <functional>
#include <string>

namespace platform {

class VoiceChat {
public:
    using StateHandler = std::function<void(const std::string& playerID, int state)>;

    explicit VoiceChat(std::string name) : name_(std::move(name)) {}

    static bool isVoIPAllowed() { return false; }

    const std::string& name() const { return name_; }
    void start() { started_ = true; }
    void stop() { started_ = false; }
    bool isStarted() const { return started_; }
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    void setPlayerVoiceChatStateDidChangeHandler(StateHandler handler) { handler_ = std::move(handler); }

private:
    std::string name_;
    bool started_ = false;
    bool active_ = false;
    StateHandler handler_;
};

}  // namespace platform
