#pragma once

// The order and lending report forms, each a TOrderReportForm over the rules
// of reports/orders:
//   quotation and sales-order summaries and details, the invoice summary;
//   the shipping report and the open orders by item;
//   back orders by customer (grouped on the customer number, so two
//   customers of one name stay apart) and by order number;
//   borrowing and lending status, return detail and return schedule.

#include "reports/orders/document_lists.h"
#include "reports/orders/forms/order_report_form.h"
#include "reports/orders/lending_balances.h"

namespace norvik {

// ---- Quotation and sales-order lists, invoice summary -------------------------------------

class TOrderSummaryReportForm : public TOrderReportForm {
 public:
  TOrderSummaryReportForm(TComponent* AOwner, TOrderDocType Type);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;

 private:
  TOrderDocType type_;
};

class TQuotationSummaryReportRpt : public TOrderSummaryReportForm {
 public:
  explicit TQuotationSummaryReportRpt(TComponent* AOwner = nullptr)
      : TOrderSummaryReportForm(AOwner, TOrderDocType::Quotation) {}
};
class TSalesOrderSummaryRpt : public TOrderSummaryReportForm {
 public:
  explicit TSalesOrderSummaryRpt(TComponent* AOwner = nullptr)
      : TOrderSummaryReportForm(AOwner, TOrderDocType::SalesOrder) {}
};

class TOrderDetailReportForm : public TOrderReportForm {
 public:
  TOrderDetailReportForm(TComponent* AOwner, TOrderDocType Type);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;

 private:
  TOrderDocType type_;
};

class TQuotationDetailReportRpt : public TOrderDetailReportForm {
 public:
  explicit TQuotationDetailReportRpt(TComponent* AOwner = nullptr)
      : TOrderDetailReportForm(AOwner, TOrderDocType::Quotation) {}
};
class TSalesOrderDetailRpt : public TOrderDetailReportForm {
 public:
  explicit TSalesOrderDetailRpt(TComponent* AOwner = nullptr)
      : TOrderDetailReportForm(AOwner, TOrderDocType::SalesOrder) {}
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

class TBackOrderReportForm : public TOrderReportForm {
 public:
  TBackOrderReportForm(TComponent* AOwner, TBackOrderGrouping Grouping);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;

 private:
  TBackOrderGrouping grouping_;
};

class TBackOrderbyCustomerRpt : public TBackOrderReportForm {
 public:
  explicit TBackOrderbyCustomerRpt(TComponent* AOwner = nullptr)
      : TBackOrderReportForm(AOwner, TBackOrderGrouping::ByCustomer) {}
};
class TBackOrderReportRpt : public TBackOrderReportForm {
 public:
  explicit TBackOrderReportRpt(TComponent* AOwner = nullptr)
      : TBackOrderReportForm(AOwner, TBackOrderGrouping::ByOrderNo) {}
};

// ---- Borrowing and lending ------------------------------------------------------------------

class TLendingStatusReportForm : public TOrderReportForm {
 public:
  TLendingStatusReportForm(TComponent* AOwner, TLendingSide Side);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;

 private:
  TLendingSide side_;
};

class TBrowStatusDetailRpt : public TLendingStatusReportForm {
 public:
  explicit TBrowStatusDetailRpt(TComponent* AOwner = nullptr)
      : TLendingStatusReportForm(AOwner, TLendingSide::Borrowing) {}
};
class TLndingStatusDetailRpt : public TLendingStatusReportForm {
 public:
  explicit TLndingStatusDetailRpt(TComponent* AOwner = nullptr)
      : TLendingStatusReportForm(AOwner, TLendingSide::Lending) {}
};

class TReturnDetailReportForm : public TOrderReportForm {
 public:
  TReturnDetailReportForm(TComponent* AOwner, TLendingSide Side);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;

 private:
  TLendingSide side_;
};

class TBorowReturnDetailRpt : public TReturnDetailReportForm {
 public:
  explicit TBorowReturnDetailRpt(TComponent* AOwner = nullptr)
      : TReturnDetailReportForm(AOwner, TLendingSide::Borrowing) {}
};
class TLendingRtnDetailRpt : public TReturnDetailReportForm {
 public:
  explicit TLendingRtnDetailRpt(TComponent* AOwner = nullptr)
      : TReturnDetailReportForm(AOwner, TLendingSide::Lending) {}
};

class TReturnScheduleReportForm : public TOrderReportForm {
 public:
  TReturnScheduleReportForm(TComponent* AOwner, TLendingSide Side);

 protected:
  std::vector<TOrderPrintLine> ufPrintLines() override;

 private:
  TLendingSide side_;
};

class TBorrowRtnScheduleRpt : public TReturnScheduleReportForm {
 public:
  explicit TBorrowRtnScheduleRpt(TComponent* AOwner = nullptr)
      : TReturnScheduleReportForm(AOwner, TLendingSide::Borrowing) {}
};
class TLendReturnScheduleRpt : public TReturnScheduleReportForm {
 public:
  explicit TLendReturnScheduleRpt(TComponent* AOwner = nullptr)
      : TReturnScheduleReportForm(AOwner, TLendingSide::Lending) {}
};

}  // namespace norvik
