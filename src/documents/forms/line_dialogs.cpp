/*
 * Fills small modal dialogs from a line source, and carries what the user picks back into a sales
 * document. A dialog's fill method reads its rows and keeps them in a member; row or item
 * positions in its control then index that member, so both must be filled together and in the same
 * order. The upChoose functions at the end run the whole sequence: make the dialog, fill it, show
 * it unless there is nothing to choose from, write the choice to the document, and free the dialog
 * last. The unit cost dialog works without a source and closes on OK only after its own check.
 */
#include "documents/forms/line_dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "documents/forms/grid_columns.h"
#include "documents/pricing.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// Without a line break find_first_of gives npos, and substr then returns the whole text;
// "Desk\r\noak" gives "Desk".
std::string FirstLine(const std::string& Text) { return Text.substr(0, Text.find_first_of("\r\n")); }

// Fixed notation with exactly Decimals places, so 2.5 with 2 gives "2.50"; snprintf rounds and
// keeps within the buffer.
std::string Number(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", Decimals, Value);
  return buffer;
}

}  // namespace

// The cast gives null when the main form is absent or of another class, so callers get an empty
// list instead of a failure.
std::string ufSettingsMemo(std::string_view RscName) {
  auto* main = dynamic_cast<TfrmMain*>(Application->MainForm());
  if (main == nullptr || main->DataModule().tblSysRsc == nullptr) return {};
  return ufGetRsc(*main->DataModule().tblSysRsc, RscName, "RscMemo");
}

// Both buttons are placed from the client size, 8 pixels from the right edge and from each other.
// At a width of 320, OK spans 136 to 220 and Cancel 228 to 312. Derived dialogs add their controls
// above the button row, which starts 36 pixels from the bottom, and call upTranslateForm once
// those exist.
TLineDialog::TLineDialog(TComponent* AOwner, const std::string& Name, const std::string& Caption, int Width,
                         int Height)
    : TForm(AOwner) {
  SetName(Name);
  SetCaption(Caption);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientWidth(Width);
  SetClientHeight(Height);
  btnOK = MakeControl<TButton>(this, this, "btnOK", Width - 184, Height - 36, 84, 27);
  btnOK->SetCaption("OK");
  btnOK->SetModalResult(mrOk);
  btnOK->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", Width - 92, Height - 36, 84, 27);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
}

// Enter and Esc both end such a dialog with mrOk, so its result says nothing about the user's
// choice.
void TLineDialog::ShowOkOnly() {
  btnCancel->SetVisible(false);
  btnOK->SetLeft(btnCancel->Left());
  btnOK->SetCancel(true);
}

// ---- On hand ------------------------------------------------------------------------------

TfrmQty::TfrmQty(TComponent* AOwner, TTableLineSource& Source)
    : TLineDialog(AOwner, "frmQty", "On Hand Quantity", 320, 280), source_(Source) {
  lblDesc = MakeControl<TLabel>(this, this, "lblDesc", 8, 8, 300, 18);
  grdQty = MakeControl<TStringGrid>(this, this, "grdQty", 8, 32, 304, 200);
  upSetupListGrid(grdQty, {{"Warehouse", 15}, {"Qty", 10}});
  ShowOkOnly();
  upTranslateForm(this);
}

// Replaces the previous item's rows. An unknown item leaves the description blank, and without
// warehouse rows the grid keeps just its titles.
void TfrmQty::upSetItem(const std::string& InventId) {
  source_.Refresh();
  const std::optional<TSalesRow> item = source_.ItemById(InventId);
  lblDesc->SetCaption(item ? FirstLine(item->Text("PART_DESC")) : std::string());
  rows_ = source_.OnHandRows(InventId);
  // Row 0 holds the titles, so rows_[i] sits in grid row i + 1.
  grdQty->SetRowCount(static_cast<int>(rows_.size()) + 1);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    grdQty->SetCells(0, static_cast<int>(i) + 1, rows_[i].first);
    grdQty->SetCells(1, static_cast<int>(i) + 1, Number(rows_[i].second, ProgramSettings().gDecimal));
  }
  // Setting up the grid measured the titles alone, and new cell texts do not trigger the
  // font-change widening, so the filled grid is measured again.
  upWidenColumnsToText(grdQty);
}

