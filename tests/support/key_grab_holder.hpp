// Another X client holding Control+Shift+<key> with every lock combination, as another
// application would (tests/support/hold_key_grab.py).
#pragma once

#include <glib.h>

#include <string>

namespace testing_support {

class KeyGrabHolder {
 public:
  // Starts the holder and waits for its answer: "ok", or the X error code of a refused grab.
  explicit KeyGrabHolder(const std::string& key = "r");
  ~KeyGrabHolder();
  KeyGrabHolder(const KeyGrabHolder&) = delete;
  KeyGrabHolder& operator=(const KeyGrabHolder&) = delete;

  const std::string& answer() const { return answer_; }

 private:
  GPid pid_ = 0;
  std::string answer_;
};

}  // namespace testing_support
