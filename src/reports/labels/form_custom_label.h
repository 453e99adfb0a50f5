#pragma once

// TfrmFormCustomLabel ("Customize Form"): the modal editor of the stored
// layouts of the label forms, the check and the 1099-MISC form. Besides the
// field rows in the grid it edits the form's settings rows: the label (or
// form) width and height, how many go across, the gap across and the
// vertical gap; for the check only its page-header and page-footer heights.
// Default writes the form's design as its layout at once.
//
// Edits stay in the editor until OK saves them all in one transaction: a
// failure writes nothing and leaves them pending; Cancel throws them away.

#include <array>
#include <memory>
#include <string>

#include "platform/ui/form.h"
#include "reporting/forms/layout_store.h"
#include "reports/labels/label_settings.h"

namespace norvik {

class TButton;
class TEdit;
class TLabel;
class TLayoutRowsGrid;
class TStringGrid;

class TfrmFormCustomLabel : public TForm {
 public:
  explicit TfrmFormCustomLabel(TComponent* AOwner);
  ~TfrmFormCustomLabel() override;

  // Keeps the kind ("CLB", "VLB", "SLB", "SOSLB", "PCK", "P1099FORM"),
  // captions the editor, shows the label settings for every kind but the
  // check, loads the layout and shows the editor modally.
  void upSetFormKind(const std::string& Kind);
  // With Show the five settings edits with the label (or 1099 form) titles;
  // without, only the first two, titled "Page Header" and "Page Footer".
  void SetFormCustomizedLabelDisplay(bool Show);
  // Saves the layout being edited, then loads the kind's layout.
  void SetFilter();

  TLabel* lblWidth = nullptr;
  TLabel* lblHeight = nullptr;
  TLabel* lblNumLabelAcross = nullptr;
  TLabel* lblLabelColMargin = nullptr;
  TLabel* lblLabelRowMargin = nullptr;
  TEdit* edtWidth = nullptr;
  TEdit* edtHeight = nullptr;
  TEdit* edtNumLabelAcross = nullptr;
  TEdit* edtLabelColMargin = nullptr;
  TEdit* edtLabelRowMargin = nullptr;
  TStringGrid* grdLayout = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnDefault = nullptr;

  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDefaultClick(TComponent* Sender);
  void edtWidthExit(TComponent* Sender);
  void edtHeightExit(TComponent* Sender);
  void edtNumLabelAcrossExit(TComponent* Sender);
  void edtLabelColMarginExit(TComponent* Sender);
  void edtLabelRowMarginExit(TComponent* Sender);

  const std::string& Kind() const { return kind_; }
  const std::string& FormName() const;
  bool LabelSettingsShown() const { return labelShown_; }
  bool Is1099() const { return is1099_; }
  // The five values as edited, not yet saved.
  const TLabelSettings& Edited() const { return edited_; }
  // The grid line that lists a caption; -1 when none does.
  int LineOf(const std::string& Caption) const;

  // How saves run (tests make one fail part-way with it).
  TLayoutSaveOptions SaveOptions;

 private:
  // One of the five settings edits: its Section and value.
  struct TSettingEdit {
    TEdit* Edit;
    TLabel* Title;
    TLabel* Unit;
    const char* Section;
    int Decimals;
    double TLabelSettings::*Value;
    bool LabelOnly;  // shown and used with the label settings only
  };

  void upSaveLayout();
  void upLoadValues();
  void TakeSetting(std::size_t Index);
  bool SettingUsed(const TSettingEdit& Setting) const { return labelShown_ || !Setting.LabelOnly; }

  std::string kind_;
  bool labelShown_ = true;
  bool is1099_ = false;
  TLabelSettings edited_;
  std::array<TSettingEdit, 5> settings_{};
  std::unique_ptr<TLayoutRowsGrid> rows_;
  // The edit whose text was just refused on leaving it: OK stays silent
  // about it, the message having been shown.
  TEdit* refused_ = nullptr;
};

// Registers the editor behind the report selection form's "Setup" button.
void upRegisterLabelLayoutEditor();

}  // namespace norvik