// Relies on the rows of the last upSetItem; called before it, the list is empty and the notice
// appears.
void TfrmQty::upShowOnHand() {
  if (rows_.empty()) {
    ufInform(ufTranslateText("There is no on-hand quantity for this item."));
    return;
  }
  ShowModal();
}

// Adds up the rows of the last upSetItem over all its warehouses, giving 0 when there are none.
double TfrmQty::ufTotalOnHand() const {
  double total = 0;
  for (const auto& row : rows_) total += row.second;
  return total;
}

// ---- Unit cost ----------------------------------------------------------------------------

TfrmCost::TfrmCost(TComponent* AOwner) : TLineDialog(AOwner, "frmCost", "Unit Cost", 360, 200) {
  auto* group = MakeControl<TGroupBox>(this, this, "grbCost", 8, 8, 344, 140);
  group->SetCaption("Please enter unit cost");
  lblPartNo = MakeControl<TLabel>(this, group, "lblPartNo", 12, 24, 320, 18);
  lblDesc = MakeControl<TLabel>(this, group, "lblDesc", 12, 48, 320, 18);
  lblCurrency = MakeControl<TLabel>(this, group, "lblCurrency", 12, 84, 60, 18);
  lblCurrency->SetCaption(ProgramSettings().gHomeCurrency);
  edtUnit_Cost = MakeControl<TEdit>(this, group, "edtUnit_Cost", 80, 80, 120, 22);
  // Takes away the automatic close that the base class gave OK. The click handler sets mrOk itself
  // once the cost passes, so a refused entry leaves the dialog open with the typed text.
  btnOK->SetModalResult(mrNone);
  btnOK->OnClick = [this](TComponent*) {
    if (ufCheckCost()) SetModalResult(mrOk);
  };
  upTranslateForm(this);
  SetActiveControl(edtUnit_Cost);
}

void TfrmCost::upSetItem(const std::string& PartNo, const std::string& Description) {
  lblPartNo->SetCaption(PartNo);
  lblDesc->SetCaption(FirstLine(Description));
}

// Sets cost_ on success and clears it on failure, so Cost() never returns an amount accepted
// before a later refused entry.
bool TfrmCost::ufCheckCost() {
  const std::optional<Currency> cost = ufParseUnitCost(edtUnit_Cost->Text());
  if (!cost) {
    cost_.reset();
    ufInform(ufTranslateText("Please enter a valid number for unit cost."));
    // The check can also run while the edit cannot take the focus, for instance before the dialog
    // is shown.
    if (edtUnit_Cost->CanFocus()) edtUnit_Cost->SetFocus();
    return false;
  }
  cost_ = cost->ToDouble();
  return true;
}

// ---- Price level ---------------------------------------------------------------------------

TfrmPrice::TfrmPrice(TComponent* AOwner, TTableLineSource& Source)
    : TLineDialog(AOwner, "frmPrice", "Price", 360, 230), source_(Source) {
  grbPrice_Level = MakeControl<TRadioGroup>(this, this, "grbPrice_Level", 8, 8, 344, 176);
  grbPrice_Level->SetCaption("Price Level");
  upTranslateForm(this);
}

// Only fills the dialog; the caller shows it. When the item is not found, the earlier item and
// buttons stay as they were and the dialog should not be shown.
bool TfrmPrice::ufShowPrices(const std::string& InventId, const std::string& Level) {
  const std::optional<TSalesRow> item = source_.ItemById(InventId);
  if (!item) return false;
  item_ = *item;
  // A local copy, because each ufGetNextItem call in the loop takes the next name off it. The
  // names therefore have to stand in the order of kFields, level A first.
  std::string names = ufSettingsMemo("Price_Desc");
  grbPrice_Level->Items().Clear();
  static constexpr const char* kFields[] = {"UNIT_PRICE_A", "UNIT_PRICE_B", "UNIT_PRICE_C", "UNIT_PRICE_D",
                                            "UNIT_PRICE_E"};
  for (int i = 0; i < 5; ++i) {
    const std::string name = ufTrimStr(ufGetNextItem(names, ","));
    grbPrice_Level->Items().Add(name + "   " + ProgramSettings().gHomeCurrency + "  " +
                                Number(item_.Number(kFields[i]), ProgramSettings().gDecimalUP));
  }
  const std::string letter = UpperCase(ufTrimStr(Level));
  // Button indexes follow kFields: "c" becomes "C" and gives 2, while an empty level, "F" or "AB"
  // gives 0.
  const int index = letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'E' ? letter[0] - 'A' : 0;
  grbPrice_Level->SetItemIndex(index);
  return true;
}

