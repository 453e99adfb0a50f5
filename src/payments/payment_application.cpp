/*
 * Spreads the amount of one payment over a party's open documents and keeps the paid, applied and
 * discount totals in step with the rows. Ticks, typed amounts and the automatic walk all change a
 * row's applied amount through SetRowApplied or with the same difference arithmetic, so the totals
 * are never summed again from the rows. Typed amounts are checked before anything is changed,
 * while the automatic ways limit the amount themselves. The last touched id and row tell the
 * automatic walk how far it has to go. The free functions at the end carry the totals into the
 * header and check amounts typed there.
 */
#include "payments/payment_application.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "platform/core/code_page.h"

namespace norvik {

namespace {

constexpr const char* kPositiveText = "It must be positive number.";
constexpr const char* kNegativeText = "It must be negative number.";
constexpr const char* kBalanceText = "It must be less than or equal to Balance Amount";
// Starts with a blank because Refuse appends it straight to kBalanceText, which has no full stop
// of its own.
constexpr const char* kMinusDiscountText = " minus Discount Amount.";
constexpr const char* kMinusAppliedText = " minus Applied Amount.";
constexpr const char* kDiscountErrorTitle = "Discount amount error...";

}  // namespace

// Each case sets just what differs from the defaults in TApplicationPolicy, so a changed default
// reaches every variant that doesn't override it.
TApplicationPolicy ufApplicationPolicy(TPaymentVariant Variant) {
  TApplicationPolicy p;
  p.Variant = Variant;
  switch (Variant) {
    case TPaymentVariant::Receipt:
      p.RightsName = "mnuCash";
      break;
    case TPaymentVariant::ArBatch:
      p.RightsName = "mnuBatch";
      break;
    case TPaymentVariant::CreditApplication:
      p.RightsName = "mnuCredit";
      break;
    case TPaymentVariant::VendorPayment:
      p.Separator = "  ";
      p.OverPaidText = "It must be less than or equal to Paid Amount.";
      p.RightsName = "mnuApApply";
      break;
    case TPaymentVariant::PayableSelection:
      p.AppliedErrorTitle = "Paid amount error...";
      p.OverPaidText = "It must be less than or equal to Total Paid Amount.";
      p.SignedDocuments = false;
      p.WalkWholeList = true;
      // This only permits the following mode. PaidFollowsApplied stays false until
      // SetPaidFollowsApplied(true) is called as well.
      p.PaidFollowsAppliedWhenZero = true;
      p.RightsName = "mnuPayable";
      break;
    case TPaymentVariant::DebitApplication:
      p.OverPaidText = "It must be less than or equal to Paid Amount.";
      p.SignedDocuments = false;
      p.WalkWholeList = true;
      p.RightsName = "mnuDebit";
      break;
  }
  return p;
}

TPaymentApplication::TPaymentApplication(TApplicationPolicy Policy) : policy_(Policy) {}

std::string TPaymentApplication::T(const std::string& English) const {
  return translate_ ? translate_(English) : English;
}

// Title, Detail and Tail are translated one by one, so each needs its own entry in the
// translation. An empty Tail is not sent to the translator, and none of the three may be null.
TApplyResult TPaymentApplication::Refuse(const char* Title, const char* Detail, const char* Tail) const {
  std::string detail = T(Detail);
  if (*Tail) detail += T(Tail);
  return {false, T(Title) + policy_.Separator + detail};
}

// Replaces the totals. From here on the applied and discount totals move only by differences, so
// the values given must already include what the rows hold.
void TPaymentApplication::SetTotals(Currency Paid, Currency Applied, Currency Adj) {
  paidTotal_ = Paid;
  appliedTotal_ = Applied;
  adjTotal_ = Adj;
}

// Makes no check against the applied total. A paid amount below it gives a negative Remaining,
// which upApplyToDocument handles by shrinking applications.
void TPaymentApplication::SetPaidTotal(Currency Paid) { paidTotal_ = Paid; }

// Ids are compared as text, so their order is that of the characters. The row is kept counting
// from 1, which leaves 0 to mean that no row was touched.
void TPaymentApplication::Touch(std::size_t Row) {
  if (rows_[Row].Id > lastTouchedId_) lastTouchedId_ = rows_[Row].Id;
  lastTouchedRow_ = std::max(lastTouchedRow_, static_cast<int>(Row) + 1);
}

void TPaymentApplication::ResetTouched() {
  lastTouchedId_.clear();
  lastTouchedRow_ = 0;
}

// Moves the total by the difference before the old amount is overwritten: going from 30 to 50 adds
// 20.
void TPaymentApplication::SetRowApplied(TApplyRow& Row, Currency Amount) {
  appliedTotal_ += Amount - Row.Applied;
  Row.Applied = Amount;
  if (PaidFollowsApplied()) paidTotal_ = appliedTotal_;
}

void TPaymentApplication::upSetCredTag(std::size_t Row) {
  TApplyRow& r = rows_[Row];
  r.PaidInFull = r.BalanceBefore - r.Discount - r.Applied == Currency(0);
}

// Example with 20 remaining: a document with 80 open and 30 applied first gives back its 30,
// making 50, then takes 50 and leaves 0. With 10 remaining, a memo with -40 open takes -40 and
// leaves 50 for the documents after it.
void TPaymentApplication::upApplyToDocument(std::size_t Row, Currency& Remaining, bool Apply) {
  TApplyRow& r = rows_[Row];
  Currency amount = 0;
  if (Apply) {
    const Currency open = r.BalanceBefore - r.Discount;
    // Following the applied total, the paid amount grows by what the
    // document needs; otherwise its old application is given back first.
    if (PaidFollowsApplied()) {
      Remaining = open;
    } else {
      Remaining += r.Applied;
    }
    // A negative Remaining gives 0 to a document with a positive due, never a negative
    // application.
    amount = open <= Remaining ? open : (Remaining >= Currency(0) ? Remaining : Currency(0));
  }
  // Must come before SetRowApplied, after which the old and new amounts are equal and the change
  // can't be seen.
  if (amount != r.Applied) Touch(Row);
  SetRowApplied(r, amount);
  Remaining -= amount;
  upSetCredTag(Row);
}

TApplyResult TPaymentApplication::upAutoApply(bool On) {
  if (policy_.WalkWholeList) {
    Currency available = Remaining();
    if (On && available == Currency(0) && policy_.Variant == TPaymentVariant::PayableSelection) {
      return {false, T("No paid amount remains for applying...")};
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) upApplyToDocument(i, available, On);
    modified_ = true;
    return {};
  }
  // Example: 40 is applied to the third document, the last one touched, and the paid amount drops
  // to 30. Remaining is -10, so the first two documents get 0. The third gives back its 40, making
  // 30, and takes 30. Stopping at the first document would have left 40 applied against 30 paid.
  Currency remaining = Remaining();
  std::string lastId;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    TApplyRow& r = rows_[i];
    lastTouchedRow_ = std::max(lastTouchedRow_, static_cast<int>(i) + 1);
    if (r.Id > lastId) lastId = r.Id;
    if (On) {
      upApplyToDocument(i, remaining, true);
      // Where the money ran out, the walk still goes on to the last document
      // touched before, so that later applications shrink to what is left.
      if (remaining <= Currency(0) && lastId >= lastTouchedId_) break;
    } else {
      // The paid total needs no update here, since the one policy that lets it follow the applied
      // total walks the whole list and returned above.
      appliedTotal_ -= r.Applied;
      r.Applied = 0;
      upSetCredTag(i);
      if (lastId >= lastTouchedId_) break;
    }
  }
  if (lastId > lastTouchedId_) lastTouchedId_ = lastId;
  modified_ = true;
  return {};
}

