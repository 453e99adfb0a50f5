/*
 * Keeps a tree of menu items in step with Qt: the setters here store a value and pass it to the
 * item's QAction, and inserting or removing an item moves that action in the widget given by
 * ItemsWidget. For a menu's root this is the bar or popup itself, otherwise a submenu made when
 * first needed. A user's choice comes back through the action's triggered signal to Click and then
 * OnClick.
 */
#include "platform/ui/menus.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "platform/ui/control.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// The root of a menu: its items go straight into the menu bar or popup.
class TMenuRootItem : public TMenuItem {
 public:
  TMenuRootItem(TComponent* AOwner, QWidget* target) : TMenuItem(AOwner), target_(target) {}

 protected:
  QWidget* ItemsWidget() override { return target_; }

 private:
  // Becomes null when the bar or popup is deleted first, so Insert and Remove then skip the Qt
  // side.
  QPointer<QWidget> target_;
};

}  // namespace

QKeySequence ToKeySequence(TShortCut shortCut) {
  // The low 13 bits hold the key, the top three the modifiers: 0x4051 splits into key 0x51 and
  // scCtrl.
  const int key = QtKeyFromVK(shortCut & 0x1FFF);
  if (key == 0) return QKeySequence();
  int modifiers = 0;
  if (shortCut & scShift) modifiers |= Qt::SHIFT;
  if (shortCut & scCtrl) modifiers |= Qt::CTRL;
  if (shortCut & scAlt) modifiers |= Qt::ALT;
  return QKeySequence(key | modifiers);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction()) {
  QObject::connect(action_, &QAction::triggered, action_,
                   [this] { RunGuarded(this, [this] { Click(); }); });
}

TMenuItem::~TMenuItem() {
  // Sub-items owned elsewhere stay alive but leave this item.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  items_.clear();
  // The parent takes the action out of its widget, so this must run before action_ is deleted.
  if (parent_ != nullptr) parent_->Remove(this);
  delete submenu_.data();
  delete action_;
}

void TMenuItem::SetName(std::string_view value) {
  TComponent::SetName(value);
  action_->setObjectName(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

void TMenuItem::SetCaption(const std::string& value) {
  caption_ = value;
  action_->setSeparator(IsLine());
  // A separator with a text is drawn as a titled section: the "-" would show.
  action_->setText(IsLine() ? QString() : ToQString(value));
  if (!submenu_.isNull()) submenu_->setTitle(ToQString(value));
}

void TMenuItem::SetChecked(bool value) {
  checked_ = value;
  // Checkable is turned on here but never off, so an item once checked stays checkable after it is
  // unchecked.
  action_->setCheckable(value || action_->isCheckable());
  action_->setChecked(value);
}

void TMenuItem::SetEnabled(bool value) {
  enabled_ = value;
  action_->setEnabled(value);
}

void TMenuItem::SetVisible(bool value) {
  visible_ = value;
  action_->setVisible(value);
}

void TMenuItem::SetShortCut(TShortCut value) {
  shortCut_ = value;
  action_->setShortcut(ToKeySequence(value));
}

QWidget* TMenuItem::ItemsWidget() {
  if (submenu_.isNull()) {
    submenu_ = new QMenu();
    submenu_->setTitle(ToQString(caption_));
    action_->setMenu(submenu_);
  }
  return submenu_;
}

void TMenuItem::Add(TMenuItem* Item) {
  Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item->parent_ != nullptr) Item->parent_->Remove(Item);
  // Clamped after the removal, which may have shortened this list: moving the first of three items
  // to index 3 leaves a count of 2, so it goes in at 2, the end.
  Index = std::clamp(Index, 0, Count());
  QWidget* target = ItemsWidget();
  // A null action makes insertAction append.
  QAction* before = Index < Count() ? items_[Index]->action_ : nullptr;
  if (target != nullptr) target->insertAction(before, Item->action_);
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  Item->parent_ = nullptr;
  if (QWidget* target = ItemsWidget()) target->removeAction(Item->action_);
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Click() {
  // Qt toggles a checkable action on its own; the item's check is the
  // handler's to set, as in the class library.
  action_->setChecked(checked_);
  if (OnClick) OnClick(this);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {}

TMenu::~TMenu() {
  delete items_;
  items_ = nullptr;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), menuBar_(new QMenuBar()) {
  items_ = new TMenuRootItem(nullptr, menuBar_);
}

TMainMenu::~TMainMenu() {
  delete items_;
  // Cleared because ~TMenu runs next and deletes items_ again.
  items_ = nullptr;
  delete menuBar_.data();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner), menu_(new QMenu()) {
  items_ = new TMenuRootItem(nullptr, menu_);
}

TPopupMenu::~TPopupMenu() {
  delete items_;
  items_ = nullptr;
  delete menu_.data();
}

void TPopupMenu::Popup(int X, int Y) {
  if (OnPopup) OnPopup(this);
  // Returns at once; the choice arrives later through the chosen item's action.
  menu_->popup(QPoint(X, Y));
}

}  // namespace norvik
