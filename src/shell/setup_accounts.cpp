// The chart-of-accounts pages of the setup dialog: the default posting
// accounts, the inventory count method and the inventory categories.

#include <QCoreApplication>
#include <QKeyEvent>
#include <map>
#include <set>

#include "common/counters.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/grid_lookup_combo.h"
#include "common/forms/lookup_combo.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "shell/gl_setup_rules.h"
#include "shell/data_module.h"
#include "shell/setup_form.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

// Runs parallel to kMemoPages: memo i stands on page i. The same names are the keys under which
// upLoadAccounts reads the memo texts.
constexpr std::array<std::string_view, 5> kAccountMemos = {
    "mmoChartOfAccounts", "mmoOtherAcct", "mmoPaymentAdjust", "mmoCheckManagement",
    "mmoInventoryCategory"};
constexpr std::array<std::string_view, 5> kMemoPages = {
    "tsGLAcct", "tsOtherAcct", "tsPaymentAdjust", "tsCheckManagement", "tsInventoryCategory"};
// The position in this list is the group's index in kGroupColumn, kGroupBelow and AccountGroups,
// so a change of order must be made in all of them.
constexpr std::array<std::string_view, 4> kAccountGroups = {"Sales", "Purchase", "Inventory",
                                                            "Equity"};
// Where each group stands: Sales above Equity on the left, Purchase above
// Inventory on the right, so the columns come out about as long.
constexpr std::array<int, 4> kGroupColumn = {0, 1, 1, 0};
// Index of the group standing directly above, or -1 at the top of a column: Inventory (2) stands
// below Purchase (1), Equity (3) below Sales (0).
constexpr std::array<int, 4> kGroupBelow = {-1, -1, 1, 0};
// The category accounts a new category starts with, from the combos of these settings.
constexpr std::array<std::string_view, 5> kCategoryAccounts = {
    "AcctInventory", "AcctPurchaseReturn", "AcctSalesReturn", "AcctRevenue", "AcctCOGS"};

constexpr int kRowHeight = 26;
constexpr int kMemoHeight = 44;
// The default posting accounts' groups: a caption band, then one row per
// shown account, packed so hidden accounts leave no gap.
constexpr int kGroupCaption = 20;
constexpr int kGroupRowHeight = 24;
constexpr int kGroupBottom = 6;
constexpr int kGroupWidth = 300;
constexpr int kGroupGap = 4;

}  // namespace

