#pragma once
// The voice-chat mute of the two-device link as the settings dialog sees it: the Game Center
// service, unless another control is registered in its place.
class VoiceChatControl {
public:
    virtual ~VoiceChatControl() = default;
    virtual bool isVoiceChatMuted() const = 0;
    virtual void setVoiceChatMuted(bool muted) = 0;

    // The registered control (not owned), else the Game Center service; never nullptr.
    static VoiceChatControl* current();
    static void setCurrent(VoiceChatControl* control);
};
