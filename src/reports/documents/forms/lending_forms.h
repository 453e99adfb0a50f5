#pragma once

// The lending and borrowing documents on the document anatomy:
//   TLendFormRpt            ("LendForm", code "L"): goods lent to a customer;
//   TReturnLendingFormRpt   ("ReturnLendingForm", code "X"): lent goods returned;
//   TBorrowFormRpt          ("BorrowForm", code "F"): goods borrowed from a vendor;
//   TReturnBorrowingFormRpt ("ReturnBorrowingForm", code "Y"): borrowed goods returned.
// They differ from the sales and purchase documents in one labelled line per
// party field, a tax the form computes from the subtotal, discount and rate
// (the header's own tax total is not read), the lines' currency beside the
// total when multiple currency is on, and a row of signature lines printed
// on the document's last page.

#include <string>
#include <vector>

#include "reports/documents/forms/document_form.h"

namespace norvik {

// A caption of the signature row and the rule after it.
struct TSignatureDef {
  std::string CaptionName;
  std::string Caption;
  std::string RuleName;
};

class TLendingDocumentRpt : public TDocumentFormRpt {
 public:
  TLendingDocumentRpt(TComponent* AOwner, TDocumentFormDef Def, std::vector<TSignatureDef> Signatures,
                      bool HalfPageRule);

  // The currency of the last line printed, when multiple currency is on.
  void qrpDBTxtCur_IDPrint(TComponent* Sender, std::string& Value);

  TQRLabel* SignatureCaption(std::size_t Index) const { return captions_.at(Index); }
  TQRShape* SignatureRule(std::size_t Index) const { return rules_.at(Index); }

 protected:
  // Five captions spread over the row, each followed by its rule.
  void upArrangeSignatureLines();
  // One caption at Left 435, its rule running to the row's end.
  void upArrangeOneSignatureLine();
  void upHideSignatureLines();
  void upShowSignatureLines();

  void upStartDocument() override;
  void upEndPage(bool LastPage) override;

 private:
  std::vector<TQRLabel*> captions_;
  std::vector<TQRShape*> rules_;
  bool halfPageRule_ = false;
  std::string curId_;
};

class TLendFormRpt : public TLendingDocumentRpt {
 public:
  explicit TLendFormRpt(TComponent* AOwner);
};

class TReturnLendingFormRpt : public TLendingDocumentRpt {
 public:
  explicit TReturnLendingFormRpt(TComponent* AOwner);
};

class TBorrowFormRpt : public TLendingDocumentRpt {
 public:
  explicit TBorrowFormRpt(TComponent* AOwner);
  void AdjustPosition();
};

class TReturnBorrowingFormRpt : public TLendingDocumentRpt {
 public:
  explicit TReturnBorrowingFormRpt(TComponent* AOwner);
  void AdjustPosition();

 protected:
  void upStartRun() override;
};

TDocumentFormDef ufLendFormDef();
TDocumentFormDef ufReturnLendingFormDef();
TDocumentFormDef ufBorrowFormDef();
TDocumentFormDef ufReturnBorrowingFormDef();

}  // namespace norvik