// Creates the controls of these pages once; upLoadAccounts fills them later. AccountCombos gets
// one combo per entry of AccountSettings, in the same order, and the lookups by key depend on
// that.
void TfrmSetup::BuildAccountControls() {
  tblGLChart = NewTable(this, "tblGLChart", kCompanyDatabase, "GLCHART.DB");
  tblGLChart->SetIndexName("byACCT_NO");
  // The filter limits what every account combo and the grid's combo can offer, because they all
  // look up through srcGLChart.
  tblGLChart->SetFilterText("acct_flag='D'");
  tblGLChart->SetFiltered(true);
  srcGLChart = new TDataSource(this);
  srcGLChart->SetName("srcGLChart");
  srcGLChart->SetDataSet(tblGLChart);

  for (std::size_t i = 0; i < kAccountMemos.size(); ++i) {
    auto* memo = MakeControl<TMemo>(this, Page(kMemoPages[i]), kAccountMemos[i], 8, 4, 600,
                                    kMemoHeight);
    memo->SetReadOnly(true);
    AccountMemos[i] = memo;
  }

  std::map<std::string, TControl*, std::less<>> parents;
  // The two columns start at 8 and 8 + 305 = 313, and each group is 300 wide, which leaves a gap
  // of 5.
  for (std::size_t g = 0; g < kAccountGroups.size(); ++g) {
    // Placed and sized by upLayOutAccountGroups once the shown accounts are known.
    auto* group = MakeControl<TGroupBox>(this, tsGLAcct, "grb" + std::string(kAccountGroups[g]),
                                         8 + kGroupColumn[g] * (kGroupWidth + 5),
                                         kMemoHeight + 8, kGroupWidth, kGroupCaption);
    group->SetCaption(std::string(kAccountGroups[g]));
    parents[std::string(kAccountGroups[g])] = group;
    AccountGroups[g] = group;
  }
  InventoryMethod = MakeControl<TRadioGroup>(this, Page("tsOtherAcct"), "InventoryMethod", 8,
                                             kMemoHeight + 8, 250, 60);
  InventoryMethod->SetCaption("Inventory Count Method");
  InventoryMethod->Items().Assign({"Perpetual", "Physical"});
  InventoryMethod->OnClick = Handler(this, &TfrmSetup::InventoryMethodClick);
  // The top comes to 44 + 8 + 130 + 70 = 252, just under five account rows on the same page: the
  // fifth starts at 228 and its combo ends at 249.
  pnlPhysical = MakeControl<TPanel>(this, Page("tsOtherAcct"), "pnlPhysical", 8,
                                    kMemoHeight + 8 + 5 * kRowHeight + 70, 600, 3 * kRowHeight + 8);
  pnlPhysical->SetVisible(false);
  parents["pnlPhysical"] = pnlPhysical;

  std::map<TControl*, int> rows;
  for (const TAccountSetting& account : AccountSettings()) {
    // A group wins over the page. The group's name must be one of kAccountGroups, as any other
    // would look up a null parent in the map.
    TControl* parent = account.Group.empty()
                           ? (account.Page == "pnlPhysical" ? static_cast<TControl*>(pnlPhysical)
                                                            : Page(account.Page))
                           : parents[std::string(account.Group)];
    // Each parent counts its own rows from 0, so settings of different pages may be mixed in the
    // list without leaving gaps.
    int& row = rows[parent];
    int top = 20 + row * kRowHeight;
    // On this page the rows start below the memo and the radio group: 20 + 44 + 60 = 124, while
    // the radio group ends at 112.
    if (parent == Page("tsOtherAcct")) top += kMemoHeight + 60;
    if (parent == Page("tsPaymentAdjust") || parent == Page("tsCheckManagement")) {
      top += kMemoHeight;
    }
    // The panel has no memo or caption, so its rows start at 4; its height of 86 holds three of
    // them.
    if (parent == pnlPhysical) top = 4 + row * kRowHeight;
    ++row;
    // Rows on a page or panel have room for the longest caption,
    // "Inventory Purchase Variance"; rows in a group keep to its width.
    const int captionWidth = account.Group.empty() ? 190 : 120;
    auto* label = MakeControl<TLabel>(this, parent, "lbl" + std::string(account.Key), 8, top + 3,
                                      captionWidth, 17);
    label->SetCaption(std::string(account.Label));
    // In a group the combo runs from 130 to 290, inside the width of 300. The tops given here to
    // rows in groups are replaced by upLayOutAccountGroups.
    auto* combo = MakeControl<TDBLookupComboPlus>(this, parent, "cbp" + std::string(account.Key),
                                                  captionWidth + 10, top, 160, 21);
    combo->SetLookupSource(srcGLChart);
    combo->SetLookupIndex("byACCT_NO");
    combo->SetLookupField("ACCT_NO");
    combo->SetLookupDisplay("ACCT_NO;ACCT_NAME");
    // An account not in the chart is accepted here; only the wizard checks.
    combo->SetStyle(csIncSrchEdit);
    combo->DropDownWidth = 300;
    AccountCombos.push_back(combo);
  }

  tblGlCat = NewTable(this, "tblGlCat", kCompanyDatabase, "GLCAT.DB");
  tblGlCat->OnNewRecord = [this](TDataSet* DataSet) { tblGlCatNewRecord(DataSet); };
  srcGlCat = new TDataSource(this);
  srcGlCat->SetName("srcGlCat");
  srcGlCat->SetDataSet(tblGlCat);
  TTabSheet* categories = Page("tsInventoryCategory");
  dbgrdGlCat = MakeControl<TDBGridCell>(this, categories, "dbgrdGlCat", 8, kMemoHeight + 8, 520,
                                        300);
  dbgrdGlCat->SetTag(11110);
  // GLCAT must stay the first column: btnNewClick and dbgrdGlCatColEnter go to it by index 0. The
  // titles in r_Displays follow the same order.
  dbgrdGlCat->r_Fields = "GLCAT,AcctInventory,AcctPurchaseReturn,AcctSalesReturn,AcctRevenue,AcctCOGS";
  dbgrdGlCat->r_Displays = "Category,Inventory,Purchase Return,Sales Return,Revenue,COGS";
  dbgrdGlCat->rUseColumns = false;
  dbgrdGlCat->rStretch = true;
  dbgrdGlCat->rStretchField = "AcctCOGS";
  // A teal title band under the white titles.
  dbgrdGlCat->SetFixedColor(clTeal);
  dbgrdGlCat->SetDataSource(srcGlCat);
  dbgrdGlCat->OnColEnter = Handler(this, &TfrmSetup::dbgrdGlCatColEnter);
  dbgrdGlCat->OnColExit = Handler(this, &TfrmSetup::dbgrdGlCatColExit);
  dbgrdGlCat->OnKeyPress = Handler(this, &TfrmSetup::dbgrdGlCatKeyPress);
  // One combo serves all the account columns; it is bound anew to the cell entered and laid over
  // it, and stays hidden otherwise.
  accountCombo_ = std::make_unique<TGridLookupCombo>(categories);
  TDBLookupComboPlus* combo = accountCombo_->Combo();
  combo->SetName("dbcboPlusACCT_NO");
  combo->Hide();
  combo->OnEnter = Handler(this, &TfrmSetup::dbcboPlusACCT_NOEnter);
  combo->OnExit = Handler(this, &TfrmSetup::dbcboPlusACCT_NOExit);
  combo->OnKeyDown = Handler(this, &TfrmSetup::dbcboPlusACCT_NOKeyDown);
  pnlRight = MakeControl<TPanel>(this, categories, "pnlRight", 532, kMemoHeight + 8, 85, 300);
  btnNew = MakeControl<TButton>(this, pnlRight, "btnNew", 5, 5, 75, 25,
                                Handler(this, &TfrmSetup::btnNewClick));
  btnNew->SetCaption("&New");
  btnDelete = MakeControl<TButton>(this, pnlRight, "btnDelete", 5, 35, 75, 25,
                                   Handler(this, &TfrmSetup::btnDeleteClick));
  btnDelete->SetCaption("D&elete");
  pnlRight->OnEnter = Handler(this, &TfrmSetup::pnlRightEnter);
}

