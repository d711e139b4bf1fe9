/*
 * Keeps the open resources in entries_, keyed by id, beside by_owner_, an index from owner to its
 * ids; add and erase change the two together. Lookups go through get, which checks the owner, and
 * close makes the same check before it erases. Both close and release_owner end in erase, which
 * takes children out along with their parent.
 */
#include "shell/core/resource_registry.hpp"

namespace shell {

namespace {

std::string id_text(ResourceId id) {
  return "resource " + std::to_string(id);
}

}  // namespace

void ResourceRegistry::add(ResourceId id, std::string owner, std::shared_ptr<Resource> resource,
                           std::optional<ResourceId> parent) {
  if (entries_.count(id) != 0) return;
  if (parent) {
    auto it = entries_.find(*parent);
    // A parent that is not open or has another owner is dropped and the resource is filed without
    // one, so parent and child share an owner.
    if (it == entries_.end() || it->second.owner != owner) {
      parent.reset();
    } else {
      it->second.children.push_back(id);
    }
  }
  // The index comes first because the next line moves owner away.
  by_owner_[owner].insert(id);
  entries_.emplace(id, Entry{std::move(owner), std::move(resource), parent, {}});
}

Result<std::shared_ptr<Resource>> ResourceRegistry::get(std::string_view owner,
                                                        ResourceId id) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    // With next_ at 4, ids 0 and 7 were never handed out, while a missing 2 reads as closed.
    if (id == 0 || id >= next_) return make_error("no resource has the id " + std::to_string(id));
    return make_error(id_text(id) + " is closed");
  }
  if (it->second.owner != owner) return make_error(id_text(id) + " belongs to another window");
  return it->second.resource;
}

Error ResourceRegistry::wrong_kind(ResourceId id, const Resource& resource, std::string_view what) {
  return make_error(id_text(id) + " (" + std::string(resource.kind()) + ") is not " +
                    std::string(what));
}

void ResourceRegistry::erase(ResourceId id, std::vector<std::shared_ptr<Resource>>& closed) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry entry = std::move(it->second);
  entries_.erase(it);
  if (auto owner = by_owner_.find(entry.owner); owner != by_owner_.end()) {
    owner->second.erase(id);
    if (owner->second.empty()) by_owner_.erase(owner);
  }
  // The caller's list takes over the reference, so dropping the entry does not destroy the
  // resource in the middle of the recursion.
  closed.push_back(std::move(entry.resource));
  for (ResourceId child : entry.children) {
    // A child that was closed and opened again on its own no longer goes with this parent.
    auto c = entries_.find(child);
    if (c != entries_.end() && c->second.parent == id) erase(child, closed);
  }
}

Result<void> ResourceRegistry::close(std::string_view owner, ResourceId id) {
  if (auto found = get(owner, id); !found) return found.error();
  std::vector<std::shared_ptr<Resource>> closed;
  erase(id, closed);
  return {};
}

std::vector<std::shared_ptr<Resource>> ResourceRegistry::release_owner(std::string_view owner) {
  std::vector<std::shared_ptr<Resource>> closed;
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return closed;
  // A copy, because erase removes ids from the owner's set and drops the set once it is empty. An
  // id that already went as a child is skipped by erase.
  std::set<ResourceId> ids = it->second;
  for (ResourceId id : ids) erase(id, closed);
  return closed;
}

std::vector<std::shared_ptr<Resource>> ResourceRegistry::owned_by(std::string_view owner) const {
  std::vector<std::shared_ptr<Resource>> out;
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return out;
  for (ResourceId id : it->second) out.push_back(entries_.at(id).resource);
  return out;
}

}  // namespace shell
