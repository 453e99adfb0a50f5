#pragma once

// The import and export windows entered in the dispatcher's registry under
// "frmImport" and "frmExport".

namespace norvik {

struct TShellServices;

void upRegisterImportExportForms(TShellServices& Services);

}  // namespace norvik
