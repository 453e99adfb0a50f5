#pragma once

// The main window's command tables: which form a command name opens (tested
// in order, the first matching row wins), the rights item of a form and of a
// toolbar button, the tables that tell whether a form has anything to view,
// and the toolbar's buttons. Free of Qt.

#include <string>
#include <string_view>
#include <vector>

namespace norvik {

enum class TNameTest { Contains, UpperContains, Equals };

// How the dispatcher shows the form of a row.
enum class TShowKind {
  Modeless,
  Modal,
  Entry,    // the form's registered entry runs (setup page, company, ending inventory)
  HiddenRun // created hidden, its entry runs, then it is closed and freed (year-end)
};

struct TDispatchRow {
  int Number;
  TNameTest Test;
  std::vector<const char*> Texts;  // any of them matches
  const char* FormClass;
  const char* FormName;
  TShowKind Show;
};

// The dispatch table in its order.
const std::vector<TDispatchRow>& DispatchTable();
// The first row whose test holds for the command name, or nullptr.
const TDispatchRow* ufDispatchRow(std::string_view DispatchName);

// The rights item of a form: "mnu" + the name without "frm", with the
// document forms' menu names ("frmSO" gives "mnuSOrder", "frmLend" "mnuBLR").
std::string ufFormRightsItem(std::string_view FormName);

// The rights item of the command that opens a form, for opens by form name:
// the menu item (or its entry directly below the menu bar) whose command
// opens the form; the forms other forms open take the right of the command
// they belong to (the opening balances that of the chart of accounts, the
// layout editor that of the form preferences, the chart-of-accounts wizard
// that of the setup). Any other form gets its form rights item, which no
// menu command grants: while passwords are required its opener must name
// the right.
std::string ufFormCommandRight(std::string_view FormName);

// The company table and filter whose emptiness means "nothing to view".
struct TViewTest {
  const char* FormName;
  const char* TableName;
  const char* Filter;  // empty: every row
};
// The test of a form (compared upper-cased), or nullptr for forms not checked.
const TViewTest* ufViewTest(std::string_view FormName);

// True for the document forms that save their changes before another form opens.
bool ufIsAutoSaveForm(std::string_view FormName);
// False for the forms that open without restoring the other child forms
// (setup, company, backup, receipts, access, repair).
bool ufRestoresChildForms(std::string_view FormName);
// The name upMarkFormButton looks for ("frmReceipts" is marked as "frmCash").
std::string ufMarkName(std::string_view FormName);

// The toolbar's created buttons in their order.
struct TToolButtonDef {
  std::string Name;
  std::string Caption;
};
const std::vector<TToolButtonDef>& ToolButtons();
// The comma lists the toolbar is built from.
extern const char* const kToolButtonNames;
extern const char* const kToolButtonCaptions;
// The menu item whose right a button needs: "mnu" + the name from its fourth
// character on; the check-manager buttons need "mnuCheckManagement", spbInvT
// "mnuInvTran".
std::string ufToolButtonRightsItem(std::string_view ButtonName);
// Characters 4 to 7 of a button's name ("Invo" of "spbInvoice").
std::string ufButtonStem(std::string_view ButtonName);

}  // namespace norvik
