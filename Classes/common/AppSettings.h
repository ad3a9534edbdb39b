#pragma once

// Fixed texts and links of this build of the game. Change them here.
namespace AppSettings {
inline constexpr const char* kStoreLink = "https://play.google.com/store/apps/details?id=com.pelmora.seasidetrip";
inline constexpr const char* kRatingMessage =
    "If you like this game please rate it to keep free updates coming. Thanks!";
}  // namespace AppSettings
