/*
 * Adds a factory for each window to the dispatcher's registry: registering builds nothing, and
 * each call of a factory makes a new window with the owner passed in.
 */
#include "shell/import_export_forms.h"

#include "shell/export_form.h"
#include "shell/import_form.h"
#include "shell/shell_services.h"

namespace norvik {

void upRegisterImportExportForms(TShellServices& Services) {
  TFormClass import;
  import.Create = [](TComponent* Owner) -> TForm* { return new TfrmImport(Owner); };
  Services.Forms.Register("frmImport", std::move(import));

  TFormClass exportForm;
  exportForm.Create = [](TComponent* Owner) -> TForm* { return new TfrmExport(Owner); };
  Services.Forms.Register("frmExport", std::move(exportForm));
}

}  // namespace norvik
