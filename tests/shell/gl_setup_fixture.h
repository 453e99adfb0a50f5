#pragma once

// Reading a company's chart of accounts in the wizard's tests, and what the
// Chart of Accounts page of the setup dialog and the wizard shows.

#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "common/forms/lookup_combo.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "shell/setup_form.h"
#include "shell/setup_rules.h"

namespace norvik::test {

// The account numbers of every row, opening the table when closed.
inline std::set<std::string> ChartAccountNumbers(TCTable& Chart) {
  std::set<std::string> accounts;
  if (!Chart.Active()) Chart.Open();
  for (Chart.First(); !Chart.Eof(); Chart.Next()) {
    accounts.insert(Chart.FieldByName("ACCT_NO")->AsString());
  }
  return accounts;
}

// The shown default posting accounts of the Chart of Accounts page whose
// caption or combo lies outside their group or the page: the user cannot see
// or set them. The page must be the one shown.
inline std::vector<std::string> CutAccounts(TfrmSetup& Form) {
  QWidget* page = Form.tsGLAcct->Widget();
  std::vector<std::string> cut;
  const auto inside = [page](QWidget* Widget, QWidget* Within) {
    const QRect area(Within->mapTo(page, QPoint(0, 0)), Within->size());
    const QRect bounds(Widget->mapTo(page, QPoint(0, 0)), Widget->size());
    return Widget->isVisible() && area.contains(bounds) && page->rect().contains(bounds);
  };
  const std::vector<TAccountSetting>& accounts = AccountSettings();
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].Page != "tsGLAcct" || !Form.AccountCombos[i]->Visible()) continue;
    QWidget* combo = Form.AccountCombos[i]->Widget();
    auto* label = dynamic_cast<TControl*>(Form.FindComponent("lbl" + std::string(accounts[i].Key)));
    QWidget* group = combo->parentWidget();
    if (!inside(combo, group) || label == nullptr || !inside(label->Widget(), group)) {
      cut.emplace_back(accounts[i].Key);
    }
  }
  return cut;
}

}  // namespace norvik::test
