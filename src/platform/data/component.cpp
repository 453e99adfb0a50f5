#include "platform/data/component.h"

#include <algorithm>
#include <iterator>

#include "platform/core/conversions.h"
#include "platform/data/database_error.h"
#include "platform/data/db_messages.h"

namespace norvik {

namespace {

bool IsValidIdent(std::string_view name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// Looks from the back: components mostly leave in the reverse order they
// came (a dataset frees its fields last first). Neither list holds a
// component twice.
void EraseOne(std::vector<TComponent*>& list, TComponent* item) {
  if (list.empty()) return;
  auto it = std::find(list.rbegin(), list.rend(), item);
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Everyone who asked is told before the component goes; they drop their
  // references in Notification.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    EraseOne(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(std::string_view value) {
  if (value == name_) return;
  if (!value.empty() && !IsValidIdent(value)) {
    throw EComponentError(FormatMessage(SInvalidComponentName, {value}));
  }
  if (!value.empty() && owner_ != nullptr) {
    TComponent* other = owner_->FindComponent(value);
    if (other != nullptr && other != this) {
      throw EComponentError(FormatMessage(SDuplicateComponentName, {value}));
    }
  }
  name_ = std::string(value);
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->owner_ == this) return;
  if (!AComponent->name_.empty() && FindComponent(AComponent->name_) != nullptr) {
    throw EComponentError(FormatMessage(SDuplicateComponentName, {AComponent->name_}));
  }
  if (AComponent->owner_ != nullptr) AComponent->owner_->RemoveComponent(AComponent);
  Insert(AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->owner_ != this) return;
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    Remove(last);
    delete last;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end()) {
    freeNotifies_.push_back(AComponent);
  }
  if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
      AComponent->freeNotifies_.end()) {
    AComponent->freeNotifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  EraseOne(freeNotifies_, AComponent);
  EraseOne(AComponent->freeNotifies_, this);
}

void TComponent::Loading() {
  state_.Include(csLoading).Include(csReading);
}

void TComponent::Loaded() {
  state_.Exclude(csLoading).Exclude(csReading);
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetDesigning(bool value) {
  if (value) {
    state_.Include(csDesigning);
  } else {
    state_.Exclude(csDesigning);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  if (components_.empty()) return;
  // A copy: a component told about a removal may free others. Until one of
  // them leaves this owner every copied component is still here and is told
  // straight away; after that each is looked for first, so that none is told
  // after it was freed. (An owner of many components is told of each one made
  // or freed, so a search per component would make that quadratic each time.)
  const std::vector<TComponent*> children = components_;
  const std::uint64_t removals = removals_;
  for (TComponent* c : children) {
    if (removals_ == removals ||
        std::find(components_.begin(), components_.end(), c) != components_.end()) {
      c->Notification(AComponent, Operation);
    }
  }
}

void TComponent::Insert(TComponent* AComponent) {
  components_.push_back(AComponent);
  AComponent->owner_ = this;
}

void TComponent::Remove(TComponent* AComponent) {
  EraseOne(components_, AComponent);
  ++removals_;
  AComponent->owner_ = nullptr;
}

}  // namespace norvik
