/*
 * Takes the text of an import file apart in stages and words the problems found on the way.
 * ufDecodeImportText splits the bytes into records with ufReadImportRecords and converts each to
 * the wanted code page, keeping the line where it starts. ufNextImportValue then cuts one value
 * after another from the front of a record, and ufStripQuotes removes the quoting from a value.
 * Nothing here shows a message or touches a table: problems are collected with their line numbers,
 * and ufImportProblemsText makes one text of them.
 */
#include "shell/import_rules.h"

#include "common/text_helpers.h"

namespace norvik {

// For these codes ufNextImportValue looks for a comma after a quote; for the others the first
// comma ends the value.
bool ufIsQuotedTypeCode(int TypeCode) {
  return TypeCode == 1 || TypeCode == 9 || TypeCode == 10 || TypeCode == 11 || TypeCode == 16;
}

// Walks the text once, with inQuotes deciding whether a line end closes the record or belongs to a
// value. Quotes and commas stay in the record for ufNextImportValue.
std::vector<TImportRecord> ufReadImportRecords(std::string_view Text, std::vector<TImportProblem>& Problems) {
  std::vector<TImportRecord> records;
  TImportRecord record;
  int line = 1;
  bool fieldStart = true;
  bool inQuotes = false;
  auto endRecord = [&] {
    if (!record.Text.empty()) records.push_back(std::move(record));
    record = {};
    fieldStart = true;
  };
  auto add = [&](char c) {
    if (record.Text.empty()) record.Line = line;
    record.Text += c;
  };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (inQuotes) {
      add(c);
      // Counts CR LF once, at its LF, so that records after a multi-line value keep their true
      // line numbers.
      if (c == '\n' || (c == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n'))) ++line;
      if (c != '"') continue;
      // The end of the text counts as a line end, so a closing quote may be the very last
      // character. A quote before anything but a comma, a line end or another quote is text: in
      // "5" pipe" the second one does not close the value.
      const char next = i + 1 < Text.size() ? Text[i + 1] : '\n';
      if (next == '"') {
        add(Text[++i]);
      } else if (next == ',' || next == '\r' || next == '\n') {
        inQuotes = false;
      }
      continue;
    }
    // A line ends with LF, CR LF or a CR alone.
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      ++line;
      endRecord();
      continue;
    }
    // Only a quote that is the first character of a field opens a quoted value; fieldStart is true
    // after a comma and at the start of a record.
    if (fieldStart && c == '"') inQuotes = true;
    fieldStart = c == ',';
    add(c);
  }
  if (inQuotes) {
    Problems.push_back({record.Line, "a quoted value is not closed before the end of the file"});
    // Emptied so that endRecord does not pass on the unfinished record; only the problem, with its
    // starting line, remains.
    record = {};
  }
  endRecord();
  return records;
}

std::vector<std::string> ufSplitImportRecords(std::string_view Text) {
  std::vector<TImportProblem> problems;
  std::vector<std::string> texts;
  for (TImportRecord& record : ufReadImportRecords(Text, problems)) texts.push_back(std::move(record.Text));
  return texts;
}

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool HasNonAsciiByte(std::string_view Text) {
  for (const char c : Text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

TImportText ufDecodeImportText(std::string_view Bytes, CodePageId CodePage) {
  TImportText text;
  const bool marked = Bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
  if (marked) Bytes.remove_prefix(kUtf8ByteOrderMark.size());
  // Without a mark, the bytes count as UTF-8 only if some are not ASCII and all form valid UTF-8.
  // Plain ASCII needs no such test.
  const bool utf8 =
      marked || (HasNonAsciiByte(Bytes) && CodePage != kCodePageUtf8 && IsWellFormedText(Bytes, kCodePageUtf8));
  const CodePageId from = utf8 ? kCodePageUtf8 : CodePage;
  // Splitting before converting works for UTF-8 because each byte of a multi-byte character is
  // 0x80 or above, never a quote, comma or line end.
  for (TImportRecord& record : ufReadImportRecords(Bytes, text.Problems)) {
    std::string converted;
    if (TryConvertText(record.Text, from, CodePage, converted)) {
      text.Records.push_back({std::move(converted), record.Line});
    } else if (!IsWellFormedText(record.Text, from)) {
      text.Problems.push_back({record.Line, "the text is not valid " + CodePageName(from) + " text"});
    } else {
      text.Problems.push_back({record.Line, "the text holds characters that " + CodePageName(CodePage) +
                                                " cannot store"});
    }
  }
  return text;
}

std::string ufImportProblemsText(const std::vector<TImportProblem>& Problems) {
  constexpr std::size_t kShown = 20;
  std::string text = "The file was not imported:";
  for (std::size_t i = 0; i < Problems.size() && i < kShown; ++i) {
    text += "\r\nLine " + std::to_string(Problems[i].Line) + ": " + Problems[i].Text + ".";
  }
  // With 23 problems, 20 are listed and the last line says "... and 3 more."
  if (Problems.size() > kShown) text += "\r\n... and " + std::to_string(Problems.size() - kShown) + " more.";
  return text;
}

// Removes the value and its comma from Line, so repeated calls walk through the record. For a
// quoted type, "a,b",5 returns "a,b" with its quotes and leaves 5: the inner comma follows no
// quote. When no comma ends the value, the rest of Line is returned and Line becomes empty.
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
  // Doubled quotes are reduced only when both outer quotes were there: "a""b" gives a"b, while
  // a""b without them stays as it is.
  if (!leading || !trailing) return text;
  std::string unquoted;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unquoted += text[i];
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  return unquoted;
}

}  // namespace norvik
