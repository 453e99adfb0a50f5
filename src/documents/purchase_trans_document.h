#pragma once

// A purchase document of one kind as the document form sees it: the
// purchase store keeps and writes it, the purchase line entry fills its
// lines, and the kind's stored documents are browsed in number order.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/line_source.h"
#include "documents/purchase_line_entry.h"
#include "documents/purchase_store.h"
#include "documents/trans_document.h"

namespace norvik {

class TPurchaseTransDocument : public TTransDocument {
 public:
  TPurchaseTransDocument(TPurchaseKind Kind, TDocumentStoreEnv Env = {});
  ~TPurchaseTransDocument() override;

  std::string FormName() const override;
  std::string Caption() const override;
  std::string NameField() const override { return "VEND_NAME"; }
  std::string NumberField() const override;
  std::string DateField() const override;

  std::string HeaderText(std::string_view Field) const override;
  std::string SetHeaderText(std::string_view Field, const std::string& Text) override;
  std::vector<std::string> PartyNames() override;

  std::size_t LineCount() const override { return doc_.Lines.size(); }
  std::string LineText(std::size_t Line, std::string_view Field) const override;
  TLineEditResult SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) override;
  void ApplyEnteredCost(std::size_t, double) override {}
  bool LineWithoutWarehouse() const override;
  void SetTaxableItems(std::vector<std::string> Types) override { taxableItems_ = std::move(Types); }
  void DeleteLine(std::size_t Line) override;
  std::vector<std::pair<std::string, double>> OnHand(std::size_t Line) override;
  std::vector<std::vector<std::string>> GridListRows(const TGridLookup& Lookup) override;
  bool RetentionTax() const override { return false; }

  bool IsNew() const override { return doc_.IsNew; }
  bool ReadOnly() const override;
  std::string New() override;
  std::string Save() override;
  std::string Cancel() override;
  std::string Delete() override;
  bool Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) override;
  bool LocateNumber(const std::string& Number) override;
  bool HasDocuments() override;
  std::string Key() const override { return doc_.Key(); }

  // Replaces the lines of a new receiving by the open lines of the chosen
  // orders (Borrowing: borrowings); the note names them. Returns the failure.
  std::string ImportOrders(const std::vector<std::string>& OrderKeys, bool Borrowing);

  TPurchaseDocument& Document() { return doc_; }
  TPurchaseStore& Store() { return store_; }
  TPurchaseLineEntry& LineEntry() { return entry_; }
  // Rows written in the save's transaction (the payments).
  void SetSaveWriter(TPurchaseSaveWriter Writer) { writer_ = std::move(Writer); }

 private:
  std::string T(const std::string& English) const;
  void RememberSaved();
  std::vector<std::pair<std::string, std::string>> StoredKeys();
  TPurchaseKind kind_;
  TDocumentStoreEnv env_;
  TPurchaseStore store_;
  TTableLineSource source_;
  TPurchaseLineEntry entry_;
  TPurchaseDocument doc_;
  TPurchaseSaveWriter writer_;
  std::vector<std::string> taxableItems_;
  // The quantities of the lines as stored, by line key: already on hand.
  std::map<std::string, double> savedQty_;
};

}  // namespace norvik
