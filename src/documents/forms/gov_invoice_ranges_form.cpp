/*
 * Maintains the number ranges of government invoices, one period of a year and month at a time.
 * The form edits a working copy of the period in memory and collects the ids of deleted ranges
 * beside it; nothing reaches the tables until the save, which writes both together. Moving to
 * another period, starting a new one and closing all pass through that save first, and a refusal
 * stops them. Each load rereads the list of periods, drops pending changes and redraws the form,
 * and a period with an empty id is a new one.
 */
#include "documents/forms/gov_invoice_ranges_form.h"

#include <algorithm>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

constexpr const char* kIrsRights = "mnuIrs";
constexpr int kIrsHelp = 3002;
// The two halves are translated separately and joined with a space when a range is deleted.
constexpr const char* kUsedNumberWarning =
    "If any transaction has used the IRS No you have maintained,";
constexpr const char* kUsedNumberWarning2 = "you should not edit or delete the number.";

// Reads a comma list from the resource table. An empty result means that the table or the list is
// not there, so callers bring their own defaults.
std::vector<std::string> RscList(const char* Name) {
  TCTable rsc(nullptr);
  rsc.SetDatabaseName("Norvikdbase");
  rsc.SetTableName("SYSRSC.DB");
  if (!rsc.Exists()) return {};
  std::vector<std::string> items = CommaListItems(ufGetRsc(rsc, Name, "RscMemo"));
  rsc.Close();
  return items;
}

std::string T(const std::string& English) { return ufTranslateText(English); }

// A month item's number: the item itself, or its place in the list.
int MonthOfItem(const std::string& Item, int Index) {
  int month = 0;
  // Both styles of list work: "03" gives 3 wherever it stands, while "March" as the third item,
  // index 2, gives 2 + 1 = 3.
  return TryStrToInt(Trim(Item), month) ? month : Index + 1;
}

}  // namespace

