#pragma once

// Fixed texts and links of this build of the game. Change them here.
namespace AppSettings {
inline constexpr const char* kStoreLink = "https://play.google.com/store/apps/details?id=com.pelmora.seasidetrip";
inline constexpr const char* kRatingMessage =
    "If you like this game please rate it to keep free updates coming. Thanks!";

// The photo's e-mail: the subject is the product name followed by "!".
inline constexpr const char* kProductName = "Pelmora: Seaside Trip";
inline constexpr const char* kEmailLinkSentence = "Get it for your family here: ";  // the store link follows
// The photo frame dialog's e-mail.
inline constexpr const char* kPhotoEmailSubject = "Pelmora!";
inline constexpr const char* kPhotoEmailLinkSentence = "Here is a link to Pelmora in the App Store: ";
// The information dialog's feedback mail.
inline constexpr const char* kSupportAddress = "support@pelmora.example";
inline constexpr const char* kProductTitle = "Pelmora";
// The social network's application id for sharing a photo.
inline constexpr const char* kSocialAppId = "000000000000000";
inline constexpr const char* kAlbumName = "Pelmora";
// The home page's for-parents page.
inline constexpr const char* kForParentsLink = "https://www.pelmora.example/parents";
}  // namespace AppSettings
