#pragma once

// TfrmReport, "Reports": the report catalog. It lists the report categories
// of the settings row "ReportCategory" that the user may see, the reports of
// the chosen category (CATEGORY.DB) with their descriptions, and opens one
// selection form per chosen report in one of ten slots. The scope dialogs
// find a selection form through the catalog's slots (caller kind
// "frmReport"). The main window opens it from the Reports command.

#include <string>
#include <vector>

#include "reporting/forms/catalog_form.h"

namespace norvik {

class TLabel;
class TUsrSelect;
struct TShellServices;

inline constexpr int kReportSlotCount = kCatalogSlotCount;
inline constexpr const char* kTooManyReportsMessage = "You can only open 10 reports at one time.";

class TfrmReport : public TCatalogForm {
 public:
  explicit TfrmReport(TComponent* AOwner);
  ~TfrmReport() override;

  TLabel* const lblReports{lblEntries};

  void btnOKClick(TComponent*) { upOpenReport(); }
  void btnCloseClick(TComponent*) { Close(); }
  // Opens the report of the grid's current row (OK, a double click, Enter).
  void upOpenReport() { OpenChosen(false); }

  const std::vector<std::string>& OpenReports() const { return OpenKeys(); }
  // The selection form in a slot, or nullptr.
  TUsrSelect* SlotForm(int Slot) const;

 protected:
  TForm* NewSlotWindow(const std::string& Key, const std::string& Caption, std::function<void()> OnFree) override;
  const std::string& SlotKey(const TForm& Window) const override;
  TDataSet* SlotCriteria(TForm& Window) const override;
  TCloseAction CloseSlotWindow(TForm& Window) override;
};

// Registers the catalog as the form "frmReport" of the main window.
void upRegisterReportForms(TShellServices& Services);

}  // namespace norvik