// ---- History price -------------------------------------------------------------------------

TfrmHPrice::TfrmHPrice(TComponent* AOwner, TTableLineSource& Source)
    : TLineDialog(AOwner, "frmHPrice", "History Price", 520, 300), source_(Source) {
  grdHistory = MakeControl<TStringGrid>(this, this, "grdHistory", 8, 8, 504, 246);
  upSetupListGrid(grdHistory, {{"Date", 10}, {"Inv. No.", 10}, {"Qty", 10}, {"Unit", 4}, {"%Disc", 10}, {"Price", 10}});
  upTranslateForm(this);
}

// Grid rows follow rows_ shifted by one for the titles, which is what ChosenPrice undoes.
// Quantities and prices use their own decimal settings, the discount a fixed two.
void TfrmHPrice::upOpenHistory(const std::string& CustId, const std::string& InventId) {
  source_.Refresh();
  rows_ = source_.PriceHistory(CustId, InventId);
  const TProgramSettings& s = ProgramSettings();
  grdHistory->SetRowCount(static_cast<int>(rows_.size()) + 1);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TSalesRow& row = rows_[i];
    const int r = static_cast<int>(i) + 1;
    grdHistory->SetCells(0, r, DateToStr(row.Date("INVO_DATE"), s.FormatSettings));
    grdHistory->SetCells(1, r, row.Text("INVO_NO"));
    grdHistory->SetCells(2, r, Number(row.Number("QTY"), s.gDecimal));
    grdHistory->SetCells(3, r, row.Text("UNIT_MEAS"));
    grdHistory->SetCells(4, r, Number(row.Number("DISC_PCT"), 2));
    grdHistory->SetCells(5, r, Number(row.Number("UNIT_PRICE"), s.gDecimalUP));
  }
  upWidenColumnsToText(grdHistory);
  // Starts on the first history row, so OK without a move takes that row's price.
  if (!rows_.empty()) grdHistory->SetRow(1);
}

// Grid row 3 reads rows_[2]. On the title row or outside the list the first entry's price is used,
// and 0 when there is no history.
double TfrmHPrice::ChosenPrice() const {
  const int row = grdHistory->Row() - 1;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return rows_.empty() ? 0 : rows_.front().Number("UNIT_PRICE");
  return rows_[row].Number("UNIT_PRICE");
}

// ---- Ship-to -------------------------------------------------------------------------------

TfrmShipto::TfrmShipto(TComponent* AOwner, TTableLineSource& Source)
    : TLineDialog(AOwner, "frmShipto", "Ship To Address", 400, 230), source_(Source) {
  // The box holds one entry for each row of rows_ in the same order, so its item index is the row
  // index. Being a pure drop-down list it takes no typed names.
  dbcboCompanyName = MakeControl<TComboBox>(this, this, "dbcboCompanyName", 8, 8, 384, 22);
  dbcboCompanyName->SetStyle(csDropDownList);
  dbcboCompanyName->OnChange = Handler(this, &TfrmShipto::dbcboCompanyNameChange);
  for (int i = 0; i < 4; ++i) {
    edtAdd[i] = MakeControl<TEdit>(this, this, "edtShipto_Add" + std::to_string(i + 1), 8, 40 + 30 * i, 384, 22);
    edtAdd[i]->SetReadOnly(true);
    edtAdd[i]->SetTabStop(false);
  }
  upTranslateForm(this);
}

// Calls the change handler itself so the address boxes match the preset entry without depending on
// a change event. For a customer without addresses the index is -1 and the boxes are cleared.
void TfrmShipto::upOpenForCustomer(const std::string& CustId) {
  rows_ = source_.ShipTos(CustId);
  dbcboCompanyName->Items().Clear();
  for (const TSalesRow& row : rows_) dbcboCompanyName->Items().Add(row.Text("SHIPTO_DESC"));
  dbcboCompanyName->SetItemIndex(rows_.empty() ? -1 : 0);
  dbcboCompanyNameChange(nullptr);
}

// The pointer leads into rows_: it is valid until the next upOpenForCustomer and no longer than
// the dialog lives.
const TSalesRow* TfrmShipto::Chosen() const {
  const int index = dbcboCompanyName->ItemIndex();
  return index < 0 || index >= static_cast<int>(rows_.size()) ? nullptr : &rows_[index];
}