void TPaymentApplication::TagChange(std::size_t Row, bool Checked) {
  Currency remaining = Remaining();
  upApplyToDocument(Row, remaining, Checked);
  Touch(Row);
  modified_ = true;
}

TApplyResult TPaymentApplication::CheckApplied(const TApplyRow& Row, Currency New) const {
  // The total as it would be with New in place of the row's old amount: 90 applied in all, with
  // this row going from 30 to 45, gives 105, which is refused when 100 was paid.
  const Currency total = appliedTotal_ - Row.Applied + New;
  const Currency open = Row.BalanceBefore - Row.Discount;
  const char* title = policy_.AppliedErrorTitle;
  if (!policy_.SignedDocuments || Row.BalanceBefore >= Currency(0)) {
    if (New < Currency(0)) return Refuse(title, kPositiveText);
    if (paidTotal_ < total) return Refuse(title, policy_.OverPaidText);
    if (New > open) return Refuse(title, kBalanceText, kMinusDiscountText);
  } else {
    if (New > Currency(0)) return Refuse(title, kNegativeText);
    // Needed for negative documents too: changing a memo from -45 to -10 raises the applied total
    // by 35.
    if (paidTotal_ < total) return Refuse(title, policy_.OverPaidText);
    if (Abs(New) > Abs(open)) return Refuse(title, kBalanceText, kMinusDiscountText);
  }
  return {};
}

