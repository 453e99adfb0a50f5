#pragma once

// TfrmStruc: the hidden form of the table structure upgrade. The data module
// calls ufUpgradeTables while the program starts, before the main window
// exists; the upgrade's progress shows in the wait window.

#include "platform/ui/form.h"

namespace norvik {

class TfrmStruc : public TForm {
 public:
  explicit TfrmStruc(TComponent* AOwner);

  // The pending upgrade over every listed company with the start-up
  // company's language index; true when a table definition differed. A
  // failure leaves every company as it was and reaches the caller.
  bool ufUpgradeTables(int LanguageIndex);
};

}  // namespace norvik
