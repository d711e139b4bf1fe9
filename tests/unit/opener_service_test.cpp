/*
 * Checks which program OpenerService starts for a URL and with which arguments, without opening a
 * real browser. StandInPath replaces PATH with a private directory of small scripts that record
 * their arguments, and the tests wait for those records because the program runs in another
 * process. The later tests follow the same path from a menu id: handle_menu_event finds an
 * OpenExternal action and uses the OpenerService managed by the App. PATH and WSL_DISTRO_NAME
 * belong to the whole process, so these tests must not run in parallel threads.
 */
#include "shell/services/opener/opener_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "src/menu/menu_actions.hpp"
#include "src/menu/menu_event_handler.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Shell metacharacters, spaces and quotes: any shell between us and the program would mangle it.
constexpr std::string_view kAwkwardUrl =
    "https://example.com/a b?x=1&y=$(touch /tmp/opener-pwned);'\"`id`|x";

// A private directory that becomes the whole PATH, holding stand-in opener programs that record
// their arguments, one per line, in a file of their own name.
class StandInPath {
 public:
  StandInPath() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string and not a
    // temporary.
    std::string pattern = (fs::temp_directory_path() / "opener-test-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    if (const char* distro = std::getenv("WSL_DISTRO_NAME")) saved_distro_ = distro;
    // Removed so that a run under WSL starts from the plain Linux order; a test that wants WSL
    // sets it after constructing this object.
    unsetenv("WSL_DISTRO_NAME");
    setenv("PATH", dir_.c_str(), 1);
  }
  ~StandInPath() {
    if (saved_path_) setenv("PATH", saved_path_->c_str(), 1);
    if (saved_distro_) setenv("WSL_DISTRO_NAME", saved_distro_->c_str(), 1);
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // process if it left a destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  StandInPath(const StandInPath&) = delete;
  StandInPath& operator=(const StandInPath&) = delete;

  void add(const std::string& program) {
    fs::path script = dir_ / program;
    fs::path record = dir_ / (program + ".args");
    std::ofstream out(script);
    // Written to a temporary name and renamed, so a reader never sees half a record. PATH holds
    // only this directory, hence the absolute path of mv.
    out << "#!/bin/sh\n"
        << ": > '" << record.string() << ".tmp'\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << ".tmp'; done\n"
        << "/bin/mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    // Closing flushes the script and gives up the write handle; Linux refuses to execute a file
    // that is still open for writing.
    out.close();
    fs::permissions(script, fs::perms::owner_all);
  }

  // The arguments `program` was started with, once it has run; nothing after a few seconds.
  std::optional<std::vector<std::string>> arguments_of(const std::string& program) const {
    fs::path record = dir_ / (program + ".args");
    // Up to 500 checks 10 ms apart, so about five seconds. An empty vector means the program ran
    // without arguments, while nullopt means no record appeared.
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(record)) {
        std::ifstream in(record);
        std::vector<std::string> args;
        // One line is one argument, so an argument containing a newline would be read back as two.
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  // Looks once and does not wait, so a false result means little until a started program has had
  // time to write its record.
  bool ran(const std::string& program) const { return fs::exists(dir_ / (program + ".args")); }

 private:
  fs::path dir_;
  std::optional<std::string> saved_path_;
  std::optional<std::string> saved_distro_;
};

struct OpenerCase {
  std::vector<std::string> installed;
  std::string expected_program;
  std::vector<std::string> expected_arguments;
};

TEST(OpenerService, StartsTheFirstOpenerOnPathWithTheUrlAsOneArgument) {
  const std::string url(kAwkwardUrl);
  // The rows give the order xdg-open, gio, gnome-open, kde-open. Each row but the last leaves out
  // or adds programs to show who wins, and gio differs in needing the subcommand "open" before the
  // URL.
  const OpenerCase cases[] = {
      {{"xdg-open"}, "xdg-open", {url}},
      {{"xdg-open", "gio", "kde-open"}, "xdg-open", {url}},
      {{"gio", "gnome-open"}, "gio", {"open", url}},
      {{"gnome-open", "kde-open"}, "gnome-open", {url}},
      {{"kde-open"}, "kde-open", {url}},
  };
  for (const OpenerCase& c : cases) {
    SCOPED_TRACE(c.expected_program);
    // A fresh directory for each case, so neither programs nor records carry over from the
    // previous one.
    StandInPath path;
    for (const std::string& program : c.installed) path.add(program);

    ASSERT_TRUE(OpenerService().open_url(url).ok());

    // Waiting for the expected program comes first, which gives a wrongly started second one some
    // time to leave a record before the checks below.
    EXPECT_EQ(path.arguments_of(c.expected_program), c.expected_arguments);
    for (const std::string& program : c.installed) {
      if (program != c.expected_program) {
        EXPECT_FALSE(path.ran(program)) << program;
      }
    }
  }
}

TEST(OpenerService, PrefersWslviewUnderWsl) {
  StandInPath path;
  path.add("wslview");
  path.add("xdg-open");
  // Must follow the construction of StandInPath, which clears this variable.
  setenv("WSL_DISTRO_NAME", "Debian", 1);
  ASSERT_TRUE(OpenerService().open_url("https://zentrope.app/").ok());
  unsetenv("WSL_DISTRO_NAME");
  EXPECT_EQ(path.arguments_of("wslview"), std::vector<std::string>{"https://zentrope.app/"});
  EXPECT_FALSE(path.ran("xdg-open"));
}

TEST(OpenerService, StartsANamedProgramWhenAsked) {
  StandInPath path;
  path.add("my-browser");
  ASSERT_TRUE(OpenerService().open_url("https://zentrope.app/", "my-browser").ok());
  EXPECT_EQ(path.arguments_of("my-browser"), std::vector<std::string>{"https://zentrope.app/"});
}

TEST(OpenerService, RefusesWhatCouldBeReadAsAnOptionAndReportsAMissingOpener) {
  StandInPath path;
  // The directory is still empty here, so no opener can be found. This has to precede the add
  // below.
  EXPECT_FALSE(OpenerService().open_url("https://zentrope.app/").ok());  // nothing on PATH

  path.add("xdg-open");
  // An opener would read a leading dash as an option, so such text is refused before anything
  // starts, even when a URL follows the dash. The empty string is refused as well.
  for (std::string_view url : {"", "-h", "--help", "-https://zentrope.app"}) {
    EXPECT_FALSE(OpenerService().open_url(url).ok()) << url;
  }
  EXPECT_FALSE(OpenerService().open_url("https://zentrope.app/", "-x").ok());
  EXPECT_FALSE(OpenerService().open_url("https://zentrope.app/", "").ok());
  // Nothing is expected to run, so there is no record to wait for. The pause gives a program
  // started by mistake time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(path.ran("xdg-open"));
}

TEST(OpenerService, OpensTheMenuCommunityLinksThroughTheMenuHandler) {
  StandInPath path;
  path.add("xdg-open");
  App app(std::make_shared<AppCore>());
  app.manage(OpenerService());
  zentrope_desktop_lib::menu::ActionMap table;
  table.emplace("m45",
                zentrope_desktop_lib::menu::OpenExternal{"https://www.youtube.com/@zentrope"});
  app.manage(zentrope_desktop_lib::menu::MenuActions(std::move(table)));

  zentrope_desktop_lib::menu::handle_menu_event(app, {"m45"});

  EXPECT_EQ(path.arguments_of("xdg-open"),
            std::vector<std::string>{"https://www.youtube.com/@zentrope"});
}

// The table does contain m45, so the process ends only when the action asks the App for the
// missing service.
TEST(OpenerServiceDeathTest, MenuLinkEndsTheProcessWhenTheOpenerIsNotRegistered) {
  App app(std::make_shared<AppCore>());
  zentrope_desktop_lib::menu::ActionMap table;
  table.emplace("m45",
                zentrope_desktop_lib::menu::OpenExternal{"https://www.youtube.com/@zentrope"});
  app.manage(zentrope_desktop_lib::menu::MenuActions(std::move(table)));
  EXPECT_DEATH(zentrope_desktop_lib::menu::handle_menu_event(app, {"m45"}),
               "state\\(\\) called before manage\\(\\) for shell::OpenerService");
}

}  // namespace
}  // namespace shell
