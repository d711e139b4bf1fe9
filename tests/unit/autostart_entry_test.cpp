/*
 * Checks the desktop entry that starts the program at login, from the quoting of one Exec argument
 * up to writing, querying and removing the file. The functions read the environment through a
 * lookup passed to them, so TempHome can point HOME at a temporary directory and leave the user's
 * own settings alone. The text tests compare whole strings, so a changed byte in the entry fails
 * them. The last test is one sequence over a single directory, in which each step relies on the
 * state the previous step left.
 */
#include "shell/core/autostart_entry.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace shell {
namespace {

const std::vector<std::string> kArgs{"--autostart"};

class TempHome {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

  // HOME is this directory; XDG_CONFIG_HOME points elsewhere to show it is not used.
  EnvLookup env(std::optional<std::string> appimage = std::nullopt) const {
    // The transparent std::less<> lets find() take the string_view directly; with the default
    // comparator the lookup below would not compile.
    std::map<std::string, std::string, std::less<>> vars{
        {"HOME", path().string()}, {"XDG_CONFIG_HOME", (path() / "xdg").string()}};
    // Unset and empty are different cases here: env() leaves APPIMAGE out, while env("") adds it
    // with an empty value.
    if (appimage) vars.emplace("APPIMAGE", *appimage);
    // The map is captured by value, so the lookup stays usable after env() has returned.
    return [vars](std::string_view name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }

 private:
  testing_support::TempDir dir_{"autostart-test"};
};

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The text ends without a newline, and callers compare it exactly, so a newline added by the
// writer would fail these tests.
std::string expected_text(const std::string& exec_line) {
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Zentrope\n"
         "Comment=Zentropestartup script\n" +
         exec_line + "\nStartupNotify=false\nTerminal=false";
}

TEST(AutostartEntryTest, TextIsExactForAPlainPath) {
  EXPECT_EQ(autostart_entry_text("Zentrope", "/usr/bin/zentrope-desktop", kArgs),
            expected_text("Exec=/usr/bin/zentrope-desktop --autostart"));
}

// Two layers of escaping apply. For a dollar sign the quoting puts one backslash before it and the
// string escape doubles that, so the file holds two backslashes and then the sign. A percent sign
// is doubled but does not call for quotes by itself; the space in "50% off" does. An empty
// argument is written as a pair of quotes, so it still counts as an argument.
TEST(AutostartEntryTest, ExecArgumentsAreQuotedOnlyWhenNeeded) {
  const struct {
    const char* argument;
    const char* written;
  } cases[] = {
      {"/opt/Zentrope/zentrope-desktop", "/opt/Zentrope/zentrope-desktop"},
      {"/opt/a-b_c.d+e,f@g=h", "/opt/a-b_c.d+e,f@g=h"},
      {"/home/ada/My Apps/Zentrope.AppImage", "\"/home/ada/My Apps/Zentrope.AppImage\""},
      {"/opt/100%/app", "/opt/100%%/app"},
      {"/opt/%u", "/opt/%%u"},
      {"/opt/50% off/app", "\"/opt/50%% off/app\""},
      {"/opt/$HOME/app", "\"/opt/\\\\$HOME/app\""},
      {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
      {"/opt/`id`", "\"/opt/\\\\`id\\\\`\""},
      // A literal backslash takes four: one pair for the quoting, doubled by the string escape.
      {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
      {"/opt/a;b", "\"/opt/a;b\""},
      {"/opt/~/x", "\"/opt/~/x\""},
      {"/opt/it's", "\"/opt/it's\""},
      {"/opt/a\nb", "\"/opt/a\\nb\""},
      {"/opt/a\tb", "\"/opt/a\\tb\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop_exec_argument(c.argument), c.written) << c.argument;
  }
  // Quotes go around the one argument that needs them, not around the whole command line.
  EXPECT_EQ(autostart_entry_text("Zentrope", "/home/ada/My Apps/z", kArgs),
            expected_text("Exec=\"/home/ada/My Apps/z\" --autostart"));
}

TEST(AutostartEntryTest, ProgramPathPrefersAppImage) {
  TempHome home;
  auto appimage = autostart_program_path(home.env("/home/ada/Zentrope.AppImage"));
  ASSERT_TRUE(appimage.ok());
  EXPECT_EQ(appimage.value(), "/home/ada/Zentrope.AppImage");

  // Without APPIMAGE (or with it empty) the path is this very test program.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  for (auto env : {home.env(), home.env("")}) {
    auto exe = autostart_program_path(env);
    ASSERT_TRUE(exe.ok());
    EXPECT_EQ(exe.value(), self);
  }
}

TEST(AutostartEntryTest, EntryLivesInHomeConfigIgnoringXdgConfigHome) {
  TempHome home;
  auto path = autostart_entry_path("Zentrope", home.env());
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), home.path() / ".config" / "autostart" / "Zentrope.desktop");
}

TEST(AutostartEntryTest, EnableDisableAndQuery) {
  TempHome home;
  const auto env = home.env("/opt/Zentrope.AppImage");
  const auto path = home.path() / ".config" / "autostart" / "Zentrope.desktop";

  // The fallback is the opposite of the expected answer, so a query that fails cannot pass for a
  // correct one.
  EXPECT_EQ(is_autostart_enabled("Zentrope", env).value_or(true), false);
  // Switching off what is not on is fine.
  EXPECT_TRUE(disable_autostart("Zentrope", env).ok());

  // The autostart directory does not exist yet; enabling creates it.
  ASSERT_TRUE(enable_autostart("Zentrope", kArgs, env).ok());
  EXPECT_EQ(is_autostart_enabled("Zentrope", env).value_or(false), true);
  EXPECT_EQ(read_text(path), expected_text("Exec=/opt/Zentrope.AppImage --autostart"));

  // Enabling again rewrites the entry in place, here with the executable's own path.
  ASSERT_TRUE(enable_autostart("Zentrope", kArgs, home.env()).ok());
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // Quoting is checked above; a build tree's path is written as it is.
  ASSERT_EQ(
      exe.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-"),
      std::string::npos)
      << exe << " needs quoting";
  EXPECT_EQ(read_text(path), expected_text("Exec=" + exe + " --autostart"));
  // A count of one shows that rewriting left no second or temporary file beside the entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  // The entry on disk now holds the executable's path while this lookup names the AppImage, so
  // removal cannot depend on the Exec line matching.
  ASSERT_TRUE(disable_autostart("Zentrope", env).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(is_autostart_enabled("Zentrope", env).value_or(true), false);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "xdg"));
}

}  // namespace
}  // namespace shell
