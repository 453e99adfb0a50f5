#pragma once

// TDBAddress: a list box that shows the address lines of the current
// customer or vendor of a data set and, below them, a line with that
// party's current balance. A payment form holds the party's balance here
// while a payment is edited (upChangeBalance) and writes the change back
// into the party's CURR_BAL (upSaveBalance).

#include <string>

#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TDataSet;

enum TAddressTypes : std::uint8_t { atCust, atBill, atShip, atInvoice, atVend, atOther };

class TDBAddress : public TListBox {
  Q_OBJECT
 public:
  explicit TDBAddress(TComponent* AOwner);
  ~TDBAddress() override;

  // The data set of the current party (customer or vendor table).
  TDataSet* rDataset() const { return dataset_; }
  virtual void SetrDataset(TDataSet* Value);
  // Language of the lines; Japanese and Taiwanese read 2 address lines,
  // Vietnamese 3, every other language 4.
  TLanguages rLanguage() const { return language_; }
  void SetrLanguage(TLanguages Value);
  // Which address fields are shown; Invoice reads the Taiwanese pair.
  TAddressTypes rAddressType() const { return addressType_; }
  void SetrAddressType(TAddressTypes Value);
  bool rShowBalance() const { return showBalance_; }
  void SetrShowBalance(bool Value) { showBalance_ = Value; }
  int rNumLines() const { return numLines_; }
  void SetrNumLines(int Value) { numLines_ = Value; }

  // The balance held (read on refresh, moved by the payment forms).
  Currency Balance() const { return balance_; }
  // The box's height when it was built; the fitting keeps the lines within it.
  int MaxHeight() const { return maxHeight_; }
  // The smallest font size the fitting goes down to.
  static constexpr int kMinFontSize = 6;

  void upClear();
  // Reads the address lines and the balance from rDataset's current row.
  void upRefresh();
  // Lowers the held balance by Amount (a negative Amount raises it) and
  // rewrites the balance line.
  void upChangeBalance(Currency Amount);
  // Adds what the held balance moved since it was read to the party's
  // CURR_BAL as stored now (under the row's lock): another workstation's
  // change in between stays. Nothing is written when it did not move.
  void upSaveBalance();
  // Sizes the box to its lines, making the font smaller while they do not
  // fit within MaxHeight (not below kMinFontSize).
  void upFitHeight();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string BalanceLine() const;
  TDataSet* dataset_ = nullptr;
  TLanguages language_;
  TAddressTypes addressType_ = atBill;
  bool showBalance_ = true;
  int numLines_ = 4;
  Currency balance_ = 0;
  Currency readBalance_ = 0;
  int maxHeight_ = 97;
};

}  // namespace norvik
