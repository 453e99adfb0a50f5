/*
 * Runs the modal editor for a stored form layout: a grid of field rows plus up to five numeric
 * settings. upSetFormKind chooses the kind, loads its layout through SetFilter and returns when
 * the editor is closed. The array settings_ drives loading, editing and saving, because it ties
 * each edit to its labels, its layout section and its member of edited_. A value goes from the
 * section row to edited_ and the edit's text, comes back to edited_ when the edit is left or OK is
 * pressed, and reaches the row in upSaveLayout. Each load of rows_ must be followed by
 * upLoadValues, which also resets edited_ and refused_.
 */
#include "reports/labels/form_custom_label.h"

#include "common/forms/dictionary.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "reporting/forms/form_layout.h"
#include "reporting/forms/layout_rows_grid.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/forms/report_select_form.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// The comparison is case-sensitive and relies on upSetFormKind having put the kind in upper case.
// An unknown kind gives an empty title.
std::string KindTitle(const std::string& Kind) {
  if (Kind == "CLB") return "Customer Label";
  if (Kind == "VLB") return "Vendor Label";
  if (Kind == "SLB" || Kind == "SOSLB") return "Shipping Label";
  if (Kind == "PCK") return "Print Check";
  if (Kind == "P1099FORM") return "Print 1099-MISC Form";
  return {};
}

// The form class whose design is the default layout of a form name.
std::string DefaultLayoutClass(const std::string& FormName) {
  static constexpr const char* kClasses[][2] = {{"CustomerLabelCMZ", "TCustomerLabelCMZRpt"},
                                                {"VendorLabelCMZ", "TVendorLabelCMZRpt"},
                                                {"ShippingLabelCMZ", "TShippingLabelCMZRpt"},
                                                {"SOShippingsLabelCMZ", "TSOShippingsLabelCMZRpt"},
                                                {"PrintCheckCMZ", "TPrintCheckCMZRpt"},
                                                {"Print1099FormMiscCMZ", "TPrint1099FormMiscCMZRpt"}};
  for (const auto& entry : kClasses) {
    if (SameText(FormName, entry[0])) return entry[1];
  }
  // btnDefaultClick takes an empty class name as the sign that there is no design to write, and
  // shows a message.
  return {};
}

// The titles of the five edits: labels, 1099 forms, and the check's two.
constexpr const char* kLabelTitles[] = {"Label Width", "Label Height", "Number of Labels Across", "Label Across Gap",
                                        "Label Vertical Gap"};
constexpr const char* kFormTitles[] = {"Form Width", "Form Height", "Number of Forms Across", "Form Across Gap",
                                       "Form Vertical Gap"};
constexpr const char* kCheckTitles[] = {"Page Header", "Page Footer"};

}  // namespace

