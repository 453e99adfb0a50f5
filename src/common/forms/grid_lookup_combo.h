#pragma once

// The lookup combo as the program grid's in-cell lookup editor: a form sets
// its grid's LookupEditorFactory to LookupComboEditorFactory() and the grid
// shows a TDBLookupComboPlus over every cell of a lookup field.

#include <QPointer>

#include "common/forms/db_grid_cell.h"
#include "common/forms/lookup_combo.h"

namespace norvik {

class TGridLookupCombo : public TGridLookupEditor {
 public:
  // The combo is owned by and placed on Parent, as the grid asks.
  explicit TGridLookupCombo(TControl* Parent);

  TControl* Control() const override { return combo_.data(); }
  TDBLookupComboPlus* Combo() const { return combo_.data(); }
  void Bind(const TGridLookupBinding& Binding) override;
  void Unbind() override;
  void Refresh() override;

 private:
  QPointer<TDBLookupComboPlus> combo_;
};

TGridLookupEditorFactory LookupComboEditorFactory();

}  // namespace norvik
