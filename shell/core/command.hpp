// A page's call of a command through the bridge, as the handlers see it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/access/access_manifest.hpp"
#include "shell/core/result.hpp"

namespace shell {

using CommandPayload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Answers one call exactly once; later answers are ignored. Safe to move to another thread.
class Responder {
 public:
  using Reply = std::function<void(bool ok, nlohmann::json value)>;
  Responder() = default;
  explicit Responder(Reply reply) : reply_(std::make_shared<Reply>(std::move(reply))) {}

  void resolve(nlohmann::json value) const { answer(true, std::move(value)); }
  void reject(std::string message) const { answer(false, nlohmann::json(std::move(message))); }
  bool answered() const { return !reply_ || !*reply_; }

 private:
  void answer(bool ok, nlohmann::json value) const {
    if (!reply_ || !*reply_) return;
    Reply reply = std::move(*reply_);
    *reply_ = nullptr;
    reply(ok, std::move(value));
  }
  std::shared_ptr<Reply> reply_;
};

struct CommandCall {
  std::string name;
  CommandPayload payload = nlohmann::json::object();
  std::string window_label;
  std::string webview_label;
  CallOrigin origin;
  std::vector<CommandGrant> grants;  // the grants that let the call through, if it was checked
  Responder responder;
};

inline void resolve_command(CommandCall& call, nlohmann::json value = nullptr) {
  call.responder.resolve(std::move(value));
}
inline void reject_command(CommandCall& call, std::string message) {
  call.responder.reject(std::move(message));
}

}  // namespace shell
