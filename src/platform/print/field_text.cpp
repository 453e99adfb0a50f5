/*
 * Turns a field's value, or a running sum, into the text a report prints. FieldPrintText settles
 * null fields and fields with a handler first, then picks a form from the data type. SumPrintText
 * is given a finished Currency and consults the field only for that form. Both test for currency
 * before choosing a general format, so a money column and its total look alike.
 */
#include "platform/print/field_text.h"

#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

bool IsCurrencyField(const TField& field) {
  if (field.DataType() == ftCurrency) return true;
  // ftFloat and ftBCD alone do not tell money from plain numbers, so the flag on the concrete
  // field class decides.
  if (auto* f = dynamic_cast<const TFloatField*>(&field)) return f->IsCurrency();
  if (auto* f = dynamic_cast<const TBCDField*>(&field)) return f->IsCurrency();
  return false;
}

std::string CurrencyText(Currency value, const TFormatSettings& fs) {
  return CurrToStrF(value, TFloatFormat::ffCurrency, fs.CurrencyDecimals, fs);
}

std::string DateTimeText(TDateTime value, TFieldType type, const TFormatSettings& fs) {
  // An ftTime value of exactly 0 also ends here and prints as empty text.
  if (value <= 0) return {};
  switch (type) {
    case ftDate:
      return FormatDateTime(fs.ShortDateFormat, value, fs);
    case ftTime:
      return FormatDateTime(fs.LongTimeFormat, value, fs);
    default:
      return DateTimeToStr(value, fs);
  }
}

}  // namespace

std::string FieldPrintText(const TField& field, const TFormatSettings& fs) {
  if (field.IsNull()) return {};
  if (field.OnGetText) return field.DisplayText();
  const TFieldType type = field.DataType();
  switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      return DateTimeText(field.AsDateTime(), type, fs);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return IntToStr(field.AsInteger());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      // This test must precede the general formats, or a flagged ftBCD or ftFloat field would lose
      // its currency form.
      if (IsCurrencyField(field)) return CurrencyText(field.AsCurrency(), fs);
      if (type == ftBCD) return CurrToStr(field.AsCurrency(), fs);
      return FloatToStr(field.AsFloat(), fs);
    default:
      return field.AsString();
  }
}

std::string SumPrintText(Currency sum, const TField* field, const TFormatSettings& fs) {
  if (field == nullptr) return CurrToStr(sum, fs);
  if (IsCurrencyField(*field)) return CurrencyText(sum, fs);
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return IntToStr(Round(sum));
    case ftFloat:
      return FloatToStr(sum.ToDouble(), fs);
    default:
      return CurrToStr(sum, fs);
  }
}

}  // namespace norvik
