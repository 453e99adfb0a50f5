#pragma once

// What a window shows only in part, as a user would see it: captions,
// buttons, check boxes and group titles narrower than their text, grid
// cells (titles and values) wider than their column, combo box and
// read-only edit texts wider than their field, and visible controls that
// overlap a sibling. Each finding
// names the widget and the text, so a failing test says what to mend.
// Header only: form tests of several libraries use it.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/string_grid.h"

namespace norvik::test {

namespace cut_texts_detail {

inline std::string Named(const QWidget* Widget) {
  const QString name = Widget->objectName();
  return (name.isEmpty() ? QString(Widget->metaObject()->className()) : name).toStdString();
}

// The text as drawn: a single & marks the mnemonic and is not shown.
inline QString Shown(QString Text) {
  Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  Text.remove(QLatin1Char('&'));
  Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return Text.section(QLatin1Char('\n'), 0, 0);
}

inline void Add(std::vector<std::string>& Found, const QWidget* Widget, const QString& Text, int Needs, int Has,
                const std::string& Where = {}) {
  Found.push_back(Named(Widget) + Where + " '" + Text.toStdString() + "' needs " + std::to_string(Needs) +
                  " px, has " + std::to_string(Has));
}

// Controls that hold no text of their own and may cover others: panels,
// pages and scroll areas.
inline bool IsLeaf(const QWidget* Widget) {
  return qobject_cast<const QLabel*>(Widget) != nullptr || qobject_cast<const QAbstractButton*>(Widget) != nullptr ||
         qobject_cast<const QComboBox*>(Widget) != nullptr || qobject_cast<const QLineEdit*>(Widget) != nullptr;
}

inline void CheckGrid(const QTableWidget* Grid, std::vector<std::string>& Found) {
  const QFontMetrics metrics(Grid->font());
  // The item view's text margins, both sides, and a pixel to spare; a
  // fixed (title) row is drawn 2 pixels in from each side.
  const int margins = 2 * (Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid) + 1) + 1;
  const auto* strings = dynamic_cast<const TStringGrid*>(Grid);
  const int fixedRows = strings != nullptr ? strings->FixedRows() : 0;
  const int rows = std::min(Grid->rowCount(), 200);
  for (int c = 0; c < Grid->columnCount(); ++c) {
    if (Grid->isColumnHidden(c) || Grid->columnWidth(c) <= 0) continue;
    for (int r = 0; r < rows; ++r) {
      const QTableWidgetItem* item = Grid->item(r, c);
      if (item == nullptr) continue;
      const QString text = item->text().section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
      if (text.trimmed().isEmpty()) continue;
      const int needs = metrics.horizontalAdvance(text) + (r < fixedRows ? 5 : margins);
      if (needs > Grid->columnWidth(c)) {
        Add(Found, Grid, text, needs, Grid->columnWidth(c),
            " [row " + std::to_string(r) + ", column " + std::to_string(c) + "]");
      }
    }
  }
}

}  // namespace cut_texts_detail

// The findings on Root and every control shown on it (hidden pages and
// controls are left out: show them and call again).
inline std::vector<std::string> ufCutTexts(QWidget* Root) {
  using namespace cut_texts_detail;
  std::vector<std::string> found;
  QList<QWidget*> widgets = Root->findChildren<QWidget*>();
  widgets.prepend(Root);
  for (QWidget* widget : widgets) {
    if (widget != Root && !widget->isVisibleTo(Root)) continue;
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull() &&
          !Qt::mightBeRichText(label->text())) {
        const QString text = label->buddy() != nullptr ? Shown(label->text()) : label->text();
        const int needs = metrics.horizontalAdvance(text) + 2 * label->margin() + std::max(0, label->indent());
        if (needs > label->contentsRect().width()) Add(found, label, text, needs, label->contentsRect().width());
        if (metrics.height() > label->contentsRect().height() + 2) {
          Add(found, label, text, metrics.height(), label->contentsRect().height(), " (height)");
        }
      }
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const QString text = Shown(button->text());
      if (!text.isEmpty()) {
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int needs = metrics.horizontalAdvance(text) + 2 * frame + 2;
        if (needs > button->width()) Add(found, button, text, needs, button->width());
      }
    } else if (qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr) {
      auto* check = static_cast<QAbstractButton*>(widget);
      if (!check->text().isEmpty() && check->sizeHint().width() > check->width()) {
        Add(found, check, Shown(check->text()), check->sizeHint().width(), check->width());
      }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      const QString text = Shown(group->title());
      const int needs = metrics.horizontalAdvance(text) + 16;
      if (!text.isEmpty() && needs > group->width()) Add(found, group, text, needs, group->width());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = combo->isEditable();
      const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
      const int needs = metrics.horizontalAdvance(combo->currentText()) + 2;
      if (!combo->currentText().isEmpty() && needs > field.width()) Add(found, combo, combo->currentText(), needs, field.width());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // Typed texts scroll; a shown value the user cannot scroll is cut.
      if (edit->isReadOnly() && !edit->text().isEmpty() && qobject_cast<QComboBox*>(edit->parentWidget()) == nullptr) {
        const int needs = metrics.horizontalAdvance(edit->text()) + 2 * 2 + 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        if (needs > edit->width()) Add(found, edit, edit->text(), needs, edit->width());
      }
    } else if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
      CheckGrid(grid, found);
    }
  }
  // Visible controls on one parent that overlap.
  for (QWidget* widget : widgets) {
    if (!IsLeaf(widget) || (widget != Root && !widget->isVisibleTo(Root))) continue;
    if (qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr) continue;
    for (QObject* object : widget->parentWidget()->children()) {
      auto* other = qobject_cast<QWidget*>(object);
      if (other == nullptr || !std::less<QWidget*>()(widget, other) || !IsLeaf(other) || !other->isVisibleTo(Root)) continue;
      if (other->geometry().intersects(widget->geometry())) {
        found.push_back(Named(widget) + " overlaps " + Named(other));
      }
    }
  }
  return found;
}

}  // namespace norvik::test
