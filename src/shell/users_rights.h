#pragma once

// The rules of the Access Control form: the rows of its work table Access.db
// (one per rights item), a user's rights shown in them and read back, and
// saving and deleting users of Users.db. Users are found by key or by
// walking the rows, never through a filter built from typed text.

#include <string>
#include <string_view>
#include <vector>

#include "common/rights.h"

namespace norvik {

class TMainMenu;
class TTesselTable;

// Empties Access.db under an exclusive open and opens it shared again; false
// (the table closed) when another workstation has it open.
bool ufEmptyAccessTable(TTesselTable& Access);

// Fills the open Access.db: for each visible top-level menu
// but the last (the Window menu), its visible direct items that are not
// separators (caption without "&"); then "Unit Cost" as UnitCost (the
// translated text) under "mnuOthers"; then each report category of the comma
// list ReportCategories under "mnuReportCategory". Every flag false.
void upFillAccessRows(TTesselTable& Access, TMainMenu& Menu, std::string_view UnitCost,
                      std::string_view ReportCategories);

// Ticks every row by the four lists, Delete implying Modify implying Add.
void upShowUserRights(TTesselTable& Access, const TUserRights& Rights);

// The four lists of the ticked rows in row order (implications applied);
// the access list ends with "mnuQuit" and, for the logged-in user, with
// "mnuAccessControl".
TUserRights ufRightsFromRows(TTesselTable& Access, bool LoggedInUser);

// The stored text of a list: items joined with ", "; empty for none.
std::string ufRightsText(const TStringList& List);

// What the form has for one user. UserId is empty for a new user.
struct TUserEntry {
  std::string UserId;
  std::string LoginName;
  std::string FullName;
  // Typed now; empty keeps a stored password. Wiped by ufSaveUser.
  std::string Password;
  std::string Confirm;
};

// Saves Entry and its rights into Users.db: a new user gets the next
// "USER_ID" of NorvikId.db; a typed password must equal its confirmation
// byte for byte and is stored, as typed, as a hash. Returns an
// empty text, or the message to show when nothing was written: a missing
// user name, password (a new user, or one without a stored password),
// confirmation or full name.
std::string ufSaveUser(TTesselTable& Users, TTesselTable& NorvikId, TUserEntry& Entry,
                       const TUserRights& Rights);

// Why UserId cannot be deleted ("Cannot delete this user." for the built-in
// manager, "Cannot delete current user." for the logged-in one); empty when
// it can.
std::string ufDeleteUserRefusal(std::string_view UserId);

// The user id of the row with LoginName (exact); empty when none.
std::string ufFindLoginName(TTesselTable& Users, std::string_view LoginName);

// Login names of every user but Except, in login-name order.
std::vector<std::string> ufOtherLoginNames(TTesselTable& Users, std::string_view Except);

}  // namespace norvik