TfrmIrs::TfrmIrs(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmIrs");
  SetCaption("IRS Number Maintenance");
  SetHelpContext(kIrsHelp);
  SetPosition(poMainFormCenter);
  SetClientWidth(600);
  SetClientHeight(390);
  SetKeyPreview(true);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, 116, 390);
  pnlButtons->SetAlign(alRight);
  int top = 8;
  // Each call places a button 29 pixels below the one before, so the order of the calls is the
  // order on the panel: 8, 37, 66 and so on.
  auto button = [&](const char* Name, const char* Caption, TNotifyEvent Click) {
    auto* b = MakeControl<TButton>(this, pnlButtons, Name, 8, top, 100, 25, std::move(Click));
    b->SetCaption(Caption);
    top += 29;
    return b;
  };
  btnPrior = button("btnPrior", "P&rior", Handler(this, &TfrmIrs::btnPriorClick));
  btnNext = button("btnNext", "Ne&xt", Handler(this, &TfrmIrs::btnNextClick));
  btnNew = button("btnNew", "&New", Handler(this, &TfrmIrs::btnNewClick));
  btnSave = button("btnSave", "&Save", Handler(this, &TfrmIrs::btnSaveClick));
  btnCancel = button("btnCancel", "&Cancel", Handler(this, &TfrmIrs::btnCancelClick));
  btnDelete = button("btnDelete", "&Delete", Handler(this, &TfrmIrs::btnDeleteClick));
  btnClose = button("btnClose", "C&lose", Handler(this, &TfrmIrs::btnCloseClick));

  auto label = [&](const char* Name, const char* Caption, int Left, int Top, int Width) {
    auto* l = MakeControl<TLabel>(this, this, Name, Left, Top + 3, Width, 18);
    l->SetCaption(Caption);
    return l;
  };
  lblYear = label("lblYear", "Year", 10, 10, 50);
  cboYear = MakeControl<TComboBox>(this, this, "cboYear", 62, 10, 90, 22);
  cboYear->SetStyle(csDropDownList);
  lblMonth = label("lblMonth", "Month", 170, 10, 60);
  cboMonth = MakeControl<TComboBox>(this, this, "cboMonth", 232, 10, 90, 22);
  cboMonth->SetStyle(csDropDownList);
  cboYear->OnChange = Handler(this, &TfrmIrs::cboYearChange);
  cboMonth->OnChange = Handler(this, &TfrmIrs::cboMonthChange);

  // Has to come before the labels and the type box, which both take their texts from this list.
  // The loop below reads its first kIrsKinds names by index.
  types_ = ufIrsTypeNames(RscList("IrsType"));
  grpNextNumber = MakeControl<TGroupBox>(this, this, "grpNextNumber", 10, 42, 466, 92);
  grpNextNumber->SetCaption("Next Number");
  // Pointers to the members, so that the loop can store the controls it creates in them.
  TLabel** labels[] = {&lblNextNum1, &lblNextNum2, &lblNextNum3};
  TEdit** edits[] = {&udbedtNextNum1, &udbedtNextNum2, &udbedtNextNum3};
  for (int i = 0; i < kIrsKinds; ++i) {
    // The kinds' captions are the first three names of the company's list.
    *labels[i] = MakeControl<TLabel>(this, grpNextNumber, "lblNextNum" + std::to_string(i + 1), 12,
                                     22 + i * 22 + 3, 180, 18);
    (*labels[i])->SetCaption(types_[static_cast<std::size_t>(i)]);
    *edits[i] = MakeControl<TEdit>(this, grpNextNumber, "udbedtNextNum" + std::to_string(i + 1), 200, 22 + i * 22,
                                   150, 21);
    (*edits[i])->SetReadOnly(true);
    (*edits[i])->SetTabStop(false);
  }

  grdIrsdt = MakeControl<TStringGrid>(this, this, "grdIrsdt", 10, 142, 466, 160);
  grdIrsdt->SetFixedCols(0);
  grdIrsdt->SetFixedRows(1);
  grdIrsdt->SetColCount(3);
  // One heading row and one line below it, which stays blank while the period has no ranges.
  grdIrsdt->SetRowCount(2);
  grdIrsdt->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goColSizing});
  std::vector<std::string> captions = RscList("frmIrs-grdIrsdt-Displays");
  // A list that is too short is replaced as a whole, so the loop can index three captions.
  if (captions.size() < 3) captions = {"Type", "Start Number", "End Number"};
  for (int col = 0; col < 3; ++col) {
    grdIrsdt->SetCells(col, 0, T(captions[static_cast<std::size_t>(col)]));
    grdIrsdt->SetColWidths(col, col == 0 ? 180 : 136);
  }

  lblIrsType = label("lblIrsType", "Type", 10, 310, 120);
  lblStartNum = label("lblStartNum", "Start Number", 200, 310, 120);
  lblEndNum = label("lblEndNum", "End Number", 330, 310, 120);
  cboIrsType = MakeControl<TComboBox>(this, this, "cboIrsType", 10, 330, 180, 22);
  cboIrsType->SetStyle(csDropDownList);
  cboIrsType->Items().Assign(types_);
  cboIrsType->SetItemIndex(0);
  edtStartNum = MakeControl<TEdit>(this, this, "edtStartNum", 200, 330, 120, 22);
  edtEndNum = MakeControl<TEdit>(this, this, "edtEndNum", 330, 330, 120, 22);
  for (TEdit* edit : {edtStartNum, edtEndNum}) edit->SetMaxLength(10);
  btnAddRange = MakeControl<TButton>(this, this, "btnAddRange", 376, 358, 100, 25,
                                     Handler(this, &TfrmIrs::btnAddRangeClick));
  btnAddRange->SetCaption("&Add Range");

  OnCreate = Handler(this, &TfrmIrs::FormCreate);
  OnCloseQuery = Handler(this, &TfrmIrs::FormCloseQuery);
  OnKeyPress = [this](TComponent*, char& Key) {
    // Enter in a range's end number adds the range; elsewhere it moves on.
    if (Key == '\r' && ActiveControl() == edtEndNum) {
      // Clearing the key stops the Enter from being handled again after the range has been added.
      Key = 0;
      btnAddRangeClick(btnAddRange);
      return;
    }
    if (dynamic_cast<TButton*>(ActiveControl()) == nullptr) upEnterAsTab(this, Key);
  };
  OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    // Escape closes the form by the normal way and therefore saves pending changes through
    // FormCloseQuery; it does not discard them. Cancel is the button for that.
    if (Key == VK_ESCAPE) {
      Key = 0;
      Close();
    }
  };
  upTranslateForm(this);
}

