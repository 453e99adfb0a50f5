#pragma once

// Container controls: page controls with their tab sheets, scroll boxes,
// splitters between aligned controls, toolbars with tool buttons, and status
// bars with panels.

#include <QFrame>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TTabSheet;

// Where one tab of a multi-line tab bar goes: its row (0 holds the first
// tabs) and its left edge and width within the row.
struct TTabPlace {
  int Row = 0;
  int Left = 0;
  int Width = 0;
  bool operator==(const TTabPlace&) const = default;
};
// Tabs fill a row from the left until the next one does not fit, which
// starts the next row; a tab wider than the bar gets a row of its own. When
// there are several rows, each is stretched to the full width.
std::vector<TTabPlace> ufLayoutTabRows(const std::vector<int>& Widths, int AvailableWidth);
// A row's place counted from the top: the row of the current tab sits at the
// bottom, next to the page, and the rows after it follow above it in turn.
int ufTabRowFromTop(int Row, int RowCount, int CurrentRow);

// The tab bar of a page control: one row that scrolls, or with MultiLine as
// many rows as the tabs need at the bar's width. With HotTrack the caption of
// the tab under the mouse shows in the highlight colour.
class TPageTabBar : public QTabBar {
 public:
  explicit TPageTabBar(QWidget* parent);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool value);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool value);
  // The tab under the mouse while HotTrack is on; -1 for none.
  int HotIndex() const { return hot_; }
  // The tab at Pos, -1 for none.
  int TabAt(QPoint Pos) const;
  // Where the tab is drawn; empty for a hidden tab.
  QRect TabBounds(int index) const;
  int RowCount() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void tabLayoutChange() override;

 private:
  struct TRows {
    std::vector<QRect> Bounds;  // per tab; empty for a hidden one
    int Count = 0;
    int Height = 0;
  };
  TRows LayoutRows() const;
  void SetHot(int index);
  bool multiLine_ = false;
  bool hotTrack_ = false;
  bool scrollButtons_ = true;
  Qt::TextElideMode elideMode_ = Qt::ElideNone;
  int hot_ = -1;
};

using TTabChangingEvent = std::function<void(TComponent* Sender, bool& AllowChange)>;

class TPageControl : public TWinControlT<QTabWidget> {
  Q_OBJECT
 public:
  explicit TPageControl(TComponent* AOwner);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(index); }
  TTabSheet* ActivePage() const;
  // Changing the page in code runs neither OnChanging nor OnChange.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int value);
  // Tabs that do not fit the width wrap into further rows instead of scrolling.
  bool MultiLine() const { return TabBar()->MultiLine(); }
  void SetMultiLine(bool value) { TabBar()->SetMultiLine(value); }
  // The tab under the mouse is highlighted.
  bool HotTrack() const { return TabBar()->HotTrack(); }
  void SetHotTrack(bool value) { TabBar()->SetHotTrack(value); }
  TPageTabBar* TabBar() const { return static_cast<TPageTabBar*>(tabBar()); }

  // The user picks another tab: OnChanging may refuse, OnChange follows.
  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;
  bool ClicksOnMouseUp() const override { return false; }
  // The page's frame meets the current tab where the tab bar draws it.
  void initStyleOption(QStyleOptionTabWidgetFrame* option) const override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  bool settingPage_ = false;
};

class TTabSheet : public TWinControlT<QWidget> {
  Q_OBJECT
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* value);
  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& value) override;
  // A hidden tab keeps its page; it cannot be chosen.
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  // Position among the page control's pages.
  int PageIndex() const;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  std::string caption_;
  bool tabVisible_ = true;
};

// A container that scrolls when its controls reach beyond it.
class TScrollBox : public TWinControlT<QScrollArea> {
  Q_OBJECT
 public:
  explicit TScrollBox(TComponent* AOwner);
  QWidget* ClientWidget() const override { return client_; }
  // The scrolled area covers every control that is not aligned.
  QRect AlignControls() override;

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;

 private:
  QWidget* client_;
};

// A bar that resizes the control aligned beside it when dragged.
class TSplitter : public TWinControlT<QFrame> {
  Q_OBJECT
 public:
  explicit TSplitter(TComponent* AOwner);
  bool IsWinControl() const override { return false; }
  int MinSize() const { return minSize_; }
  void SetMinSize(int value) { minSize_ = value; }
  // The control the splitter resizes: the one aligned to the same side just
  // before it.
  TControl* ResizedControl() const;
  // Moves the splitter by Delta pixels (as a drag does).
  void MoveBy(int Delta);
  TNotifyEvent OnMoved;

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;

 private:
  int minSize_ = 30;
  int dragStart_ = -1;
};

enum TToolButtonStyle : std::uint8_t { tbsButton, tbsCheck, tbsSeparator };

class TToolButton : public TSpeedButton {
  Q_OBJECT
 public:
  explicit TToolButton(TComponent* AOwner);
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle value);
  void Click() override;

 private:
  TToolButtonStyle style_ = tbsButton;
};

// A top bar whose controls stand side by side in creation order.
class TToolBar : public TWinControlT<QFrame> {
  Q_OBJECT
 public:
  explicit TToolBar(TComponent* AOwner);
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int value);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int value);
  QRect AlignControls() override;

 private:
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
};

struct TStatusPanel {
  std::string Text;
  int Width = 50;
  TAlignment Alignment = taLeftJustify;
};

class TStatusBar : public TWinControlT<QFrame> {
  Q_OBJECT
 public:
  explicit TStatusBar(TComponent* AOwner);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  TStatusPanel& Panels(int index) { return panels_.at(index); }
  TStatusPanel& AddPanel();
  void SetPanelText(int index, const std::string& value);
  // One text over the whole bar instead of the panels.
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool value);
  const std::string& SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TStatusPanel> panels_;
  bool simplePanel_ = false;
  std::string simpleText_;
};

}  // namespace norvik