// Box 0 shows SHIPTO_ADD1 and box 3 SHIPTO_ADD4; with nothing chosen all four are emptied.
void TfrmShipto::dbcboCompanyNameChange(TComponent*) {
  const TSalesRow* row = Chosen();
  for (int i = 0; i < 4; ++i) {
    edtAdd[i]->SetText(row == nullptr ? std::string() : row->Text("SHIPTO_ADD" + std::to_string(i + 1)));
  }
}

// ---- Callers -------------------------------------------------------------------------------

namespace {

// The header's values the price conversion reads, as a row.
TSalesRow CurrencyOf(const TTransDocument& Doc) {
  // A blank rate counts as 1 rather than 0, so a header without rates still gives the conversion
  // usable numbers.
  TSalesRow header;
  header.Set("CUR_ID", Doc.HeaderText("CUR_ID"));
  for (const char* rate : {"RATE_FR", "RATE_TO"}) {
    const std::string text = ufTrimStr(Doc.HeaderText(rate));
    header.Set(rate, text.empty() ? 1.0 : std::strtod(text.c_str(), nullptr));
  }
  return header;
}

// The price goes in as text through SetLineText, rounded to four decimals: 12.34567 is passed as
// "12.3457". A message can come with an accepted value too, so the result depends on Refused
// alone.
bool SetPrice(TTransDocument& Doc, std::size_t Line, double Price) {
  const TLineEditResult result = Doc.SetLineText(Line, "UNIT_PRICE", Number(Price, 4));
  if (!result.Message.empty()) ufInform(result.Message);
  return !result.Refused;
}

}  // namespace

// The line test also catches a -1 converted to size_t. An item that is not found ends without a
// notice, as ShowModal runs only after ufShowPrices succeeded.
bool upChoosePriceLevel(TComponent* Owner, TTransDocument& Doc, std::size_t Line, TTableLineSource& Source) {
  if (Line >= Doc.LineCount()) return false;
  auto* dialog = new TfrmPrice(Owner, Source);
  bool taken = false;
  if (dialog->ufShowPrices(Doc.LineText(Line, "INVENT_ID"), Doc.HeaderText("PRICE_LEVEL")) &&
      dialog->ShowModal() == mrOk) {
    taken = SetPrice(Doc, Line, ufPriceOfLevel(dialog->Item(), dialog->ChosenLevel(), CurrencyOf(Doc)).ToDouble());
  }
  dialog->Free();
  return taken;
}

// Unlike a price level, the chosen price is not converted, so CurrencyOf plays no part here.
bool upChooseHistoryPrice(TComponent* Owner, TTransDocument& Doc, std::size_t Line, TTableLineSource& Source) {
  if (Line >= Doc.LineCount()) return false;
  auto* dialog = new TfrmHPrice(Owner, Source);
  bool taken = false;
  dialog->upOpenHistory(Doc.HeaderText("CUST_ID"), Doc.LineText(Line, "INVENT_ID"));
  if (dialog->Empty()) {
    ufInform(ufTranslateText("There is no history price for this item."));
  } else if (dialog->ShowModal() == mrOk) {
    taken = SetPrice(Doc, Line, dialog->ChosenPrice());
  }
  dialog->Free();
  return taken;
}

bool upChooseShipTo(TComponent* Owner, TTransDocument& Doc, TTableLineSource& Source) {
  auto* dialog = new TfrmShipto(Owner, Source);
  bool taken = false;
  dialog->upOpenForCustomer(Doc.HeaderText("CUST_ID"));
  if (dialog->Empty()) {
    ufInform(ufTranslateText("No ship to address for this customer."));
  } else if (dialog->ShowModal() == mrOk && dialog->Chosen() != nullptr) {
    // A reference into the dialog's rows, so every value has to be copied to the header before
    // Free.
    const TSalesRow& row = *dialog->Chosen();
    Doc.SetHeaderText("SHIPTO_ID", row.Text("SHIPTO_ID"));
    for (int i = 1; i <= 4; ++i) {
      Doc.SetHeaderText("SHIP_ADD" + std::to_string(i), row.Text("SHIPTO_ADD" + std::to_string(i)));
    }
    taken = true;
  }
  dialog->Free();
  return taken;
}

}  // namespace norvik
