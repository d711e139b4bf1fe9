/*
 * Checks how the per-user base directories are found from environment variables. The directory
 * functions take the environment as a callable, so most tests pass a fake one backed by a map and
 * never touch the real process. An absolute variable wins; otherwise the directory is derived from
 * the home directory, except for the runtime directory, which has no fallback. The last two tests
 * do use the real user database and environment.
 */
#include "shell/core/xdg_dirs.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace shell {
namespace {

// The returned callable owns the map, so it stays valid after the argument is gone. An unset name
// gives nullopt and an empty variable gives an empty string, a difference the tests rely on.
EnvLookup fake_env(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    // The transparent std::less<> lets the map be searched by string_view without building a
    // std::string.
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

struct ConfigDirCase {
  const char* what;
  std::map<std::string, std::string, std::less<>> env;
  const char* expected;
};

TEST(XdgDirsTest, UserConfigDirHonoursOnlyAbsoluteXdgConfigHome) {
  const ConfigDirCase cases[] = {
      {"absolute", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg"},
      {"relative", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "cfg"}}, "/home/ada/.config"},
      {"dot-relative", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "./cfg"}}, "/home/ada/.config"},
      {"empty", {{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", ""}}, "/home/ada/.config"},
      {"unset", {{"HOME", "/home/ada"}}, "/home/ada/.config"},
  };
  for (const auto& c : cases) {
    auto dir = user_config_dir(fake_env(c.env));
    ASSERT_TRUE(dir.ok()) << c.what;
    EXPECT_EQ(dir.value(), c.expected) << c.what;
  }
}

TEST(XdgDirsTest, OtherBaseDirsHonourOnlyAbsoluteVariables) {
  using Reader = Result<std::filesystem::path> (*)(const EnvLookup&);
  const struct {
    const char* variable;
    // A plain function pointer, so one loop can run the same checks on three directories.
    Reader read;
    const char* fallback;
  } dirs[] = {
      {"XDG_DATA_HOME", user_data_dir, "/home/ada/.local/share"},
      {"XDG_CACHE_HOME", user_cache_dir, "/home/ada/.cache"},
      {"XDG_STATE_HOME", user_state_dir, "/home/ada/.local/state"},
  };
  for (const auto& d : dirs) {
    SCOPED_TRACE(d.variable);
    auto set = d.read(fake_env({{"HOME", "/home/ada"}, {d.variable, "/x/y"}}));
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(set.value(), "/x/y");
    // Relative and empty values count as unset instead of being resolved against the working
    // directory.
    for (const char* ignored : {"rel", "", "./x"}) {
      auto fallback = d.read(fake_env({{"HOME", "/home/ada"}, {d.variable, ignored}}));
      ASSERT_TRUE(fallback.ok());
      EXPECT_EQ(fallback.value(), d.fallback) << ignored;
    }
  }
}

// Even with HOME set, a missing or relative variable is an error, so callers must handle having no
// runtime directory.
TEST(XdgDirsTest, RuntimeDirHasNoDefault) {
  auto set = user_runtime_dir(fake_env({{"XDG_RUNTIME_DIR", "/run/user/1000"}}));
  ASSERT_TRUE(set.ok());
  EXPECT_EQ(set.value(), "/run/user/1000");
  EXPECT_FALSE(user_runtime_dir(fake_env({{"HOME", "/home/ada"}})).ok());
  EXPECT_FALSE(user_runtime_dir(fake_env({{"XDG_RUNTIME_DIR", "run"}})).ok());
}

TEST(XdgDirsTest, AppConfigDirAppendsIdentifier) {
  auto dir = app_config_dir("app.zentrope.desktop", fake_env({{"HOME", "/home/ada"}}));
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(dir.value(), "/home/ada/.config/app.zentrope.desktop");
}

TEST(XdgDirsTest, EmptyOrMissingHomeFallsBackToUserDatabase) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  ASSERT_NE(user->pw_dir, nullptr);
  // Copied at once, because getpwuid returns shared storage that a later lookup may overwrite, and
  // home_dir is called below.
  const std::filesystem::path expected(user->pw_dir);
  // An empty HOME must behave like a missing one, or paths would be built from an empty base.
  for (auto env : {fake_env({}), fake_env({{"HOME", ""}})}) {
    auto home = home_dir(env);
    ASSERT_TRUE(home.ok()) << home.error().message;
    EXPECT_EQ(home.value(), expected);
  }
}

TEST(XdgDirsTest, ProcessEnvReadsRealEnvironment) {
  ::setenv("ZENTROPE_XDG_TEST", "value", 1);
  EXPECT_EQ(process_env("ZENTROPE_XDG_TEST"), "value");
  ::unsetenv("ZENTROPE_XDG_TEST");
  // A removed variable must read as nullopt, not as an empty string.
  EXPECT_EQ(process_env("ZENTROPE_XDG_TEST"), std::nullopt);
}

}  // namespace
}  // namespace shell
