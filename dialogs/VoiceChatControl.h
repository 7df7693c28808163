#pragma once
// The voice-chat mute of the two-device link as the settings dialog sees it. The link registers
// itself; without one the voice chat counts as muted and the switch changes nothing.
class VoiceChatControl {
public:
    virtual ~VoiceChatControl() = default;
    virtual bool isVoiceChatMuted() const = 0;
    virtual void setVoiceChatMuted(bool muted) = 0;

    // The registered control (not owned), or nullptr.
    static VoiceChatControl* current();
    static void setCurrent(VoiceChatControl* control);
};