// Fills the year and month boxes, creates this month's period if it is missing, and shows it.
void TfrmIrs::FormCreate(TComponent*) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  // Periods carry the year of the local calendar, so today's year is converted before it is
  // compared with or written to one.
  currentYear_ = ufToLocalYear(year, ProgramSettings().gDateFormat);
  std::vector<std::string> years;
  // Sixteen years are offered: with 100 as the current year, 95 to 110.
  for (int y = currentYear_ - 5; y <= currentYear_ + 10; ++y) years.push_back(std::to_string(y));
  cboYear->Items().Assign(years);
  std::vector<std::string> months = RscList("IrsMonth");
  if (months.empty()) {
    for (int m = 1; m <= 12; ++m) months.push_back(std::to_string(m));
  }
  cboMonth->Items().Assign(months);
  periods_ = TIrsBook::LoadPeriods();
  // A period for this month is always there.
  auto it = std::find_if(periods_.begin(), periods_.end(),
                         [&](const TIrsPeriod& P) { return P.Year == currentYear_ && P.Month == month; });
  std::string shown;
  if (it == periods_.end()) {
    TIrsPeriod period;
    period.Year = currentYear_;
    period.Month = month;
    try {
      TIrsBook::Save(period, {});
      // The id is read only after the save, which is where a new period gets it. If the save
      // fails, the id stays empty and upLoad falls back on the last period.
      shown = period.IrshdId;
    } catch (const std::exception& e) {
      ufInform(T(e.what()));
    }
  } else {
    shown = it->IrshdId;
  }
  upLoad(shown);
}

// Makes the period with this id the working copy. An unknown or empty id gives the last period of
// the list, and an empty list gives a blank period, which counts as new. Pending edits and
// deletions are dropped, so callers save or confirm first.
void TfrmIrs::upLoad(const std::string& IrshdId) {
  periods_ = TIrsBook::LoadPeriods();
  auto it = std::find_if(periods_.begin(), periods_.end(), [&](const TIrsPeriod& P) { return P.IrshdId == IrshdId; });
  period_ = it != periods_.end() ? *it : periods_.empty() ? TIrsPeriod{} : periods_.back();
  deleted_.clear();
  changed_ = false;
  upShowPeriod();
}

// The place of the shown period in the list, or -1 for a new one. The test for an empty id keeps a
// new period from matching anything.
int TfrmIrs::PeriodIndex() const {
  for (std::size_t i = 0; i < periods_.size(); ++i) {
    if (!period_.IrshdId.empty() && periods_[i].IrshdId == period_.IrshdId) return static_cast<int>(i);
  }
  return -1;
}

// Redraws every control from period_, and sets the buttons from its place in the list and from
// changed_. The showing_ flag keeps the two boxes' change handlers from taking this for input.
void TfrmIrs::upShowPeriod() {
  showing_ = true;
  const bool inserting = period_.IrshdId.empty();
  cboYear->SetItemIndex(cboYear->Items().IndexOf(std::to_string(period_.Year)));
  int monthIndex = -1;
  for (int i = 0; i < cboMonth->Items().Count(); ++i) {
    if (MonthOfItem(cboMonth->Items()[i], i) == period_.Month) monthIndex = i;
  }
  cboMonth->SetItemIndex(monthIndex);
  // Year and month are chosen on a new period only.
  cboYear->SetEnabled(inserting);
  cboMonth->SetEnabled(inserting);
  TEdit* next[] = {udbedtNextNum1, udbedtNextNum2, udbedtNextNum3};
  for (int i = 0; i < kIrsKinds; ++i) next[i]->SetText(period_.NextNum[static_cast<std::size_t>(i)]);
  const int rows = static_cast<int>(period_.Ranges.size());
  // Never fewer than two rows: three ranges need four rows, no ranges still leave the heading and
  // a line.
  grdIrsdt->SetRowCount(std::max(2, rows + 1));
  // With no ranges the loop below writes nothing, so the first line would keep the texts of the
  // period shown before.
  for (int col = 0; col < 3; ++col) grdIrsdt->SetCells(col, 1, "");
  for (int r = 0; r < rows; ++r) {
    const TIrsRange& range = period_.Ranges[static_cast<std::size_t>(r)];
    grdIrsdt->SetCells(0, r + 1, range.TypeName);
    grdIrsdt->SetCells(1, r + 1, range.StartNum);
    grdIrsdt->SetCells(2, r + 1, range.EndNum);
  }
  const int index = PeriodIndex();
  // A new period has no place in the list, yet Prior is offered from it as long as other periods
  // exist.
  btnPrior->SetEnabled(index > 0 || (inserting && !periods_.empty()));
  btnNext->SetEnabled(index >= 0 && index + 1 < static_cast<int>(periods_.size()));
  btnDelete->SetEnabled(rows > 0);
  btnSave->SetEnabled(changed_);
  btnCancel->SetEnabled(changed_);
  showing_ = false;
}