// Null until BuildAccountControls has made the combo, so callers test the result or run only from
// handlers set there.
TDBLookupComboPlus* TfrmSetup::dbcboPlusACCT_NO() const {
  return accountCombo_ != nullptr ? accountCombo_->Combo() : nullptr;
}

// Lays the account combo over the selected cell. The category name is typed in the grid itself, so
// that column, like a closed table or no selected field, hides the combo.
void TfrmSetup::dbgrdGlCatColEnter(TComponent*) {
  TField* field = dbgrdGlCat->SelectedField();
  if (field == nullptr || !tblGlCat->Active() || SameText(field->FieldName(), "GLCAT")) {
    upHideAccountCombo();
    return;
  }
  // Accounts belong to a named category: an unnamed row is named first.
  if (Trim(tblGlCat->FieldByName("GLCAT")->AsString()).empty()) {
    dbgrdGlCat->SetSelectedIndex(0);
    return;
  }
  TGridLookupBinding binding;
  binding.DataSource = srcGlCat;
  binding.DataField = field->FieldName();
  binding.LookupSource = srcGLChart;
  binding.LookupIndex = "byACCT_NO";
  binding.LookupField = "ACCT_NO";
  binding.LookupDisplay = "ACCT_NO;ACCT_NAME";
  binding.DropDownRows = 6;
  binding.DropDownWidth = 300;
  // A number that is not in the chart is kept; only the wizard checks.
  binding.FreeText = true;
  accountCombo_->Bind(binding);
  TDBLookupComboPlus* combo = dbcboPlusACCT_NO();
  const TRect cell =
      dbgrdGlCat->upGetCellRect(dbgrdGlCat->SelectedIndex(), dbgrdGlCat->currentIndex().row() + 1);
  // The rectangle is relative to the grid but the combo stands on the page, so the grid's own
  // position is added.
  combo->SetBounds(cell.Left + dbgrdGlCat->Left(), cell.Top + dbgrdGlCat->Top(),
                   cell.Right - cell.Left, cell.Bottom - cell.Top);
  combo->Show();
  // Combo and grid share a parent; without this the grid could cover the combo.
  combo->Widget()->raise();
}