TfrmFormCustomLabel::TfrmFormCustomLabel(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmFormCustomLabel");
  SetCaption("Customize Form");
  SetBounds(0, 0, 760, 560);
  upAddLayoutEditorNotes(*this, 560, 8);

  // Two columns of settings: the size on the left, how they go across on the right.
  const auto setting = [this](TLabel*& Title, TEdit*& Edit, const char* Name, const char* Unit, int Column,
                              int Top) -> TLabel* {
    // The edit sits 174 and the unit 250 to the right of the column's start, so in column 1 they
    // begin at 514 and 590. The labels are placed 3 lower than the edit to line up with its text.
    const int left = Column == 0 ? 16 : 340;
    Title = MakeControl<TLabel>(this, this, std::string("lbl") + Name, left, Top + 3, 170, 17);
    Edit = MakeControl<TEdit>(this, this, std::string("edt") + Name, left + 174, Top, 70, 21);
    TLabel* unit = MakeControl<TLabel>(this, this, std::string("lbl") + Name + "Unit", left + 250, Top + 3, 100, 17);
    unit->SetCaption(Unit);
    return unit;
  };
  TLabel* units[] = {
      setting(lblWidth, edtWidth, "Width", "Inch", 0, 55),
      setting(lblHeight, edtHeight, "Height", "Inch", 0, 84),
      setting(lblNumLabelAcross, edtNumLabelAcross, "NumLabelAcross", "", 1, 55),
      setting(lblLabelColMargin, edtLabelColMargin, "LabelColMargin", "1/10th Inch", 1, 84),
      setting(lblLabelRowMargin, edtLabelRowMargin, "LabelRowMargin", "Inch", 1, 113),
  };
  using S = TLabelSettings;
  // The order of these entries is a contract: the title arrays and the exit handlers address them
  // by index. The first two are not label-only because the check reuses them for its page header
  // and footer.
  settings_ = {{
      {edtWidth, lblWidth, units[0], "1", 2, &S::Width, false},
      {edtHeight, lblHeight, units[1], "3", 2, &S::Height, false},
      {edtNumLabelAcross, lblNumLabelAcross, units[2], "4", 0, &S::Across, true},
      {edtLabelColMargin, lblLabelColMargin, units[3], "5", 0, &S::Gap, true},
      {edtLabelRowMargin, lblLabelRowMargin, units[4], "6", 3, &S::VerticalGap, true},
  }};
  for (std::size_t i = 0; i < settings_.size(); ++i) {
    // The index is captured by value because the handler runs long after the loop variable is
    // gone.
    settings_[i].Edit->OnExit = [this, i](TComponent*) { TakeSetting(i); };
  }

  grdLayout = MakeControl<TStringGrid>(this, this, "grdLayout", 16, 145, 728, 340);
  // The rows object takes the grid by reference, so the grid has to be created first.
  rows_ = std::make_unique<TLayoutRowsGrid>(*grdLayout);

  const auto button = [this](TButton*& Button, const char* Name, const char* Caption, int Left,
                             void (TfrmFormCustomLabel::*Click)(TComponent*)) {
    Button = MakeControl<TButton>(this, this, Name, Left, 500, 100, 27);
    Button->SetCaption(Caption);
    Button->OnClick = [this, Click](TComponent* Sender) { (this->*Click)(Sender); };
  };
  button(btnDefault, "btnDefault", "Default", 16, &TfrmFormCustomLabel::btnDefaultClick);
  button(btnOK, "btnOK", "OK", 536, &TfrmFormCustomLabel::btnOKClick);
  button(btnCancel, "btnCancel", "Cancel", 644, &TfrmFormCustomLabel::btnCancelClick);
  SetFormCustomizedLabelDisplay(true);
  // Without a main window the editor keeps the bounds set above.
  if (TfrmMain* main = ufMainWindow()) main->upPlaceDialog(this, "CENTER");
}

// The destructor is defined here because the header just forward-declares TLayoutRowsGrid, and
// unique_ptr needs the full type to delete it.
TfrmFormCustomLabel::~TfrmFormCustomLabel() = default;

const std::string& TfrmFormCustomLabel::FormName() const { return rows_->FormName(); }

int TfrmFormCustomLabel::LineOf(const std::string& Caption) const { return rows_->LineOf(Caption); }

void TfrmFormCustomLabel::upSetFormKind(const std::string& Kind) {
  kind_ = UpperCase(Kind);
  // This flag must be set before SetFormCustomizedLabelDisplay picks the titles, and that call
  // must come before SetFilter, since loading asks SettingUsed which settings apply.
  is1099_ = kind_ == "P1099FORM";
  SetCaption(ufTranslateText("Customize Form") + " - " + ufTranslateText(KindTitle(kind_)));
  SetFormCustomizedLabelDisplay(kind_ != "PCK");
  SetFilter();
  ShowModal();
}

void TfrmFormCustomLabel::SetFormCustomizedLabelDisplay(bool Show) {
  labelShown_ = Show;
  const char* const* titles = is1099_ ? kFormTitles : kLabelTitles;
  for (std::size_t i = 0; i < settings_.size(); ++i) {
    const TSettingEdit& setting = settings_[i];
    // kCheckTitles has two entries, so the test on i keeps the index in range; the hidden edits
    // just receive their label titles.
    setting.Title->SetCaption(ufTranslateText(Show || i >= 2 ? titles[i] : kCheckTitles[i]));
    if (!setting.LabelOnly) continue;
    for (TControl* control : {static_cast<TControl*>(setting.Edit), static_cast<TControl*>(setting.Title),
                              static_cast<TControl*>(setting.Unit)}) {
      control->SetVisible(Show);
      control->SetEnabled(Show);
    }
  }
}

// ---- Loading ------------------------------------------------------------------------------------

void TfrmFormCustomLabel::SetFilter() {
  // A layout that is already loaded is saved before the next one replaces it; with no rows loaded
  // the save returns at once.
  upSaveLayout();
  rows_->Load(ufLabelFormName(kind_), "6");
  upLoadValues();
}

void TfrmFormCustomLabel::upLoadValues() {
  // Settings that are not used for this kind stay at zero here and their edits are left untouched.
  edited_ = TLabelSettings();
  refused_ = nullptr;
  for (const TSettingEdit& setting : settings_) {
    if (!SettingUsed(setting)) continue;
    const TFormLayoutRow* row = rows_->SectionRow(setting.Section);
    // A row with an empty value reads as 0; a missing row leaves the edit empty.
    edited_.*setting.Value = row != nullptr ? row->BandHeight.value_or(0) : 0;
    setting.Edit->SetText(row != nullptr ? ufLayoutNumberText(edited_.*setting.Value, setting.Decimals) : "");
  }
}

