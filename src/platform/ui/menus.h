#pragma once

// Menus: TMenuItem (a QAction; an item with items of its own opens a
// submenu), TMainMenu (the form's menu bar) and TPopupMenu (a context menu).
// Items are components, so a form's enumeration reaches them; Items(i) walks
// a menu's entries in their order.

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/data/component.h"
#include "platform/ui/ui_types.h"

class QAction;
class QWidget;

namespace norvik {

// Key plus modifier bits, as the class library keeps shortcuts.
using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut ShortCut(Word Key, TShiftState Shift) {
  return static_cast<TShortCut>(Key | (Shift.Contains(ssShift) ? scShift : 0) |
                                (Shift.Contains(ssCtrl) ? scCtrl : 0) |
                                (Shift.Contains(ssAlt) ? scAlt : 0));
}

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  void SetName(std::string_view value) override;
  // "-" makes the item a separator.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value) { hint_ = value; }
  bool IsLine() const { return caption_ == "-"; }

  // Sub-items.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(index); }
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes the item out of this one without freeing it.
  void Remove(TMenuItem* Item);
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const { return parent_ == nullptr ? -1 : parent_->IndexOf(this); }

  // Runs OnClick, as choosing the item does.
  virtual void Click();
  TNotifyEvent OnClick;

  QAction* Action() const { return action_; }

 protected:
  // Where the sub-items' actions go: a menu bar or popup for a menu's root,
  // the item's own submenu otherwise.
  virtual QWidget* ItemsWidget();

 private:
  friend class TMainMenu;
  friend class TPopupMenu;
  void DetachActions();

  QAction* action_;
  QPointer<QMenu> submenu_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  std::string caption_;
  std::string hint_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TShortCut shortCut_ = 0;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root whose sub-items are the menu's entries.
  TMenuItem* Items() const { return items_; }

 protected:
  TMenuItem* items_ = nullptr;
};

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  QMenuBar* MenuBar() const { return menuBar_; }

 private:
  QPointer<QMenuBar> menuBar_;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at the screen point, after OnPopup.
  void Popup(int X, int Y);
  QMenu* Menu() const { return menu_; }
  TNotifyEvent OnPopup;

 private:
  QPointer<QMenu> menu_;
};

// A shortcut as Qt writes it ("Ctrl+Q").
QKeySequence ToKeySequence(TShortCut shortCut);

}  // namespace norvik