// The discount may take only what the application leaves open: a balance of 100 with 80 applied
// allows up to 20. The paid total plays no part, as a discount uses no received money.
TApplyResult TPaymentApplication::CheckDiscount(const TApplyRow& Row, Currency New) const {
  const Currency limit = Row.BalanceBefore - Row.Applied;
  if (!policy_.SignedDocuments || Row.BalanceBefore >= Currency(0)) {
    if (New < Currency(0)) return Refuse(kDiscountErrorTitle, kPositiveText);
    if (New > limit) return Refuse(kDiscountErrorTitle, kBalanceText, kMinusAppliedText);
  } else {
    if (New > Currency(0)) return Refuse(kDiscountErrorTitle, kNegativeText);
    if (Abs(New) > Abs(limit)) return Refuse(kDiscountErrorTitle, kBalanceText, kMinusAppliedText);
  }
  return {};
}

TApplyResult TPaymentApplication::SetApplied(std::size_t Row, Currency New) {
  TApplyRow& r = rows_[Row];
  if (New != r.Applied) {
    // Following the applied total, no rule limits a typed amount.
    if (!PaidFollowsApplied()) {
      // A TApplyResult is true when accepted, so !refused is the case of a refusal. It returns
      // before any row or total has changed.
      if (TApplyResult refused = CheckApplied(r, New); !refused) return refused;
    }
    modified_ = true;
    Touch(Row);
    SetRowApplied(r, New);
  }
  upSetCredTag(Row);
  return {};
}

TApplyResult TPaymentApplication::SetDiscount(std::size_t Row, Currency New) {
  TApplyRow& r = rows_[Row];
  if (New != r.Discount) {
    if (TApplyResult refused = CheckDiscount(r, New); !refused) return refused;
    modified_ = true;
    Touch(Row);
    // A discount going from 5 to 8 adds 3 to the discount total and takes 3 off the party's
    // balance.
    adjTotal_ += New - r.Discount;
    partyBalanceChange_ -= New - r.Discount;
    r.Discount = New;
  }
  upSetCredTag(Row);
  return {};
}

void TPaymentApplication::upClearCurrentApply(std::size_t Row) {
  TApplyRow& r = rows_[Row];
  appliedTotal_ -= r.Applied;
  adjTotal_ -= r.Discount;
  partyBalanceChange_ += r.Discount;
  if (PaidFollowsApplied()) paidTotal_ = appliedTotal_;
  r.Applied = 0;
  r.Discount = 0;
  // The line link stays: the save deletes the line of a document left
  // without an application.
  r.PaidInFull = false;
  modified_ = true;
  Touch(Row);
}

