// Things that pages create (menus, menu items, images, trays) are resources: numbered,
// owned by the window whose page made them, and released by that page (one at a time) or with it
// (all at once, when the window closes or shows a new document). Ids are handed out once and never
// reused, so an id that was closed stays closed. Not thread-safe: the main thread owns it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/result.hpp"

namespace shell {

using ResourceId = std::uint64_t;

class Resource {
 public:
  virtual ~Resource() = default;
  // The kind as pages see it ("Menu", "Image" ...), for results and messages.
  virtual std::string_view kind() const = 0;
};

class ResourceRegistry {
 public:
  // A new id; it names nothing until `add` files a resource under it.
  ResourceId next_id() { return next_++; }

  // Files `resource` under `id` for the window `owner`. With `parent`, closing the parent closes
  // it too (things created together with the parent). Filing an id that is open already keeps
  // the entry as it is.
  void add(ResourceId id, std::string owner, std::shared_ptr<Resource> resource,
           std::optional<ResourceId> parent = std::nullopt);

  // The open resource `id` of `owner`; an id that is closed, foreign or was never handed out is
  // an error that says which.
  Result<std::shared_ptr<Resource>> get(std::string_view owner, ResourceId id) const;

  // The same, as a `T`; `what` names what the command needs, for the error ("a menu").
  template <class T>
  Result<std::shared_ptr<T>> get_as(std::string_view owner, ResourceId id,
                                    std::string_view what) const {
    auto found = get(owner, id);
    if (!found) return found.error();
    auto typed = std::dynamic_pointer_cast<T>(found.value());
    if (!typed) return wrong_kind(id, *found.value(), what);
    return typed;
  }

  bool is_open(ResourceId id) const { return entries_.count(id) != 0; }

  // Closes `id` and what was created with it.
  Result<void> close(std::string_view owner, ResourceId id);

  // Closes everything `owner` holds; returns what was closed, so the caller decides when the last
  // references go.
  std::vector<std::shared_ptr<Resource>> release_owner(std::string_view owner);

  // The open resources of `owner`, in id order.
  std::vector<std::shared_ptr<Resource>> owned_by(std::string_view owner) const;

  std::size_t open_count() const { return entries_.size(); }

  static Error wrong_kind(ResourceId id, const Resource& resource, std::string_view what);

 private:
  struct Entry {
    std::string owner;
    std::shared_ptr<Resource> resource;
    std::optional<ResourceId> parent;
    std::vector<ResourceId> children;
  };
  void erase(ResourceId id, std::vector<std::shared_ptr<Resource>>& closed);

  ResourceId next_ = 1;
  std::map<ResourceId, Entry> entries_;
  std::map<std::string, std::set<ResourceId>, std::less<>> by_owner_;
};

}  // namespace shell