// ---- Editing ------------------------------------------------------------------------------------

void TfrmFormCustomLabel::TakeSetting(std::size_t Index) {
  const TSettingEdit& setting = settings_[Index];
  if (!SettingUsed(setting)) return;
  // A refused edit is remembered until that same edit is accepted: a good height does not clear a
  // refused width. A second refusal replaces the first, so one edit at most is remembered.
  const bool taken = ufTakeLayoutNumber(*setting.Edit, edited_.*setting.Value);
  if (taken && refused_ == setting.Edit) refused_ = nullptr;
  if (!taken) refused_ = setting.Edit;
}

// These handlers do the same as the OnExit closures set in the constructor; their fixed indexes
// follow the order of settings_.
void TfrmFormCustomLabel::edtWidthExit(TComponent*) { TakeSetting(0); }
void TfrmFormCustomLabel::edtHeightExit(TComponent*) { TakeSetting(1); }
void TfrmFormCustomLabel::edtNumLabelAcrossExit(TComponent*) { TakeSetting(2); }
void TfrmFormCustomLabel::edtLabelColMarginExit(TComponent*) { TakeSetting(3); }
void TfrmFormCustomLabel::edtLabelRowMarginExit(TComponent*) { TakeSetting(4); }

// ---- Saving -------------------------------------------------------------------------------------

void TfrmFormCustomLabel::upSaveLayout() {
  if (rows_->Empty()) return;
  // The values go into the settings rows that exist; none is created.
  for (const TSettingEdit& setting : settings_) {
    // For the check, the label-only members of edited_ were not loaded and hold 0; without this
    // test those zeros would be written over any such rows in its layout.
    if (!SettingUsed(setting)) continue;
    if (TFormLayoutRow* row = rows_->SectionRow(setting.Section)) row->BandHeight = edited_.*setting.Value;
  }
  // All or nothing; on failure the edits stay here, pending.
  rows_->Save(SaveOptions);
}

void TfrmFormCustomLabel::btnOKClick(TComponent*) {
  // Every used edit is read again, so a value counts even if its edit has not been left yet.
  for (const TSettingEdit& setting : settings_) {
    if (!SettingUsed(setting)) continue;
    double value = 0;
    // The quiet path applies to the last refused edit, and only while its text is still no number.
    // Once corrected, the text goes through ufTakeLayoutNumber below like the others.
    if (setting.Edit == refused_ && !ufLayoutNumber(setting.Edit->Text(), value)) {
      // Refused a moment ago when the focus left it: no second message.
      setting.Edit->SetFocus();
      return;
    }
    // The first value that is not accepted ends the click before anything is saved, and the editor
    // stays open.
    if (!ufTakeLayoutNumber(*setting.Edit, edited_.*setting.Value)) return;
  }
  upSaveLayout();
  SetModalResult(mrOk);
}

void TfrmFormCustomLabel::btnCancelClick(TComponent*) {
  // A false answer leaves the editor open with its edits intact.
  if (!ufExitLayoutWithoutSave()) return;
  // Nothing was written since the last save: dropping the edits undoes them.
  rows_->Drop();
  SetModalResult(mrCancel);
}

void TfrmFormCustomLabel::btnDefaultClick(TComponent*) {
  // The name is copied, not referenced, because it is needed again after Drop has changed the rows
  // object.
  const std::string name = rows_->FormName();
  rows_->Drop();
  const std::string className = DefaultLayoutClass(name);
  // The form made in the second branch serves just as the source of the design and is destroyed
  // when the if statement ends. If no form can be created, nothing is written.
  if (className.empty()) {
    ShowMessage(ufTranslateText(" Did NOT insert into FmLayout.db due to missing strFormNameFilter"));
  } else if (std::unique_ptr<TForm> form(CreateReportForm(className, nullptr)); form != nullptr) {
    // Creating the form runs its own checks (the settings rows) first.
    upCreateDefaultFormLayout(*form);
  }
  // The reload runs after every branch, so the grid and the edits show what is stored, whether or
  // not a default was written.
  rows_->Load(name, "6");
  upLoadValues();
}

void upRegisterLabelLayoutEditor() {
  RegisterLabelLayoutEditor([](const std::string& Kind) {
    // The editor can live on the stack because upSetFormKind does not return until the modal form
    // is closed.
    TfrmFormCustomLabel editor(nullptr);
    editor.upSetFormKind(Kind);
  });
}

}  // namespace norvik
