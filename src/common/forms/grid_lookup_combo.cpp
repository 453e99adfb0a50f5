/*
 * Adapts the lookup combo to the grid's cell editor interface. The factory makes one combo per
 * parent, Bind points it at a column's sources and fields, and Unbind clears the names again. The
 * combo is held through a QPointer, so Bind, Unbind and Refresh do nothing once the widget has
 * been destroyed.
 */
#include "common/forms/grid_lookup_combo.h"

#include "platform/data/dataset.h"

namespace norvik {

TGridLookupCombo::TGridLookupCombo(TControl* Parent) : combo_(new TDBLookupComboPlus(Parent)) {
  combo_->SetName("lkpGridCell");
  combo_->SetParent(Parent);
}

void TGridLookupCombo::Bind(const TGridLookupBinding& Binding) {
  if (combo_.isNull()) return;
  // The field link goes first so that the new lookup source is never the
  // old data source at the same time (the combo refuses that pair).
  combo_->SetDataSource(nullptr);
  combo_->SetLookupSource(Binding.LookupSource);
  combo_->SetLookupIndex(Binding.LookupIndex);
  combo_->SetLookupField(Binding.LookupField);
  combo_->SetLookupDisplay(Binding.LookupDisplay);
  combo_->DropDownCount = Binding.DropDownRows;
  combo_->DropDownWidth = Binding.DropDownWidth;
  // The options are read, changed by one flag and written back, so the others stay as they were.
  TDBLUPlusListOptions options = combo_->Options();
  if (Binding.Titles) {
    options.Include(loTitles);
  } else {
    options.Exclude(loTitles);
  }
  combo_->SetOptions(options);
  combo_->SetStyle(Binding.FreeText ? csIncSrchEdit : csIncSearch);
  // Linked last, so the field's value is shown with the new lookup fields and style in place.
  combo_->SetDataSource(Binding.DataSource);
  combo_->SetDataField(Binding.DataField);
}

void TGridLookupCombo::Unbind() {
  if (combo_.isNull()) return;
  // Only the names are cleared; both data sources stay linked.
  combo_->SetDataField("");
  combo_->SetLookupIndex("");
  combo_->SetLookupField("");
  combo_->SetLookupDisplay("");
}

void TGridLookupCombo::Refresh() {
  if (combo_.isNull() || combo_->LookupSource() == nullptr) return;
  TDataSet* lookup = combo_->LookupSource()->DataSet();
  if (lookup != nullptr && lookup->Active()) lookup->Refresh();
}

TGridLookupEditorFactory LookupComboEditorFactory() {
  return [](TDBGridCell* /*Grid*/, TControl* Parent) -> std::unique_ptr<TGridLookupEditor> {
    return std::make_unique<TGridLookupCombo>(Parent);
  };
}

}  // namespace norvik
