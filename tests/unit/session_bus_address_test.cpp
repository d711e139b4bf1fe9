// Which entry of a session-bus address the process takes, and how the web engine's sandbox is
// shown it. A bare listening socket stands in for the bus: taking an entry needs only a connection.
#include "shell/platform/session_bus_address.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/temp_dir.hpp"

using shell::reachable_bus_entry;
using shell::sandbox_bus_address;

namespace {

class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(fd_, 16) == 0;
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  ~ListeningSocket() { ::close(fd_); }
  bool bound() const { return bound_; }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace

TEST(SessionBusAddress, TakesTheFirstEntryThatConnects) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "a b");
  std::filesystem::create_directory(dir.path() / "plain");
  ListeningSocket spaced(dir.path() / "a b" / "bus");
  ListeningSocket plain(dir.path() / "plain" / "bus");
  ASSERT_TRUE(spaced.bound() && plain.bound());
  // A socket file that nothing listens on any more.
  { ListeningSocket stale(dir.path() / "stale"); }

  const std::string root = dir.path().string();
  const std::string escaped = "unix:path=" + root + "/a%20b/bus";
  const std::string live = "unix:path=" + root + "/plain/bus";
  const std::string dead = "unix:path=" + root + "/nothing/bus";
  struct Case {
    std::string address;
    std::optional<std::string> entry;
  } cases[] = {
      {escaped, escaped},
      {live + ",guid=0123456789abcdef0123456789abcdef",
       live + ",guid=0123456789abcdef0123456789abcdef"},
      {live + ";" + dead, live},
      {dead + ";" + live, live},
      {dead + ";not an entry;" + escaped, escaped},
      {";" + live, live},
      {dead, std::nullopt},
      {"unix:path=" + root + "/stale", std::nullopt},
      {"unix:path=" + root + "/a%zzb/bus", std::nullopt},
      {"not an address", std::nullopt},
      {"", std::nullopt},
      {"unix:tmpdir=" + root, std::nullopt},
      {"autolaunch:", std::nullopt},
      {"autolaunch:;" + dead, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(reachable_bus_entry(c.address), c.entry);
  }
}

TEST(SessionBusAddress, SandboxSeesThePathItWillBind) {
  struct Case {
    std::string entry;
    std::optional<std::string> shown;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
      {"unix:path=/run/user/1000/b%75s,guid=00ff", "unix:path=/run/user/1000/bus,guid=00ff"},
      {"unix:guid=00ff,path=/run/user/1000/bus", "unix:path=/run/user/1000/bus,guid=00ff"},
      // A blank must stay escaped, and the sandbox cannot decode it.
      {"unix:path=/run/user/1000/a%20b/bus", std::nullopt},
      // Addresses without a socket path are not read by the sandbox.
      {"unix:abstract=/tmp/dbus-test", "unix:abstract=/tmp/dbus-test"},
      {"tcp:host=127.0.0.1,port=4444", "tcp:host=127.0.0.1,port=4444"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(sandbox_bus_address(c.entry), c.shown);
  }
}