void TfrmSetup::upHideAccountCombo() {
  if (TDBLookupComboPlus* combo = dbcboPlusACCT_NO()) combo->Hide();
}

void TfrmSetup::dbgrdGlCatColExit(TComponent*) { upHideAccountCombo(); }

void TfrmSetup::pnlRightEnter(TComponent*) { upHideAccountCombo(); }

void TfrmSetup::dbgrdGlCatKeyPress(TComponent*, char& Key) {
  TDBLookupComboPlus* combo = dbcboPlusACCT_NO();
  TField* field = dbgrdGlCat->SelectedField();
  // Tab and an already swallowed key stay with the grid. The field must also be the one the combo
  // is bound to, or the typed character would change the account of another column.
  if (Key == '\t' || Key == 0 || combo == nullptr || !combo->Visible() || field == nullptr ||
      !SameText(field->FieldName(), combo->DataField())) {
    return;
  }
  // Typing over an account cell searches in the combo.
  combo->SetFocus();
  // The character travels as the event's text, with no key code. sendEvent delivers it before
  // returning, so the event may live on the stack.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(&Key, 1));
  QCoreApplication::sendEvent(combo->Widget(), &press);
  // Keeps the grid from handling the same character a second time.
  Key = 0;
}

void TfrmSetup::dbcboPlusACCT_NOEnter(TComponent*) {
  // Accounts added meanwhile show in the list.
  if (tblGLChart->Active()) tblGLChart->Refresh();
}

void TfrmSetup::dbcboPlusACCT_NOExit(TComponent*) { upHideAccountCombo(); }

void TfrmSetup::dbcboPlusACCT_NOKeyDown(TComponent*, Word& Key, TShiftState Shift) {
  // Only a plain Tab moves on through the grid; Shift+Tab and the other keys are left to the
  // combo.
  if (Key != VK_TAB || !Shift.Empty()) return;
  Key = 0;
  upNextGridColumn();
}

void TfrmSetup::upNextGridColumn() {
  // Leaving the combo writes its account into the category row.
  if (dbgrdGlCat->CanFocus()) dbgrdGlCat->SetFocus();
  const int columns = static_cast<int>(dbgrdGlCat->VisibleColumns().size());
  // Wraps within the same row: with six columns, index 5 leads back to 0, the category name.
  if (columns > 0) dbgrdGlCat->SetSelectedIndex((dbgrdGlCat->SelectedIndex() + 1) % columns);
}

// Finds the combo by the position of its key in AccountSettings; an unknown key gives null.
TDBLookupComboPlus* TfrmSetup::AccountCombo(std::string_view Key) const {
  const std::vector<TAccountSetting>& accounts = AccountSettings();
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].Key == Key) return AccountCombos[i];
  }
  return nullptr;
}

// An unknown key gives the same empty text as an empty combo, so the caller cannot tell the two
// apart.
std::string TfrmSetup::ufAccountValue(std::string_view Key) const {
  const std::vector<TAccountSetting>& accounts = AccountSettings();
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].Key != Key) continue;
    return Trim(AccountCombos[i]->Value());
  }
  return {};
}

// The qualified name is needed: without it the call would find this method itself, not the
// function of the same name.
bool TfrmSetup::ufJournalsEmpty() { return norvik::ufJournalsEmpty(*tblJourHd, *tblJourDt); }