// Switches the two buttons on directly, so a change in a box needs no full redraw.
void TfrmIrs::upMarkChanged() {
  changed_ = true;
  btnSave->SetEnabled(true);
  btnCancel->SetEnabled(true);
}

void TfrmIrs::cboYearChange(TComponent*) {
  // Input counts only on a new period and with an item selected; the year of a stored period is
  // fixed.
  if (showing_ || !period_.IrshdId.empty() || cboYear->ItemIndex() < 0) return;
  period_.Year = StrToInt(cboYear->Items()[cboYear->ItemIndex()]);
  upMarkChanged();
}

void TfrmIrs::cboMonthChange(TComponent*) {
  if (showing_ || !period_.IrshdId.empty() || cboMonth->ItemIndex() < 0) return;
  const int month = MonthOfItem(cboMonth->Items()[cboMonth->ItemIndex()], cboMonth->ItemIndex());
  for (const TIrsPeriod& other : periods_) {
    // Year and month together identify a period. A taken pair is refused and the choice cleared;
    // month 0 stands for none chosen.
    if (other.Year == period_.Year && other.Month == month) {
      ufInform(T("This record already exist, please enter new value!"));
      cboMonth->SetItemIndex(-1);
      period_.Month = 0;
      return;
    }
  }
  period_.Month = month;
  upMarkChanged();
}

// The gate before every step that leaves the period. True means there is nothing left to save;
// false means the user has been told why and the edits are still in place.
bool TfrmIrs::ufSaveIfChanged() {
  if (!changed_) return true;
  const std::string refusal = TIrsBook::SaveRefusal(period_);
  if (!refusal.empty()) {
    ufInform(T(refusal));
    // With no month chosen, the month box is where the refusal can be answered.
    if (period_.Month == 0 && cboMonth->CanFocus()) cboMonth->SetFocus();
    return false;
  }
  try {
    TIrsBook::Save(period_, deleted_);
  } catch (const std::exception& e) {
    ufInform(T(e.what()));
    return false;
  }
  // The reload picks up the id of a new period and its place in the list, and clears the change
  // flag and the deletions that have just been written.
  upLoad(period_.IrshdId);
  return true;
}

void TfrmIrs::btnSaveClick(TComponent*) { ufSaveIfChanged(); }

void TfrmIrs::btnCancelClick(TComponent*) {
  if (!changed_ || !ufConfirm(T("Are you sure you want to cancel?"))) return;
  const int index = PeriodIndex();
  // A stored period is reread as it is in the tables. A new one has no index, so the last stored
  // period takes its place.
  upLoad(index >= 0 ? period_.IrshdId : periods_.empty() ? std::string() : periods_.back().IrshdId);
}

void TfrmIrs::btnNewClick(TComponent*) {
  if (!ufHasModifyRight(kIrsRights, TRightAdd::AlsoAdd)) {
    ufInform(T("You do not have the access right to add."));
    return;
  }
  // Pending edits must be saved before period_ is overwritten below.
  if (!ufSaveIfChanged()) return;
  period_ = TIrsPeriod{};
  period_.Year = currentYear_;
  deleted_.clear();
  // A new period counts as changed from the start, so leaving it runs the save test and Cancel is
  // available at once.
  changed_ = true;
  upShowPeriod();
  if (cboMonth->CanFocus()) cboMonth->SetFocus();
}

void TfrmIrs::btnNextClick(TComponent*) {
  if (!ufSaveIfChanged()) return;
  // Looked up after the save, because the reload may have changed the list and the period's place
  // in it.
  const int index = PeriodIndex();
  if (index + 1 < static_cast<int>(periods_.size())) upLoad(periods_[static_cast<std::size_t>(index + 1)].IrshdId);
}

