// The bookkeeping of page-made resources: ids, owners, what closes together, and the errors a
// page gets for an id it may not use.
#include "shell/core/resource_registry.hpp"

#include <gtest/gtest.h>

namespace {

// Counts live instances through a counter owned by the test, which shows when the last reference
// to a resource goes. The counter must outlive every Thing, so the tests declare it before the
// registry.
struct Thing : shell::Resource {
  explicit Thing(int* alive) : alive_(alive) { ++*alive_; }
  ~Thing() override { --*alive_; }
  std::string_view kind() const override { return "Thing"; }
  int* alive_;
};

// A second kind, never filed, used to ask for an open id under the wrong type.
struct Other : shell::Resource {
  std::string_view kind() const override { return "Other"; }
};

// Gives a fixed text on success, so an unexpected success shows up as a readable mismatch instead
// of a read of a missing error.
std::string error_of(const auto& result) {
  return result ? std::string("(no error)") : result.error().message;
}

}  // namespace

TEST(ResourceRegistry, OpenIdsAnswerOnlyTheirOwnWindowAndClosedOnesStayClosed) {
  int alive = 0;
  shell::ResourceRegistry registry;
  // An id is drawn first and the resource filed under it in a separate step.
  shell::ResourceId a = registry.next_id();
  shell::ResourceId b = registry.next_id();
  EXPECT_NE(a, b);
  registry.add(a, "main", std::make_shared<Thing>(&alive));
  registry.add(b, "other", std::make_shared<Thing>(&alive));

  EXPECT_TRUE(registry.get_as<Thing>("main", a, "a thing"));
  EXPECT_EQ(error_of(registry.get("main", b)),
            "resource " + std::to_string(b) + " belongs to another window");
  // The id is open and the window is right, so the type is what fails. The message joins the
  // stored kind() with the description the caller passed.
  EXPECT_EQ(error_of(registry.get_as<Other>("main", a, "an other")),
            "resource " + std::to_string(a) + " (Thing) is not an other");
  EXPECT_EQ(error_of(registry.close("main", b)),
            "resource " + std::to_string(b) + " belongs to another window");

  EXPECT_TRUE(registry.close("main", a));
  // Closing a destroyed its Thing, while the refused close left b's alive: two minus one.
  EXPECT_EQ(alive, 1);
  // A used id reports that it is closed, whereas 0 and 999, which were never handed out, are
  // reported as unknown.
  EXPECT_EQ(error_of(registry.get("main", a)), "resource " + std::to_string(a) + " is closed");
  EXPECT_EQ(error_of(registry.close("main", a)), "resource " + std::to_string(a) + " is closed");
  EXPECT_EQ(error_of(registry.get("main", 0)), "no resource has the id 0");
  EXPECT_EQ(error_of(registry.get("main", 999)), "no resource has the id 999");
  // A new id is never an old one.
  EXPECT_GT(registry.next_id(), b);
}

TEST(ResourceRegistry, ClosingAParentClosesWhatWasCreatedWithItButNotWhatWasReopened) {
  int alive = 0;
  shell::ResourceRegistry registry;
  auto parent = registry.next_id(), child = registry.next_id(), grandchild = registry.next_id(),
       loose = registry.next_id();
  // The test keeps its own reference to show that closing drops the registry's share and does not
  // destroy an object someone else still holds.
  auto child_thing = std::make_shared<Thing>(&alive);
  registry.add(parent, "main", std::make_shared<Thing>(&alive));
  registry.add(child, "main", child_thing, parent);
  registry.add(grandchild, "main", std::make_shared<Thing>(&alive), child);
  registry.add(loose, "main", std::make_shared<Thing>(&alive), parent);

  // The page closes one item itself and later gets it back (from its menu's item list).
  ASSERT_TRUE(registry.close("main", loose));
  // Filed again under the same id but without a parent, so the earlier tie is gone and closing the
  // parent no longer reaches it.
  registry.add(loose, "main", std::make_shared<Thing>(&alive));

  // Closing goes down the whole chain: the grandchild was filed under the child, not directly
  // under this parent.
  ASSERT_TRUE(registry.close("main", parent));
  EXPECT_FALSE(registry.is_open(child));
  EXPECT_FALSE(registry.is_open(grandchild));
  EXPECT_TRUE(registry.is_open(loose));
  EXPECT_EQ(alive, 2);  // the reopened one, and the child the test itself still holds
  child_thing.reset();
  EXPECT_EQ(alive, 1);
}

TEST(ResourceRegistry, ReleasingAWindowClosesAllItsResourcesAndNoOthers) {
  int alive = 0;
  shell::ResourceRegistry registry;
  std::vector<shell::ResourceId> mine;
  for (int i = 0; i < 5; ++i) {
    mine.push_back(registry.next_id());
    // The first resource becomes the parent of the other four, so releasing the owner meets
    // resources that are also tied to each other and must still return each one once.
    registry.add(mine.back(), "main", std::make_shared<Thing>(&alive),
                 i > 0 ? std::optional(mine[0]) : std::nullopt);
  }
  auto theirs = registry.next_id();
  registry.add(theirs, "other", std::make_shared<Thing>(&alive));
  // Filing an open id again changes nothing.
  registry.add(mine[1], "main", std::make_shared<Thing>(&alive));

  // Five and not six, because the second filing of mine[1] added no entry.
  EXPECT_EQ(registry.owned_by("main").size(), 5u);
  auto released = registry.release_owner("main");
  EXPECT_EQ(released.size(), 5u);
  // The returned collection may hold the last references, so it is emptied before the live count
  // is checked. What remains is the other window's Thing.
  released.clear();
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(registry.open_count(), 1u);
  EXPECT_TRUE(registry.owned_by("main").empty());
  // Releasing a window that owns nothing gives an empty result, so a repeated release does no
  // harm.
  EXPECT_TRUE(registry.release_owner("main").empty());
  EXPECT_TRUE(registry.is_open(theirs));
}