// Fills the pages from the stored settings. Visibility is settled before upLayOutAccountGroups
// runs, since that method packs the rows by which combos are visible.
void TfrmSetup::upLoadAccounts() {
  const TProgramSettings& settings = ProgramSettings();
  const TAccountVisibility visibility =
      ufAccountVisibility(settings.gCountry, settings.gRetentionTaxMode);
  tsPaymentAdjust->SetTabVisible(visibility.PaymentAdjustTab);

  for (std::size_t i = 0; i < kAccountMemos.size(); ++i) {
    std::string text = Trim(ufGetRsc(*tblRsc, kAccountMemos[i], "RscMemo"));
    for (char& c : text) {
      // Each line break character becomes a blank, so the text wraps by the memo's width; a CR and
      // LF pair gives two blanks.
      if (c == '\r' || c == '\n') c = ' ';
    }
    AccountMemos[i]->SetCaption(text);
  }

  // Any stored value other than 1 counts as 0, Perpetual. The value is kept so that
  // upApplyInventoryMethod can tell whether the user changed it.
  loadedInventoryMethod_ = settings.gInventoryMethod == 1 ? 1 : 0;
  InventoryMethod->SetItemIndex(loadedInventoryMethod_);
  // The method can be changed only while the journals are empty.
  InventoryMethod->SetEnabled(ufJournalsEmpty());
  pnlPhysical->SetVisible(loadedInventoryMethod_ == 1);

  if (!tblGLChart->Active()) tblGLChart->Open();
  const std::vector<TAccountSetting>& accounts = AccountSettings();
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const std::string value = Trim(ufGetRsc(*tblRsc, accounts[i].Key, "RscData"));
    TDBLookupComboPlus* combo = AccountCombos[i];
    combo->SetValue(value);
    // A number missing from the chart still shows, so OK keeps it.
    if (combo->Value() != value) combo->SetText(value);
    upShowWithLabel(combo, ufAccountShown(accounts[i].Shown, visibility),
                    "lbl" + std::string(accounts[i].Key));
  }
  upLayOutAccountGroups();

  // Closed first, because the index and the cached updates are set up before the table opens. With
  // cached updates, changes made in the grid are held back until they are applied.
  tblGlCat->Close();
  tblGlCat->SetIndexName("byGLCAT");
  tblGlCat->SetCachedUpdates(true);
  tblGlCat->Open();
}

void TfrmSetup::upLayOutAccountGroups() {
  // Every group as high as its shown rows, stacked in its column, so all of
  // them fit the page.
  const std::vector<TAccountSetting>& accounts = AccountSettings();
  // All heights are worked out before any group is placed, because a group's top depends on the
  // height of the one above it.
  std::array<int, kAccountGroups.size()> heights{};
  for (std::size_t g = 0; g < kAccountGroups.size(); ++g) {
    int row = 0;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      // A hidden account does not advance the row, so the next shown one takes its place.
      if (accounts[i].Group != kAccountGroups[g] || !AccountCombos[i]->Visible()) continue;
      const int top = kGroupCaption + row * kGroupRowHeight;
      AccountCombos[i]->SetTop(top);
      if (auto* label = dynamic_cast<TControl*>(FindComponent("lbl" + std::string(accounts[i].Key)))) {
        label->SetTop(top + 3);
      }
      ++row;
    }
    // Three shown rows give 20 + 72 + 6 = 98; a group with none still keeps 26 for its caption
    // band.
    heights[g] = kGroupCaption + row * kGroupRowHeight + kGroupBottom;
  }
  const int top = kMemoHeight + 8;
  for (std::size_t g = 0; g < kAccountGroups.size(); ++g) {
    // With 98 for Sales, Equity starts at 52 + 98 + 4 = 154; a group at the top of its column
    // starts at 52.
    const int above = kGroupBelow[g] < 0 ? 0 : heights[static_cast<std::size_t>(kGroupBelow[g])] + kGroupGap;
    AccountGroups[g]->SetBounds(AccountGroups[g]->Left(), top + above, kGroupWidth, heights[g]);
  }
}

