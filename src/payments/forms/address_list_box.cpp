/*
 * Fills a list box with the address lines of the dataset's current row plus a balance line, and
 * carries that balance between screen and table. A refresh reads the balance into two fields: the
 * held one, which later changes move, and the read one, which stays as the reference. Saving puts
 * the difference between the two onto the stored value and makes them equal again. A refresh
 * therefore has to come before the changes, and another one before the save drops them.
 */
#include "payments/forms/address_list_box.h"

#include <QFontMetrics>
#include <QListWidget>
#include <algorithm>

#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/exceptions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kNoDataset = "Dataset value is empty... Please assign table for it";
constexpr const char* kBalanceLabel = "Current balance is:";
constexpr int kUpdateAttempts = 10;

int LinesForLanguage(TLanguages Language) {
  if (Language == Japanese || Language == Taiwanese) return 2;
  if (Language == Vietnamese) return 3;
  return 4;
}

}  // namespace

TDBAddress::TDBAddress(TComponent* AOwner) : TListBox(AOwner), language_(ProgramSettings().gLanguage) {
  numLines_ = LinesForLanguage(language_);
  SetHeight(maxHeight_);
  TFont font = Font();
  font.Name = ufGetLanguageFont(language_);
  SetFont(font);
}

TDBAddress::~TDBAddress() = default;

void TDBAddress::SetrDataset(TDataSet* Value) {
  if (Value == dataset_) return;
  // The old dataset must stop reporting to this box before the pointer moves on. The new one is
  // then registered, so that Notification can forget it when it is destroyed.
  if (dataset_ != nullptr) dataset_->RemoveFreeNotification(this);
  dataset_ = Value;
  if (dataset_ != nullptr) dataset_->FreeNotification(this);
}

void TDBAddress::Notification(TComponent* AComponent, TOperation Operation) {
  TListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataset_) dataset_ = nullptr;
}

void TDBAddress::SetrLanguage(TLanguages Value) {
  // Setting the same language again keeps a line count given through SetrNumLines; a different
  // language overwrites it.
  if (Value == language_) return;
  language_ = Value;
  numLines_ = LinesForLanguage(Value);
  TFont font = Font();
  font.Name = ufGetLanguageFont(language_);
  SetFont(font);
}

void TDBAddress::SetrAddressType(TAddressTypes Value) {
  if (Value == addressType_) return;
  addressType_ = Value;
  if (Value == atInvoice) {
    // The invoice address is the Taiwanese pair of bill fields 3 and 4.
    language_ = Taiwanese;
    numLines_ = 2;
  }
}

void TDBAddress::upClear() { Clear(); }

std::string TDBAddress::BalanceLine() const {
  return ufTranslateText(kBalanceLabel) + " " + ufFormatAmount(balance_.ToDouble());
}

void TDBAddress::upRefresh() {
  if (dataset_ == nullptr) {
    ufInform(ufTranslateText(kNoDataset));
    return;
  }
  Clear();
  for (int n = 1; n <= numLines_; ++n) {
    std::string field;
    switch (addressType_) {
      case atShip: field = "Ship_Add" + std::to_string(n); break;
      // With two lines, n = 1 and n = 2 read Bill_Add3 and Bill_Add4.
      case atInvoice: field = "Bill_Add" + std::to_string(n + 2); break;
      case atVend: field = "Vend_Add" + std::to_string(n); break;
      default: field = "Bill_Add" + std::to_string(n); break;
    }
    // A field the table lacks counts as empty, and empty lines are left out, so the lines after
    // them move up.
    TField* f = dataset_->FindField(field);
    const std::string text = f != nullptr ? ufTrimStr(f->AsString()) : std::string();
    if (!text.empty()) Items().Add(text);
  }
  while (Items().Count() < 3) Items().Add("");
  TField* balance = dataset_->FindField("Curr_Bal");
  balance_ = balance != nullptr && !balance->IsNull() ? balance->AsCurrency() : Currency(0);
  readBalance_ = balance_;
  if (showBalance_) Items().Add(BalanceLine());
  upFitHeight();
}

void TDBAddress::upChangeBalance(Currency Amount) {
  balance_ -= Amount;
  const std::string label = ufTranslateText(kBalanceLabel);
  // The balance row is found by its translated label because its position varies with the number
  // of address lines.
  for (int i = 0; i < Items().Count(); ++i) {
    if (Items().Strings(i).find(label) != std::string::npos) {
      Items().Put(i, BalanceLine());
      break;
    }
  }
}

void TDBAddress::upSaveBalance() {
  if (dataset_ == nullptr) {
    ufInform(ufTranslateText(kNoDataset));
    return;
  }
  // Example: 500 read and 380 held give a change of -120. If the stored value is 650 by now, 530
  // is written, not 380.
  const Currency change = balance_ - readBalance_;
  if (change == Currency(0)) return;
  bool editing = false;
  for (int attempt = 0; attempt < kUpdateAttempts && !editing; ++attempt) {
    try {
      // What another workstation stored meanwhile is what the change goes
      // onto: the row is read again, then locked (Edit reads it once more).
      if (dataset_->State() != dsEdit) dataset_->Refresh();
      dataset_->Edit();
      editing = true;
    } catch (const std::exception&) {
    }
  }
  if (!editing) throw Exception(ufTranslateText("Record is locked by another user..."));
  TField* field = dataset_->FieldByName("Curr_Bal");
  const Currency stored = field->IsNull() ? Currency(0) : field->AsCurrency();
  field->SetAsCurrency(stored + change);
  dataset_->Post();
  balance_ = stored + change;
  // Both fields now hold the stored sum, so a second save finds no change and writes nothing.
  readBalance_ = balance_;
}

void TDBAddress::upFitHeight() {
  QWidget* widget = Widget();
  for (;;) {
    // Every row is as high as the font's text.
    const int itemHeight = QFontMetrics(widget->font()).height();
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      list->setUniformItemSizes(true);
      for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(1, itemHeight));
    }
    // Five rows of 20 pixels need 104, more than the 97 allowed, so the font loses a point and the
    // rows are measured again. At 18 pixels they need 94, and the box takes that height.
    const int needed = Items().Count() * itemHeight + 4;
    TFont font = Font();
    const int size = font.Size > 0 ? font.Size : widget->font().pointSize();
    if (needed > maxHeight_ && size > kMinFontSize) {
      font.Size = size - 1;
      SetFont(font);
      continue;
    }
    // Lines that do not fit even at the smallest size scroll within the room.
    SetHeight(std::min(needed, maxHeight_));
    return;
  }
}

}  // namespace norvik