std::string ufGetPaidType(const TDocRow& Header, bool DerivedPaidType,
                          const std::function<std::string(const std::string&)>& Translate) {
  if (!DerivedPaidType) return Header.Text("PAID_TYPE");
  const bool check = Header.Money("CHECK_AMT") != Currency(0);
  const bool cash = Header.Money("CASH_AMT") != Currency(0);
  // Equal flags mean that both amounts are non-zero or both are 0, and neither case has a single
  // pay type.
  if (check == cash) return {};
  const std::string english = check ? "Check" : "Cash";
  return Translate ? Translate(english) : english;
}

void upUpdateHeaderTotals(const TPaymentApplication& Application, TDocRow& Header, bool DerivedPaidType,
                          const std::function<std::string(const std::string&)>& Translate) {
  const Currency paid = Application.PaidTotal();
  Header.Set("PAID_AMT", paid);
  // Must be set before PAID_TYPE, because ufGetPaidType reads CASH_AMT back from the header. With
  // 100 paid, 60 of it by check, cash becomes 40 and a derived pay type is empty.
  Header.Set("CASH_AMT", paid - Header.Money("CHECK_AMT"));
  Header.Set("PAID_TYPE", ufGetPaidType(Header, DerivedPaidType, Translate));
  Header.Set("ADJ_AMT", Application.AdjTotal());
  Header.Set("APPLIED", Application.AppliedTotal());
  Header.Set("OLD_APPL", Application.AppliedTotal());
  Header.Set("BALANCE", paid - Application.AppliedTotal());
}

// Looks at the balance before the payment, so amounts applied now don't change the answer. A
// balance of 0 counts for neither kind.
bool ufCheckInvoice(const std::vector<TApplyRow>& Rows, std::string_view Kind, std::string* DeveloperMessage) {
  const std::string kind = UpperCaseText(Kind);
  if (kind != "POSITIVE" && kind != "NEGATIVE") {
    if (DeveloperMessage && !Rows.empty()) *DeveloperMessage = "For Developer only, ufCheckInvoice Parameter error!";
    return false;
  }
  const bool positive = kind == "POSITIVE";
  return std::any_of(Rows.begin(), Rows.end(), [&](const TApplyRow& r) {
    return positive ? r.BalanceBefore > Currency(0) : r.BalanceBefore < Currency(0);
  });
}


Currency ufTypedAmount(std::string_view Text) {
  return Currency::FromDouble(ufStrToFloat(ufTrimStr(std::string(Text))));
}

// New and PaidTotal differ when only the cash part is typed: 30 cash beside a check of 60 makes
// 90, refused when 95 is applied. Equal totals pass.
TApplyResult ufPaidAmountAccepted(const char* Title, Currency New, Currency PaidTotal, Currency AppliedTotal,
                                  const std::function<std::string(const std::string&)>& Translate) {
  auto t = [&](const std::string& English) { return Translate ? Translate(English) : English; };
  if (New < Currency(0)) return {false, t(Title) + "  " + t(kPositiveText)};
  if (PaidTotal < AppliedTotal) {
    return {false, t(Title) + "  " + t("It must be bigger than or equal to current Applied Amount.")};
  }
  return {};
}

TApplyResult ufCheckTotalAccepted(Currency CheckTotal, Currency PaidTotal, Currency AppliedTotal,
                                  const std::function<std::string(const std::string&)>& Translate) {
  auto t = [&](const std::string& English) { return Translate ? Translate(English) : English; };
  if (CheckTotal < Currency(0)) return {false, t("Check amount error...") + "  " + t(kPositiveText)};
  if (PaidTotal < AppliedTotal) {
    return {false, t("Total check details amount is less than the") + t(" current Applied amount.") + "  " +
                       t("Please re-enter check details.") + "  "};
  }
  return {};
}

}  // namespace norvik