void TfrmSetup::upCollectAccountRows(std::vector<TSettingRow>& Rows) const {
  // The comparison is written as "1" for Physical and "0" for Perpetual, also when nothing is
  // selected. The accounts below are collected whether shown or not, so hidden ones keep their
  // values.
  Rows.push_back({"InventoryMethod", "RscData", std::to_string(InventoryMethod->ItemIndex() == 1)});
  for (const TAccountSetting& account : AccountSettings()) {
    Rows.push_back({std::string(account.Key), "RscData", ufAccountValue(account.Key)});
  }
}

void TfrmSetup::InventoryMethodClick(TComponent*) {
  // The chart follows at OK, inside its transaction, so Cancel leaves it alone.
  pnlPhysical->SetVisible(InventoryMethod->ItemIndex() == 1);
}

// Brings the chart in line with a changed method; an unchanged one leaves it untouched. Accounts
// used by a category, a journal line or another setting are gathered first, for
// upSetPhysicalAccounts to ask about.
void TfrmSetup::upApplyInventoryMethod(const std::vector<TSettingRow>& Rows) {
  const int method = InventoryMethod->ItemIndex() == 1 ? 1 : 0;
  if (method == loadedInventoryMethod_) return;
  std::set<std::string> inUse = ufAccountsInUse(*tblGlCat, *tblJourDt);
  // The physical method's own settings name these accounts only for that method.
  for (const TSettingRow& row : Rows) {
    // Takes only keys that begin with "Acct": AcctCOGS is looked at, InventoryMethod is not. Rows
    // holds the values about to be saved, so an account just chosen in the dialog counts as used.
    if (row.Key.rfind("Acct", 0) == 0 && !ufIsPhysicalAccountKey(row.Key)) inUse.insert(row.Value);
  }
  // Separate table objects, not tblGLChart: that one is filtered by acct_flag and feeds the
  // combos. They have no owner and end with this method.
  TCTable chart(nullptr);
  chart.SetDatabaseName(kCompanyDatabase);
  chart.SetTableName("GLCHART.DB");
  chart.SetIndexName("byACCT_NO");
  TCTable samples(nullptr);
  samples.SetDatabaseName(kCompanyDatabase);
  samples.SetTableName("GLCHARTS.DB");
  upSetPhysicalAccounts(chart, samples, *tblID, method == 1,
                        [&](std::string_view AcctNo) { return inUse.contains(std::string(AcctNo)); });
}

void TfrmSetup::btnNewClick(TComponent*) {
  // Append raises OnNewRecord, which fills the number and the accounts; the name is left to the
  // user, so the grid then goes to the first column.
  tblGlCat->Append();
  if (dbgrdGlCat->CanFocus()) dbgrdGlCat->SetFocus();
  dbgrdGlCat->SetSelectedIndex(0);
}

// Takes the next GLCAT_ID from the counter table. The accounts come from the combos as they stand,
// including choices not yet saved. Each key names both a setting and a field of GLCAT.DB, so the
// two names must stay equal.
void TfrmSetup::tblGlCatNewRecord(TDataSet* DataSet) {
  DataSet->FieldByName("GLCAT_ID")->SetAsString(ufGetNextNo(*tblID, "GLCAT_ID"));
  for (std::string_view key : kCategoryAccounts) {
    DataSet->FieldByName(key)->SetAsString(ufAccountValue(key));
  }
}

void TfrmSetup::btnDeleteClick(TComponent*) {
  if (!tblGlCat->Active() || tblGlCat->IsEmpty()) return;
  const std::string category = tblGlCat->FieldByName("GLCAT")->AsString();
  // Items name their category in GLCAT: such a category stays.
  if (!category.empty() && ufCategoryInUse(*tblInventory, category)) {
    ufInform(ufTranslateText("This Category already been used cannot delete!"));
    return;
  }
  if (!ufConfirm(ufTranslateText("Are you sure to Delete this Record ?"))) return;
  // The combo is hidden and the focus moved while the row still exists, since leaving the combo
  // writes its account; after the delete that would reach a different row.
  upHideAccountCombo();
  if (dbgrdGlCat->CanFocus()) dbgrdGlCat->SetFocus();
  tblGlCat->Delete();
}

}  // namespace norvik
