#pragma once

// The sales orders, quotations, credit memos, lendings and returns of
// lending as the document form sees them: the sales document of their kind
// with the kinds' entry rules (a credit memo's figures stored negative, the
// order quantities shown empty for 0 and rounded to the quantity decimals,
// a new quotation stamped with the time of day), and the take-over of open
// lines of earlier documents (order_rules.h) with keys drawn from the
// counters and the lines validated as typed ones.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/order_rules.h"
#include "documents/sales_trans_document.h"

namespace norvik {

class TComponent;

// Company tables by name for the selection lists, opened on first use and
// closed together (so the next list reads what others wrote).
class TOrderTables {
 public:
  // Bind: binds a table to its database; unset: "Norvikdbase".
  explicit TOrderTables(std::function<void(TCTable&)> Bind = {});
  ~TOrderTables();
  TOrderTables(const TOrderTables&) = delete;
  TOrderTables& operator=(const TOrderTables&) = delete;
  TCTable& Table(std::string_view Name);
  TTableOpener Opener() {
    return [this](std::string_view Name) -> TCTable& { return Table(Name); };
  }
  void Close();

 private:
  std::function<void(TCTable&)> bind_;
  std::unique_ptr<TComponent> owner_;
  std::vector<std::pair<std::string, TCTable*>> tables_;
};

// Runs a take-over on Doc: Import gets the fields of Doc's tables, new lines
// with keys from their counters and the item validation of Doc's line entry.
void upRunImport(TSalesTransDocument& Doc, const std::function<std::string(const std::string&)>& Translate,
                 const std::function<void(TSalesDocument& Target, const TImportEnv& Env)>& Import,
                 std::function<void(TCTable&)> Bind = {});

class TOrderTransDocument : public TSalesTransDocument {
 public:
  explicit TOrderTransDocument(TSalesKind Kind, TSalesStoreEnv Env = {});

  std::string New() override;
  std::string Save() override;
  std::string LineText(std::size_t Line, std::string_view Field) const override;
  TLineEditResult SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) override;
  std::string SetHeaderText(std::string_view Field, const std::string& Text) override;

 private:
  std::string Tr(const std::string& English) const;
  TSalesStoreEnv env_;
};

}  // namespace norvik
