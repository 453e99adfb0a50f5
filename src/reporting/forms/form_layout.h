#pragma once

// Layouts of the customisable documents (FMLAYOUT.DB, one row per band or
// field of a form, keyed by the form's caption). Applying a layout places
// the form's bands and fields from its rows; the table it opened stays with
// that form, and the visibility lookup reads it while the form prints. The
// default routine writes the form's design positions as its rows.

#include <string>

#include "reporting/forms/layout_store.h"

namespace norvik {

class TForm;

// Band heights of sections "1" and "3"; for fields: visibility, and Left,
// Top (not in the sub-detail band, section "B") and Width where the row
// gives them. Rows naming no component of the form are skipped.
void upApplyFormLayout(TForm& Form);
// Visible of the component's row in the table the form's last apply opened;
// false without a row, or when the form applied no layout.
bool ufLayoutVisible(TForm& Form, const std::string& ComponentName);
// Writes (edits or appends) a row per label, data text, sum and band of the
// form, except its first component, with its design position in inches, in
// one transaction (Options as for upWriteFormLayout).
void upCreateDefaultFormLayout(TForm& Form, const TLayoutSaveOptions& Options = {});

}  // namespace norvik
