/*
 * Supplies the report-specific parts of the catalogue form: the texts and table names it works
 * with, and how a slot's window is created, identified and closed. TCatalogForm is given the texts
 * at construction, and the windows it deals with here are TUsrSelect forms.
 */
#include "reporting/forms/report_catalog_form.h"

#include "engine/query/dataset/program_table.h"
#include "platform/ui/application.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/report_select_form.h"
#include "reporting/forms/scope_callers.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

const TCatalogFormText kReportCatalogText{"frmReport",      "Reports",   "lblReports",   "  Reports",
                                          "Report Description", "btnOK", "btnClose",     kCategoryTable,
                                          "ReportCategory", kReportCaller, "UsrSelect", kTooManyReportsMessage,
                                          true,             false};

}  // namespace

TfrmReport::TfrmReport(TComponent* AOwner) : TCatalogForm(AOwner, kReportCatalogText) {}

// Closed here because virtual calls made from the base destructor would no longer reach this
// class.
TfrmReport::~TfrmReport() { CloseSlotWindows(); }

// The unchecked casts here and below hold because NewSlotWindow creates nothing but TUsrSelect; a
// null slot stays null.
TUsrSelect* TfrmReport::SlotForm(int Slot) const { return static_cast<TUsrSelect*>(SlotWindow(Slot)); }

TForm* TfrmReport::NewSlotWindow(const std::string& Key, const std::string& Caption, std::function<void()> OnFree) {
  // Owned by Application, not by the catalogue, so OnFree is how the catalogue learns that the
  // window has gone.
  auto* form = new TUsrSelect(Application, Key, Caption);
  form->OnSlotFree = [OnFree = std::move(OnFree)](TUsrSelect&) { OnFree(); };
  return form;
}

const std::string& TfrmReport::SlotKey(const TForm& Window) const {
  return static_cast<const TUsrSelect&>(Window).ReportKey();
}

TDataSet* TfrmReport::SlotCriteria(TForm& Window) const { return static_cast<TUsrSelect&>(Window).tblCriteria; }

TCloseAction TfrmReport::CloseSlotWindow(TForm& Window) { return static_cast<TUsrSelect&>(Window).CloseNow(); }

void upRegisterReportForms(TShellServices& Services) {
  Services.Forms.Register("frmReport", {[](TComponent* Owner) -> TForm* { return new TfrmReport(Owner); }, {}, {}});
}

}  // namespace norvik