void TfrmIrs::btnPriorClick(TComponent*) {
  if (!ufSaveIfChanged()) return;
  const int index = PeriodIndex();
  // The first period has index 0 and no predecessor, so nothing happens there.
  if (index > 0) upLoad(periods_[static_cast<std::size_t>(index - 1)].IrshdId);
}

void TfrmIrs::btnAddRangeClick(TComponent*) {
  const bool inserting = period_.IrshdId.empty();
  // Adding to a new period is covered by the right to add; a stored period needs the right to
  // modify.
  if (!ufHasModifyRight(kIrsRights, inserting ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    ufInform(T("You do not have the access right to modify."));
    return;
  }
  TIrsRange range;
  range.IrshdId = period_.IrshdId;
  range.TypeName = cboIrsType->Text();
  range.TypeId = ufIrsTypeId(types_, range.TypeName);
  range.StartNum = Trim(edtStartNum->Text());
  range.EndNum = Trim(edtEndNum->Text());
  // The range is tried on a copy, so a refusal leaves the working period untouched.
  TIrsPeriod candidate = period_;
  candidate.Ranges.push_back(range);
  // The new range, last in the copy, is tested within its own period and against the ranges of the
  // others.
  const std::string refusal =
      ufIrsRangeRefusal(candidate, candidate.Ranges.size() - 1, TIrsBook::RangesBesides(period_.IrshdId));
  if (!refusal.empty()) {
    // The reason follows the translated first sentence.
    std::string shown = T(std::string(kInvalidIrsNumber));
    // The refusal starts with the fixed English sentence. The + 1 skips the separator after it, so
    // that the reason can be translated by itself.
    if (refusal.size() > kInvalidIrsNumber.size()) shown += " " + T(refusal.substr(kInvalidIrsNumber.size() + 1));
    ufInform(shown);
    // The field to correct is found from the English wording of the refusal. Whoever changes those
    // texts has to change the search words here too.
    TEdit* back = refusal.find("Ending two numbers must be 49") != std::string::npos ||
                          refusal.find("greater") != std::string::npos
                      ? edtEndNum
                      : edtStartNum;
    if (back->CanFocus()) back->SetFocus();
    return;
  }
  // Updates the copy for the added range before it replaces the working period.
  upIrsRangeAdded(candidate, range);
  period_ = candidate;
  edtStartNum->SetText("");
  edtEndNum->SetText("");
  // Must precede the redraw, which sets Save and Cancel from changed_.
  upMarkChanged();
  upShowPeriod();
  if (edtStartNum->CanFocus()) edtStartNum->SetFocus();
}

void TfrmIrs::btnDeleteClick(TComponent*) {
  // Grid row 0 is the heading, so row 3 is Ranges[2]. The bounds test also covers the blank line
  // of an empty period.
  const int row = grdIrsdt->Row() - 1;
  if (row < 0 || row >= static_cast<int>(period_.Ranges.size())) return;
  if (!ufHasDeleteRight(kIrsRights)) {
    ufInform(T("You do not have the access right to delete."));
    return;
  }
  if (!ufConfirm(T(kUsedNumberWarning) + " " + T(kUsedNumberWarning2) + " " +
                 T("Are you sure you want to delete this record?")))
    return;
  // A range with an id is stored and must be removed at the next save. One added since the last
  // save has no id and simply disappears. The id has to be taken before the next call removes the
  // range.
  if (!period_.Ranges[static_cast<std::size_t>(row)].IrsdtId.empty())
    deleted_.push_back(period_.Ranges[static_cast<std::size_t>(row)].IrsdtId);
  upIrsRangeDeleted(period_, static_cast<std::size_t>(row));
  upMarkChanged();
  upShowPeriod();
}

void TfrmIrs::btnCloseClick(TComponent*) { Close(); }

void TfrmIrs::FormCloseQuery(TComponent*, bool& CanClose) {
  // Closing saves; a refused save keeps the form open with its changes.
  CanClose = ufSaveIfChanged();
}

// Makes the form known to the shell under its name, with a function that creates it for the given
// owner.
void upRegisterGovInvoiceForms(TShellServices& Services) {
  Services.Forms.Register("frmIrs", {[](TComponent* Owner) -> TForm* { return new TfrmIrs(Owner); }, {}, {}});
}

}  // namespace norvik
