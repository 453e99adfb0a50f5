/*
 * Formats and parses amounts, picks the customer checks a vendor payment may pass on, and marks
 * those checks taken or released when a payment is saved. The functions work on rows or an open
 * table handed to them and share no state. The lookup filters rows it is given, so
 * upMoveTransferCheck tests POST_FLAG again on the table itself before taking a check, and refuses
 * by raising EStoreRefusal. Message texts pass through an optional translator.
 */
#include "payments/vendor_payment.h"

#include <cctype>
#include <cstdio>

#include "common/counters.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// Without a translator the English text is used as it is; calling an empty std::function would
// throw.
std::string Same(const std::function<std::string(const std::string&)>& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

}  // namespace

std::string ufMoneyText(Currency Value) {
  // Whole cents rounded half away from zero, as "%10.2f" writes them.
  const std::int64_t units = Value.Raw();
  const std::int64_t magnitude = units < 0 ? -units : units;
  // Raw units are ten-thousandths, so adding 50 rounds to the cent: 12.345 is 123450, gives 1235
  // cents and shows as 12.35. Working on the magnitude makes -12.345 round to -12.35.
  const std::int64_t cents = (magnitude + 50) / 100;
  char text[40];
  // The sign depends on the rounded cents, so -0.004 shows as 0.00 without a minus.
  std::snprintf(text, sizeof text, "%s%lld.%02lld", units < 0 && cents != 0 ? "-" : "",
                static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
  return std::string(text) + "  ";
}

Currency ufTextToNumber(std::string_view Text, std::string* Message) {
  const std::string text = ufTrimStr(std::string(Text));
  if (Message) Message->clear();
  if (text.empty()) return 0;
  std::int64_t whole = 0, fraction = 0;
  int fractionDigits = 0;
  bool point = false, digits = false;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') ++i;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c)) && whole < 100000000000000LL) {
      digits = true;
      if (point) {
        // Digits after the fourth decimal are read but dropped, not rounded: 1.23456 becomes
        // 1.2345.
        if (fractionDigits < 4) {
          fraction = fraction * 10 + (c - '0');
          ++fractionDigits;
        }
      } else {
        whole = whole * 10 + (c - '0');
      }
      continue;
    }
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    break;
  }
  // Anything left unread fails the whole text, so 1,234 gives 0 and names the comma. A text
  // without digits, such as a lone minus, was read to its end and names its last character.
  if (i < text.size() || !digits) {
    const char failed = i < text.size() ? text[i] : text.back();
    if (Message) *Message = std::string("For Developer only, Error at: ") + failed + " / " + text;
    return 0;
  }
  // Pads the fraction to four places: for 12.5 the 5 becomes 5000, and 12 * 10000 + 5000 gives raw
  // 125000.
  while (fractionDigits < 4) {
    fraction *= 10;
    ++fractionDigits;
  }
  const std::int64_t raw = whole * 10000 + fraction;
  return Currency::FromRaw(negative ? -raw : raw);
}

std::vector<TDocRow> ufFilterTransferChecks(const std::vector<TDocRow>& CustomerChecks, const std::string& BatId,
                                            bool NewPayment, const std::string& VendId,
                                            const std::string& HeaderBatId, const std::string& Transfer) {
  std::vector<TDocRow> offered;
  const std::string wanted = ufTrimStr(BatId.empty() && !NewPayment ? HeaderBatId : BatId);
  for (const TDocRow& check : CustomerChecks) {
    bool take;
    if (!BatId.empty() || !NewPayment) {
      // A saved payment without a BAT_ID is offered nothing; without the empty test it would match
      // rows whose own BAT_ID is blank.
      take = !wanted.empty() && ufTrimStr(check.Text("BAT_ID")) == wanted;
    } else {
      take = ufTrimStr(check.Text("STATUS")) == ufTrimStr(Transfer) &&
             ufTrimStr(check.Text("VEND_ID")) == ufTrimStr(VendId) &&
             ufTrimStr(check.Text("POST_FLAG")) != kTransferTaken;
    }
    if (take) offered.push_back(check);
  }
  return offered;
}

TApplyResult ufTransferCheckAccepted(Currency Amount, Currency PaidTotal, Currency AppliedTotal,
                                     const std::function<std::string(const std::string&)>& Translate) {
  const std::string title = Same(Translate, "Check amount error...") + "  ";
  if (Amount < Currency(0)) return {false, title + Same(Translate, "It must be positive number.")};
  // Equal totals pass: with 100 applied, a paid total of 100 is accepted and 99.99 is refused.
  if (PaidTotal < AppliedTotal) {
    return {false, title + Same(Translate, "It must be bigger than or equal to current Applied Amount.")};
  }
  return {};
}

bool ufVendorCheckStatusMoved(const std::vector<TDocRow>& Checks, const std::string& Issued) {
  return ufCheckStatusMoved(Checks, Issued);
}

void upSetReconciliationFlag(TDocRow& Header, const std::vector<TDocRow>& Banks) {
  const std::string bankNo = ufTrimStr(Header.Text("BANK_NO"));
  // When the bank number or account is blank, or no bank row matches, FLAG keeps the value it had.
  if (bankNo.empty() || ufTrimStr(Header.Text("ACCT_NO")).empty()) return;
  for (const TDocRow& bank : Banks) {
    if (ufTrimStr(bank.Text("BANK_NO")) == bankNo) {
      Header.Set("FLAG", "F");
      return;
    }
  }
}

void upMoveTransferCheck(TCTable& CustomerChecks, const std::string& OldBatId, const std::string& NewBatId,
                         const std::function<void()>& BeforeWrite,
                         const std::function<std::string(const std::string&)>& Translate) {
  const std::string before = ufTrimStr(OldBatId), now = ufTrimStr(NewBatId);
  if (before == now) return;
  // FindKey searches the current index, so the primary one is selected first.
  CustomerChecks.SetIndexName("");
  auto flag = [&](const char* Flag) {
    CustomerChecks.Edit();
    CustomerChecks.FieldByName("POST_FLAG")->SetAsString(Flag);
    if (BeforeWrite) BeforeWrite();
    CustomerChecks.Post();
  };
  // An old check that no longer exists is skipped, while a missing new one refuses the save. The
  // release is already posted when a refusal below is raised, so the caller's transaction must
  // roll it back.
  if (!before.empty() && CustomerChecks.FindKey({Variant(before)})) flag(kTransferReleased);
  if (now.empty()) return;
  if (!CustomerChecks.FindKey({Variant(now)})) {
    throw EStoreRefusal({TStoreRefusal::NotFound, Same(Translate, "Record was deleted by another user.")});
  }
  if (ufTrimStr(CustomerChecks.FieldByName("POST_FLAG")->AsString()) == kTransferTaken) {
    throw EStoreRefusal({TStoreRefusal::Changed,
                         Same(Translate, "This transfer check was used by another payment.") + "\r" +
                             Same(Translate, "Nothing was saved. Please open the payment again.")});
  }
  flag(kTransferTaken);
}

// A blank key counts as success and leaves the counter alone. Otherwise the store's tables are
// closed first, and the counter table is closed again after the number is handed back.
TStoreResult TVendorPaymentStore::ReleaseVoucherNo(const std::string& Key) {
  if (ufTrimStr(Key).empty()) return {};
  return Guarded([&] {
    CloseAll();
    ufSalvageLastNo("Set", Table("ID.DB", true), "APPHD_ID", Key);
    Table("ID.DB", true).Close();
    return TStoreResult{};
  });
}

}  // namespace norvik
