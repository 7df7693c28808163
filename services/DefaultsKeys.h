#pragma once
// Every user-defaults key of the program. "sounds_preference" and "rotation_preference" live in
// the standard store; every other key in the store of AppVersion::userDefaults().
namespace defaults_keys {

inline constexpr const char* kSoundsPreference = "sounds_preference";      // bool, absent: sounds on
inline constexpr const char* kRotationPreference = "rotation_preference";  // bool, absent: follow device
inline constexpr const char* kBoardPreference = "board_preference";        // int, absent or <= 0: 2
inline constexpr const char* kNextBoardPreference = "next_board_preference";  // int, absent: 0
inline constexpr const char* kDesignMode = "DesignMode";                   // int skin index, absent: 0
inline constexpr const char* kRatingsEventCountPrefix = "RatingsController_EventCount";  // + event name
inline constexpr const char* kRatingsStatus = "RatingsController_RatingsStatus";       // int, 0/absent: 1
inline constexpr const char* kCurrentGCenterPlayer = "current_gcenter_player";      // string, "" = none
inline constexpr const char* kCurrentGCenterOpponent = "current_gcenter_opponent";  // string, "" = none
inline constexpr const char* kVoiceChatEnabled = "VoiceChatEnabled";  // bool, absent: false (muted)
inline constexpr const char* kGameCenterEventCountPrefix = "GameCenter_EventCount";  // + player id

}  // namespace defaults_keys
