/*
 * Joins the store, the line pricing and the table lookups around a single in-memory document, so
 * that a form can work through TTransDocument without knowing the sales kind. The kind is fixed at
 * construction and decides field names, rights and tables. A caller starts with New, Move or
 * LocateNumber, edits by field name, and ends with Save, Cancel or Delete.
 */
#pragma once

// A sales document of one kind as the document form sees it: the sales
// store keeps and writes it, the line entry prices its lines, and the kind's
// stored documents are browsed in number order.

#include <memory>
#include <string>
#include <vector>

#include "documents/line_entry.h"
#include "documents/line_source.h"
#include "documents/sales_store.h"
#include "documents/trans_document.h"

namespace norvik {

class TSalesTransDocument : public TTransDocument {
 public:
  TSalesTransDocument(TSalesKind Kind, TSalesStoreEnv Env = {});
  ~TSalesTransDocument() override;

  std::string FormName() const override;
  std::string Caption() const override;
  std::string NameField() const override { return "CUST_NAME"; }
  std::string NumberField() const override;
  std::string DateField() const override;

  std::string HeaderText(std::string_view Field) const override;
  std::string SetHeaderText(std::string_view Field, const std::string& Text) override;
  std::vector<std::string> PartyNames() override;

  // Counts real lines only. Passing this number to SetLineText as the index is how a line is
  // added.
  std::size_t LineCount() const override { return doc_.Lines.size(); }
  std::string LineText(std::size_t Line, std::string_view Field) const override;
  TLineEditResult SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) override;
  void ApplyEnteredCost(std::size_t Line, double Cost) override;
  bool LineWithoutWarehouse() const override;
  // The list is used when a part of type T is entered, to attach it to a taxable line, so it has
  // to be set before such a part is typed.
  void SetTaxableItems(std::vector<std::string> Types) override { taxableItems_ = std::move(Types); }
  void DeleteLine(std::size_t Line) override;
  std::vector<std::pair<std::string, double>> OnHand(std::size_t Line) override;
  std::vector<std::vector<std::string>> GridListRows(const TGridLookup& Lookup) override;
  bool RetentionTax() const override;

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

  // Gives direct access: changes made through it skip the read-only check and the recalculation
  // that SetHeaderText and SetLineText do.
  TSalesDocument& Document() { return doc_; }
  TSalesLineEntry& LineEntry() { return entry_; }
  TTableLineSource& Source() { return source_; }

 private:
  std::string T(const std::string& English) const;
  // The kind's stored documents: (number, key) in number order.
  std::vector<std::pair<std::string, std::string>> StoredKeys();
  TSalesKind kind_;
  // Kept beside the store's own copy for translating messages and for reading customer names and
  // stored keys.
  TSalesStoreEnv env_;
  TSalesStore store_;
  // Must stay declared before entry_, which is constructed with it.
  TTableLineSource source_;
  TSalesLineEntry entry_;
  TSalesDocument doc_;
  std::vector<std::string> taxableItems_;
};

}  // namespace norvik
