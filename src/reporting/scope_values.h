#pragma once

// What the scope dialogs and the selection form write into a criterion row,
// apart from any control: the defaults a row takes when the selection form
// opens, the value that "All" stands for, the generic dialog's value,
// description and comparison code, the single-value dialog's check, and the
// date check of the date dialog. Words are translated through the function
// the caller passes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/locale.h"
#include "platform/core/date_time.h"

namespace norvik {

using TTranslateText = std::function<std::string(std::string_view)>;

// ---- Defaults -----------------------------------------------------------------------------

// The values a criterion row takes by its kind (RscFieldType, any case);
// RscFieldDesBak takes FieldDes.
struct TCriterionValues {
  bool Range = true;        // RscRange, the "All" box
  std::string ParaMemo;     // RscParaMemo
  std::string FieldDes;     // RscFieldDes
  std::optional<std::string> Operator;  // RscOperator, written only when set
};
TCriterionValues ufCriterionDefault(std::string_view FieldType, std::string_view FieldDesName, TDateTime Today,
                                    TDateFormat DateFormat, const TTranslateText& Translate);

// The value a parameter row holds once "All" is ticked: "99" for LEVEL, "Y"
// for BALANCE and CURRENCY, "12" for MONTH, "0" for DEPT; other kinds keep
// their value (nullopt).
std::optional<std::string> ufAllValue(std::string_view FieldType);

// ---- Generic dialog -------------------------------------------------------------------------

// The operators by the number the dialog keeps its choice under.
enum TScopeOperator : int {
  soGreater = 1,
  soLesser = 2,
  soBetween = 3,
  soNotBetween = 4,
  soFollowing = 5,
  soNotFollowing = 6,
  soEqual = 7,
};
// ">", "<", "<>", "><", "[]", "][", "="; empty for another number.
std::string_view ufOperatorCode(int Operator);

// The type check of the generic dialog: INTEGER must convert to an integer
// ("Input has to be integer!"), FLOAT to a number ("Input has to be a Real
// Number"), STRING always passes, any other kind always fails without a
// message. Message gets the text to show when there is one.
bool ufScopeTypeCheck(std::string_view Text, std::string_view Kind, std::string& Message);

struct TGenericEntry {
  int Operator = soFollowing;
  std::string Kind;         // upper-cased RscFieldType
  std::string First;        // the operator's (first) edit
  std::string Second;       // the second edit of the two range operators
  std::string Caption;      // the operator button's caption as shown
  std::string AndCaption;   // the caption "and" as shown
};
// What OK writes: value, description and code, all empty when the entry is
// refused (Message then holds the text to show). A STRING value is quoted,
// a quote inside doubled. The trimmed edits are handed back for the dialog
// to show.
struct TGenericResult {
  std::string Value;
  std::string Description;
  std::string Code;
  std::string Message;
  std::optional<std::string> ShownFirst;
  std::optional<std::string> ShownSecond;
  bool Refused() const { return Code.empty(); }
};
TGenericResult ufGenericCriterion(const TGenericEntry& Entry);

// ---- Single-value dialog ---------------------------------------------------------------------

enum class TSingleValueAction { Write, StayOpen, CloseWithoutWriting };
struct TSingleValueResult {
  TSingleValueAction Action = TSingleValueAction::CloseWithoutWriting;
  std::string Value;
  std::string Description;
  std::string Message;  // the error box's text, when one shows
};
// The OK of the single-value dialog for the kind (upper-cased), the typed
// text and the caller's label. A report caller accepts any text for BOX12.
TSingleValueResult ufSingleValue(std::string_view Kind, std::string_view Text, std::string_view Label,
                                 bool ReportCaller, const TTranslateText& Translate);

// ---- Date dialog ------------------------------------------------------------------------------

// Splits a typed date by the order and separator of the date format; true
// with Text rewritten as month/day/year when every part is a number and the
// day exists, false otherwise (the caller shows "Invalid date input!").
bool ufCheckDateText(std::string& Text, TDateFormat DateFormat);

}  // namespace norvik
