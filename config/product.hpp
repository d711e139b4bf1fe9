// The product's own names, shared by the configuration record and the code that names things
// after the product.
#pragma once

namespace zentrope_desktop_lib::config {

inline constexpr const char* kProductName = "Zentrope";
inline constexpr const char* kVersionText = "1.1.0";
inline constexpr const char* kIdentifier = "app.zentrope.desktop";
inline constexpr const char* kDescription = "Zentrope native desktop client";
inline constexpr const char* kPackageName = "zentrope-desktop";
inline constexpr const char* kMaker = "Zentrope Labs";
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kDeepLinkScheme = "zentrope";

}  // namespace zentrope_desktop_lib::config
