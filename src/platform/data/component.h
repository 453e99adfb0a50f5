#pragma once

// TComponent: the class library's component base. A component has an owner
// that frees it, a name unique among its owner's components, the components it
// owns in creation order, and notifications when a component it knows goes
// away. Forms are built in code, so the loading and designing states are
// mostly inert; Loaded still runs when a builder ends a loading bracket.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/data/enum_set.h"

namespace norvik {

// Raised for a duplicate or malformed component name.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

enum TComponentStateItem : std::uint8_t {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
};
using TComponentState = TSet<TComponentStateItem>;

enum TOperation : std::uint8_t { opInsert, opRemove };

class TComponent {
 public:
  explicit TComponent(TComponent* AOwner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Raises EComponentError for a name that is not an identifier or that a
  // sibling already has (compared without regard to case). Empty is allowed.
  virtual void SetName(std::string_view value);
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t value) { tag_ = value; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  // Position in the owner's list, -1 without an owner.
  int ComponentIndex() const;
  // The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(std::string_view name) const;

  // Moves ownership: takes AComponent from its owner (if any) into this one.
  void InsertComponent(TComponent* AComponent);
  // Releases ownership without freeing the component.
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last created first.
  void DestroyComponents();

  // Asks to be told (Notification with opRemove) when AComponent is freed,
  // even when it belongs to another owner. Mutual.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  TComponentState ComponentState() const { return state_; }
  // Start and end of a loading bracket: Loading sets csLoading and csReading;
  // Loaded clears them (descendants apply their stored values, then call it).
  void Loading();
  virtual void Loaded();
  // Marks the component (and its owned components) as being destroyed.
  void Destroying();
  void SetDesigning(bool value);

 protected:
  // Told about components inserted into or removed from this component's
  // owner family and about freed components it asked to be told about.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::intptr_t tag_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  // Components that have left this owner so far (see Notification).
  std::uint64_t removals_ = 0;
  TComponentState state_;
};

}  // namespace norvik
