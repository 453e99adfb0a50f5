// Ownership, names and free notifications of components.

#include "platform/data/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvik::test {
namespace {

// Writes its name into a shared log when freed, and records removals it is told about.
class Probe : public TComponent {
 public:
  // SetName may throw, for example on a duplicate name. The TComponent part is already built by
  // then, so its destructor still runs, but ~Probe does not and no "free" line is logged.
  Probe(TComponent* owner, std::string name, std::vector<std::string>* log)
      : TComponent(owner), log_(log) {
    SetName(name);
  }
  // This body runs before the TComponent destructor, which is why an owner's line comes before
  // those of the components it owns.
  ~Probe() override { log_->push_back("free " + Name()); }
  TComponent* watched = nullptr;

 protected:
  // Clears watched on removal, so that the pointer does not outlive its target and a second notice
  // would log nothing.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == watched) {
      log_->push_back(Name() + " lost watched");
      watched = nullptr;
    }
  }

 private:
  // Borrowed: the log must outlive the probe, so each test declares it before its components.
  std::vector<std::string>* log_;
};

// Of a, b and c, the last created goes first: c, then b together with its own b1, then a.
TEST(Component, OwnerFreesItsComponentsLastCreatedFirst) {
  std::vector<std::string> log;
  auto* form = new Probe(nullptr, "frm", &log);
  new Probe(form, "a", &log);
  auto* b = new Probe(form, "b", &log);
  new Probe(b, "b1", &log);
  new Probe(form, "c", &log);
  EXPECT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // The lookup ignores case: "B" finds b.
  EXPECT_EQ(form->FindComponent("B"), b);
  delete form;
  EXPECT_EQ(log, (std::vector<std::string>{"free frm", "free c", "free b", "free b1", "free a"}));
}

TEST(Component, FreeingAComponentRemovesItFromItsOwner) {
  std::vector<std::string> log;
  Probe form(nullptr, "frm", &log);
  auto* a = new Probe(&form, "a", &log);
  delete a;
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_EQ(form.FindComponent("a"), nullptr);
}

TEST(Component, NamesAreIdentifiersUniqueAmongSiblings) {
  std::vector<std::string> log;
  Probe form(nullptr, "frm", &log);
  auto* a = new Probe(&form, "edtName", &log);
  // The name differs from edtName by case alone and is refused. The half-built component does not
  // stay with its owner, as the count of 1 at the end shows.
  EXPECT_THROW(new Probe(&form, "EDTNAME", &log), EComponentError);
  EXPECT_THROW(a->SetName("1abc"), EComponentError);
  EXPECT_THROW(a->SetName("a b"), EComponentError);
  a->SetName("");
  EXPECT_EQ(a->Name(), "");
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Component, SiblingsAndWatchersHearOfAFreedComponent) {
  std::vector<std::string> log;
  Probe form(nullptr, "frm", &log);
  auto* sibling = new Probe(&form, "sib", &log);
  Probe outsider(nullptr, "out", &log);
  auto* target = new Probe(&form, "target", &log);
  sibling->watched = target;
  outsider.watched = target;
  // The outsider has a different owner from the target, so it must register to be told. The
  // sibling needs no registration because they share an owner. The log shows the registered
  // watcher hearing first.
  outsider.FreeNotification(target);
  delete target;
  EXPECT_EQ(sibling->watched, nullptr);
  EXPECT_EQ(outsider.watched, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"free target", "out lost watched", "sib lost watched"}));
}

// Frees another component when told that its trigger went.
class Freer : public TComponent {
 public:
  Freer(TComponent* owner, TComponent* trigger, TComponent* victim)
      : TComponent(owner), trigger_(trigger), victim_(victim) {}

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == trigger_ && victim_ != nullptr) {
      TComponent* victim = victim_;
      // The pointer is cleared before the delete, because freeing the victim sends further
      // notifications, and during those nothing here may still point to it.
      victim_ = nullptr;
      delete victim;
    }
  }

 private:
  TComponent* trigger_;
  TComponent* victim_;
};

TEST(Component, AComponentFreedWhileTheOthersAreToldIsNotToldAfterwards) {
  std::vector<std::string> log;
  Probe form(nullptr, "frm", &log);
  auto* target = new Probe(nullptr, "target", &log);
  auto* victim = new Probe(nullptr, "victim", &log);
  // The target and victim start without an owner, so the Freer comes before them in the form's
  // list. It therefore frees the victim while the removal of target is still being announced,
  // before the victim's own turn.
  new Freer(&form, target, victim);
  form.InsertComponent(target);
  form.InsertComponent(victim);
  auto* last = new Probe(&form, "last", &log);
  victim->watched = target;
  last->watched = target;
  delete target;
  // Told after it was freed, the victim would log and, freed, fail under the sanitizers.
  EXPECT_EQ(log, (std::vector<std::string>{"free target", "free victim", "last lost watched"}));
  // The Freer and last remain, so last has moved from index 3 to index 1.
  EXPECT_EQ(form.ComponentCount(), 2);
  EXPECT_EQ(last->ComponentIndex(), 1);
}

TEST(Component, InsertComponentMovesOwnership) {
  std::vector<std::string> log;
  Probe one(nullptr, "one", &log);
  Probe two(nullptr, "two", &log);
  auto* child = new Probe(&one, "child", &log);
  // The child leaves its former owner's list in the same call, so just one owner will free it.
  two.InsertComponent(child);
  EXPECT_EQ(child->Owner(), &two);
  EXPECT_EQ(one.ComponentCount(), 0);
  EXPECT_EQ(two.ComponentCount(), 1);
}

TEST(Component, LoadingBracket) {
  std::vector<std::string> log;
  Probe c(nullptr, "c", &log);
  // Loading sets the csLoading flag and Loaded takes it away again, so the calls belong in pairs.
  c.Loading();
  EXPECT_TRUE(c.ComponentState().Contains(csLoading));
  c.Loaded();
  EXPECT_FALSE(c.ComponentState().Contains(csLoading));
}

}  // namespace
}  // namespace norvik::test
