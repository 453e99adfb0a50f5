/*
 * Makes the CMZ forms creatable by class name and hooks up their layout editor.
 */
#include "reports/layouts/layout_forms.h"

#include "reporting/forms/print_launcher.h"
#include "reports/layouts/cmz_forms.h"
#include "reports/layouts/form_custom.h"

namespace norvik {

void upRegisterLayoutForms() {
  for (const TCmzFormDef& def : ufCmzFormDefs()) {
    // Captures def by copy, since the vector is gone after the loop.
    RegisterReportClass(def.ClassName, [def](TComponent* Owner) -> TForm* { return new TDocumentCMZFormRpt(Owner, def); });
  }
  upRegisterFormCustomHook();
}

}  // namespace norvik
