/*
 * Spawns a Python helper that grabs a key and keeps it running until the object is destroyed. The
 * ready file links the two processes: its appearance ends the wait, and its first line becomes the
 * answer.
 */
#include "tests/support/key_grab_holder.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/test_app.hpp"

namespace testing_support {

KeyGrabHolder::KeyGrabHolder(const std::string& key) {
  std::filesystem::path ready =
      std::filesystem::path(std::getenv("ZENTROPE_TEST_WORLD")) / ("grab-holder-" + key + ".ready");
  // A file left by an earlier holder of this key would end the wait at once.
  std::filesystem::remove(ready);
  // Debian's own Python: the fixture talks to libX11 through ctypes.
  std::vector<std::string> args{"/usr/bin/python3",
                                std::string(ZENTROPE_TEST_SUPPORT_DIR) + "/hold_key_grab.py", key,
                                ready.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &pid_,
                            nullptr));
  EXPECT_TRUE(spin_until([&] { return std::filesystem::exists(ready); }))
      << "the grab holder did not start";
  std::ifstream in(ready);
  std::getline(in, answer_);
}

KeyGrabHolder::~KeyGrabHolder() {
  // Zero means nothing was spawned, and kill(0) would signal the test's own process group.
  if (pid_ != 0) {
    kill(pid_, SIGTERM);
    g_spawn_close_pid(pid_);
  }
}

}  // namespace testing_support
