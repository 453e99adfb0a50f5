/*
 * Builds the currency setup window around one service object that holds the table, its rules and
 * the pending changes. The constructor lays out the controls; FormCreate then opens the table and
 * titles the grid columns. Edits stay pending in the service until OK saves them all or a
 * confirmed Cancel drops them, and the modal result tells the caller which it was.
 */
#include "masters/forms/currency_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "masters/forms/master_file_form.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/ui/control_builders.h"

namespace norvik {

TfrmCurrency::TfrmCurrency(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmCurrency");
  SetCaption("Currency Setup");
  SetHelpContext(2901);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(600);
  SetClientHeight(350);
  service_ = std::make_unique<TCurrencyService>(TfrmMasterFile::FormEnv(), ProgramSettings().gHomeCurrency);
  lblHome = MakeControl<TLabel>(this, this, "lblHome", 10, 12, 130, 18);
  lblHomeName = MakeControl<TLabel>(this, this, "lblHomeName", 142, 12, 280, 18);
  srcCur = new TDataSource(this);
  srcCur->SetName("srcCur");
  srcCur->SetDataSet(&service_->Table());
  grdCur = MakeDBControl<TDBGrid>(this, this, "grdCur", 10, 38, 470, 300, srcCur);
  const int right = 490;
  upMakeButtonColumn<TfrmCurrency, TButton>(this, this, right, 38, 100, 36,
                                           {{&btnNew, "btnNew", "&New", &TfrmCurrency::btnNewClick},
                                            {&btnDelete, "btnDelete", "D&elete", &TfrmCurrency::btnDeleteClick},
                                            {&btnOK, "btnOK", "&OK", &TfrmCurrency::btnOKClick},
                                            {&btnCancel, "btnCancel", "&Cancel", &TfrmCurrency::btnCancelClick},
                                            {&btnHelp, "btnHelp", "&Help", &TfrmCurrency::btnHelpClick}});
  OnCreate = Handler(this, &TfrmCurrency::FormCreate);
}

// The form's own member service_ is destroyed before the base class frees the owned controls, so
// the data source lets go of the table first.
TfrmCurrency::~TfrmCurrency() { srcCur->SetDataSet(nullptr); }

void TfrmCurrency::FormCreate(TComponent*) {
  upTranslateForm(this);
  lblHome->SetCaption(ufTranslateText("Home Currency") + " : ");
  // The home description comes from the table, so this has to precede the caption below.
  service_->Open();
  lblHomeName->SetCaption(service_->HomeCaption());
  // The captions of the settings row, the last column titled by the home currency.
  std::vector<std::string> captions = {"Currency ID", "Description", "Foreign Currency"};
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (rsc.Exists()) {
    const std::vector<std::string> stored = CommaListItems(ufGetRsc(rsc, "frmCurrency-grdCur-Grid-Displays", "RscMemo"));
    rsc.Close();
    // Stored titles replace the built-in ones by position: with two stored, the third stays
    // "Foreign Currency", and a fourth would be ignored.
    for (std::size_t i = 0; i < stored.size() && i < captions.size(); ++i) captions[i] = Trim(stored[i]);
  }
  const std::string home =
      service_->HomeDescription().empty() ? service_->HomeCurrency() : service_->HomeDescription();
  const std::tuple<const char*, std::string, int> columns[] = {
      {"CUR_ID", ufTranslateText(captions[0]), 88},
      {"CUR_DESC", ufTranslateText(captions[1]), 120},
      {"RATE_TO", ufTranslateText(captions[2]), 110},
      {"EqualSign", "", 24},
      {"RATE_FR", home, 96}};
  grdCur->Columns().Clear();
  for (const auto& [field, caption, width] : columns) {
    TColumn* column = grdCur->Columns().Add();
    column->SetFieldName(field);
    column->SetTitleCaption(caption);
    column->SetWidth(width);
    // The column between the two rates is for display only and takes no input.
    if (std::string_view(field) == "EqualSign") {
      column->SetReadOnly(true);
      column->SetAlignment(taCenter);
    }
  }
  // Without the modify or add right the grid can be read but not typed in.
  if (!ufHasModifyRight(TCurrencyService::kRightsName, TRightAdd::AlsoAdd)) grdCur->SetReadOnly(true);
}

// mrOk is set only when Save returns. Any other exception passes through, so the window is not
// closed then either and the changes can be corrected or cancelled.
void TfrmCurrency::btnOKClick(TComponent*) {
  try {
    service_->Save();
  } catch (const EAbort&) {
    return;  // a row refused: its message was shown, the form stays
  }
  SetModalResult(mrOk);
}

// Declining the question leaves both the window and the pending changes as they were.
void TfrmCurrency::btnCancelClick(TComponent*) {
  if (!ufConfirm(ufTranslateText("Do you want to exit without save?"))) return;
  service_->CancelAll();
  SetModalResult(mrCancel);
}

void TfrmCurrency::btnNewClick(TComponent*) {
  try {
    if (!service_->New()) return;
  } catch (const EAbort&) {
    return;
  }
  // Typing starts in the first column, the currency id, which a row needs before it can be posted.
  grdCur->SetSelectedIndex(0);
  if (grdCur->CanFocus()) grdCur->SetFocus();
}

void TfrmCurrency::btnDeleteClick(TComponent*) {
  service_->Delete();
  grdCur->SetSelectedIndex(0);
}

void TfrmCurrency::btnHelpClick(TComponent*) { upShowHelp("Help/norvik.hlp", HelpContext()); }

}  // namespace norvik
