#pragma once

// The order and lending report forms, each a TOrderReportForm over the rules
// of reports/orders:
//   quotation and sales-order summaries and details, the invoice summary;
//   the shipping report and the open orders by item;
//   back orders by customer (grouped on the customer number, so two
//   customers of one name stay apart) and by order number;
//   borrowing and lending status, return detail and return schedule.
// The twins (quotation and sales order, borrowing and lending, ...) are one
// form made for either side.

#include "reports/orders/document_lists.h"
#include "reports/orders/forms/order_report_form.h"
#include "reports/orders/lending_balances.h"

namespace norvik {

// ---- Quotation and sales-order lists, invoice summary -------------------------------------

class TOrderSummaryReportForm : public TOrderVariantForm<TOrderDocType> {
 public:
  TOrderSummaryReportForm(TComponent* AOwner, TOrderDocType Type);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TQuotationSummaryReportRpt : public TOrderTwin<TOrderSummaryReportForm, TOrderDocType::Quotation> {
 public:
  using TOrderTwin::TOrderTwin;
};
class TSalesOrderSummaryRpt : public TOrderTwin<TOrderSummaryReportForm, TOrderDocType::SalesOrder> {
 public:
  using TOrderTwin::TOrderTwin;
};

class TOrderDetailReportForm : public TOrderVariantForm<TOrderDocType> {
 public:
  TOrderDetailReportForm(TComponent* AOwner, TOrderDocType Type);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TQuotationDetailReportRpt : public TOrderTwin<TOrderDetailReportForm, TOrderDocType::Quotation> {
 public:
  using TOrderTwin::TOrderTwin;
};
class TSalesOrderDetailRpt : public TOrderTwin<TOrderDetailReportForm, TOrderDocType::SalesOrder> {
 public:
  using TOrderTwin::TOrderTwin;
};

class TInvoiceSummaryRpt : public TOrderReportForm {
 public:
  explicit TInvoiceSummaryRpt(TComponent* AOwner = nullptr);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

// ---- Shipping and open orders ---------------------------------------------------------------

class TShippingReportRpt : public TOrderReportForm {
 public:
  explicit TShippingReportRpt(TComponent* AOwner = nullptr);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TPartOnOrderReportRpt : public TOrderReportForm {
 public:
  explicit TPartOnOrderReportRpt(TComponent* AOwner = nullptr);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

// ---- Back orders ----------------------------------------------------------------------------

class TBackOrderReportForm : public TOrderVariantForm<TBackOrderGrouping> {
 public:
  TBackOrderReportForm(TComponent* AOwner, TBackOrderGrouping Grouping);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TBackOrderbyCustomerRpt : public TOrderTwin<TBackOrderReportForm, TBackOrderGrouping::ByCustomer> {
 public:
  using TOrderTwin::TOrderTwin;
};
class TBackOrderReportRpt : public TOrderTwin<TBackOrderReportForm, TBackOrderGrouping::ByOrderNo> {
 public:
  using TOrderTwin::TOrderTwin;
};

// ---- Borrowing and lending ------------------------------------------------------------------

class TLendingStatusReportForm : public TOrderVariantForm<TLendingSide> {
 public:
  TLendingStatusReportForm(TComponent* AOwner, TLendingSide Side);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TBrowStatusDetailRpt : public TOrderTwin<TLendingStatusReportForm, TLendingSide::Borrowing> {
 public:
  using TOrderTwin::TOrderTwin;
};
class TLndingStatusDetailRpt : public TOrderTwin<TLendingStatusReportForm, TLendingSide::Lending> {
 public:
  using TOrderTwin::TOrderTwin;
};

class TReturnDetailReportForm : public TOrderVariantForm<TLendingSide> {
 public:
  TReturnDetailReportForm(TComponent* AOwner, TLendingSide Side);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TBorowReturnDetailRpt : public TOrderTwin<TReturnDetailReportForm, TLendingSide::Borrowing> {
 public:
  using TOrderTwin::TOrderTwin;
};
class TLendingRtnDetailRpt : public TOrderTwin<TReturnDetailReportForm, TLendingSide::Lending> {
 public:
  using TOrderTwin::TOrderTwin;
};

class TReturnScheduleReportForm : public TOrderVariantForm<TLendingSide> {
 public:
  TReturnScheduleReportForm(TComponent* AOwner, TLendingSide Side);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;
};

class TBorrowRtnScheduleRpt : public TOrderTwin<TReturnScheduleReportForm, TLendingSide::Borrowing> {
 public:
  using TOrderTwin::TOrderTwin;
};
class TLendReturnScheduleRpt : public TOrderTwin<TReturnScheduleReportForm, TLendingSide::Lending> {
 public:
  using TOrderTwin::TOrderTwin;
};

}  // namespace norvik
