/*
 * Holds the menu's contents as data for the menu builder to walk in order. Small helpers pair a
 * label with the action it triggers, and standard items stand in the lists as bare enum values.
 * The table is made on first use and shared from then on.
 */
#include "src/menu/app_menu_layout.hpp"

namespace zentrope_desktop_lib::menu {
namespace {

using shell::StandardItem;

// The label and accelerator are kept as views, so they must outlive the layout; string literals
// do. The route is copied into the action and needs no such care.
ActionItemLayout go(std::string_view text, std::string_view route,
                    std::optional<std::string_view> accelerator = std::nullopt) {
  return {text, Navigate{std::string(route)}, accelerator};
}
// The code ends up in the language switch script that runs in the main window.
ActionItemLayout language(std::string_view text, std::string_view code) {
  return {text, SetLanguage{std::string(code)}, std::nullopt};
}
// The URL goes to the opener service when the item is activated, whereas a `go` route is navigated
// to inside the main window.
ActionItemLayout external(std::string_view text, std::string_view url) {
  return {text, OpenExternal{std::string(url)}, std::nullopt};
}
// For actions that carry no route, code or URL, such as `Reload{}` or `Zoom{ZoomDirection::In}`.
ActionItemLayout act(std::string_view text, MenuAction action,
                     std::optional<std::string_view> accelerator = std::nullopt) {
  return {text, std::move(action), accelerator};
}

// List order fixes the item ids, since the builder numbers action items as it meets them and skips
// standard items. The first submenu takes m0 to m3, File m4 to m8, Edit none, so View starts at
// m9. Inserting an action item shifts the ids of all that follow. Items may share a route:
// Settings is m3 in the first submenu and m20 in Go, and both lead to "/settings".
std::vector<SubmenuLayout> make_layout() {
  return {
      {"Zentrope",
       {go("About Zentrope", "/about"), go("What's New", "/updates"),
        go("Check for Updates\u2026", "/download"), StandardItem::Separator,
        go("Settings", "/settings", "CmdOrCtrl+,"), StandardItem::Separator, StandardItem::Minimize,
        StandardItem::Quit}},
      {"File",
       {go("New Project", "/studio", "CmdOrCtrl+N"),
        go("Open Saves\u2026", "/dashboard", "CmdOrCtrl+O"), StandardItem::Separator,
        act("Start / Stop Recording", RecordToggle{}), go("Record / Export Video", "/studio"),
        go("Import Audio or MIDI\u2026", "/studio")}},
      {"Edit",
       {StandardItem::Undo, StandardItem::Redo, StandardItem::Separator, StandardItem::Cut,
        StandardItem::Copy, StandardItem::Paste, StandardItem::SelectAll}},
      {"View",
       {act("Toggle Full Screen", ToggleFullscreen{}, "F11"),
        act("Reload", Reload{}, "CmdOrCtrl+R"), StandardItem::Separator,
        act("Actual Size", Zoom{ZoomDirection::Reset}, "CmdOrCtrl+0"),
        act("Zoom In", Zoom{ZoomDirection::In}, "CmdOrCtrl+Plus"),
        act("Zoom Out", Zoom{ZoomDirection::Out}, "CmdOrCtrl+-"), StandardItem::Separator,
        act("Always on Top", ToggleAlwaysOnTop{})}},
      {"Go",
       {go("Home", "/"), go("Studio", "/studio"), go("My Saves", "/dashboard"),
        go("Pricing", "/plans"), go("How It Works", "/how-it-works"), go("Settings", "/settings")}},
      {"Tools",
       {go("Screen Recorder", "/tools/screen-recorder"),
        go("Audio Visualizer", "/tools/audio-visualizer"),
        go("Lyric Video Maker", "/tools/lyric-video"), go("Beat Maker", "/tools/beat-maker")}},
      {"Modes",
       {go("Piano Roll", "/modes/piano-roll"), go("Falling Notes", "/modes/falling-notes"),
        go("Waveform", "/modes/waveform"), go("Spectrum", "/modes/spectrum"),
        go("Oscilloscope", "/modes/oscilloscope"), go("Particles", "/modes/particles"),
        go("Kaleidoscope", "/modes/kaleidoscope"), go("Karaoke", "/modes/karaoke"),
        go("Synthwave", "/modes/synthwave"), go("Retro VHS", "/modes/retro-vhs"),
        go("Drum Pads", "/modes/drum-pads")}},
      {"Learn", {go("Blog", "/blog"), go("Tutorials", "/tutorials"), go("Updates", "/updates")}},
      {"Language",
       {language("English", "en"), language("Espa\u00f1ol", "es"), language("Fran\u00e7ais", "fr"),
        language("Deutsch", "de"), language("\u65e5\u672c\u8a9e", "ja"),
        language("\u7e41\u9ad4\u4e2d\u6587", "zh-tw")}},
      {"Community",
       {external("YouTube", "https://www.youtube.com/@zentrope"),
        external("Instagram", "https://www.instagram.com/zentrope"),
        external("TikTok", "https://www.tiktok.com/@zentrope"),
        external("Twitter / X", "https://x.com/zentrope"),
        external("Threads", "https://www.threads.net/@zentrope")}},
      {"Account",
       {go("Profile & Dashboard", "/dashboard"), go("Upgrade / Billing", "/plans"),
        go("Affiliate Program", "/affiliate"), StandardItem::Separator,
        act("Sign Out", SignOut{})}},
      {"Help",
       {go("Help Center", "/help"), go("Keyboard Shortcuts", "/help"), go("FAQ", "/faq"),
        go("Contact / Report a Bug", "/contact"), StandardItem::Separator,
        go("Privacy Policy", "/privacy-policy"), go("Terms of Service", "/terms-of-service"),
        go("Refund Policy", "/refund-policy"), go("Site Map", "/sitemap")}},
  };
}

}  // namespace

const std::vector<SubmenuLayout>& app_menu_layout() {
  // A local static is initialised once even if threads race for it, and it stays in place, so the
  // returned reference remains valid until the process exits.
  static const std::vector<SubmenuLayout> layout = make_layout();
  return layout;
}

}  // namespace zentrope_desktop_lib::menu
