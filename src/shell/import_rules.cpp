#include "shell/import_rules.h"

#include "common/text_helpers.h"

namespace norvik {

bool ufIsQuotedTypeCode(int TypeCode) {
  return TypeCode == 1 || TypeCode == 9 || TypeCode == 10 || TypeCode == 11 || TypeCode == 16;
}

std::vector<std::string> ufSplitImportRecords(std::string_view Text) {
  std::vector<std::string> records;
  std::string record;
  bool fieldStart = true;
  bool inQuotes = false;
  auto endRecord = [&] {
    if (!record.empty() && record.back() == '\r') record.pop_back();
    if (!record.empty()) records.push_back(std::move(record));
    record.clear();
    fieldStart = true;
  };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (inQuotes) {
      record += c;
      if (c != '"') continue;
      const char next = i + 1 < Text.size() ? Text[i + 1] : '\n';
      if (next == '"') {
        record += Text[++i];
      } else if (next == ',' || next == '\r' || next == '\n') {
        inQuotes = false;
      }
      continue;
    }
    if (c == '\n') {
      endRecord();
      continue;
    }
    if (fieldStart && c == '"') inQuotes = true;
    fieldStart = c == ',';
    record += c;
  }
  endRecord();
  return records;
}

std::string ufNextImportValue(std::string& Line, int FieldType) {
  std::size_t cut = std::string::npos;
  if (ufIsQuotedTypeCode(FieldType)) {
    const bool quoted = !Line.empty() && Line.front() == '"';
    bool afterClosingQuote = false;
    for (std::size_t i = 1; i < Line.size(); ++i) {
      if (Line[i] == ',' && afterClosingQuote && i >= 2) {
        cut = i;
        break;
      }
      // A doubled quote inside a quoted value is text, never its end.
      if (quoted && Line[i] == '"' && i + 1 < Line.size() && Line[i + 1] == '"') {
        ++i;
        afterClosingQuote = false;
        continue;
      }
      afterClosingQuote = Line[i] == '"';
    }
  } else {
    cut = Line.find(',');
  }
  std::string value;
  if (cut == std::string::npos) {
    value = std::move(Line);
    Line.clear();
  } else {
    value = Line.substr(0, cut);
    Line.erase(0, cut + 1);
  }
  return value;
}

std::string ufStripQuotes(std::string_view Value) {
  std::string text = ufTrimStr(Value);
  const bool leading = !text.empty() && text.front() == '"';
  if (leading) text.erase(0, 1);
  const bool trailing = !text.empty() && text.back() == '"';
  if (trailing) text.pop_back();
  if (!leading || !trailing) return text;
  std::string unquoted;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unquoted += text[i];
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  return unquoted;
}

}  // namespace norvik
