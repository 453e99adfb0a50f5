#pragma once

// Reading the comma-separated text files of the master-data import. Values
// of text fields stand in double quotes, the closing quote directly followed
// by the comma; other values stand plainly up to the next comma. A quote
// inside a quoted value may be doubled (as the export writes it) and then
// stands for one quote; an undoubled one is taken as it is, as older files
// hold them. A quoted value may span lines. Free of Qt.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/code_page.h"

namespace norvik {

// Type codes of the data dictionary whose values stand in quotes: string,
// date, time, date and time, memo.
bool ufIsQuotedTypeCode(int TypeCode);

// A record of an import file, and the line of the file it begins on (from 1).
struct TImportRecord {
  std::string Text;
  int Line = 0;
};

// Something in a line of an import file that keeps the file from being
// imported.
struct TImportProblem {
  int Line = 0;
  std::string Text;
};

// The records of a file's text: one per line (ended by CR LF, LF or a CR
// alone), a line break inside a quoted value belonging to the value; empty
// lines are skipped. A quoted value still open at the end of the text is
// reported on the line its record begins on, and that record left out.
std::vector<TImportRecord> ufReadImportRecords(std::string_view Text, std::vector<TImportProblem>& Problems);
// The texts of the records alone.
std::vector<std::string> ufSplitImportRecords(std::string_view Text);

// The records of a file's bytes in the code page the tables hold. A file that
// begins with a UTF-8 byte-order mark is UTF-8 (the mark is no part of the
// first value), and so is one whose bytes are all well-formed UTF-8 and not
// all ASCII; any other file holds text in CodePage already. A record that is
// no text of its file's encoding, or holds characters CodePage cannot store,
// is reported and left out; nothing is replaced silently.
struct TImportText {
  std::vector<TImportRecord> Records;
  std::vector<TImportProblem> Problems;
};
TImportText ufDecodeImportText(std::string_view Bytes, CodePageId CodePage);

// The message refusing a file for its problems, one line each (the first
// twenty).
std::string ufImportProblemsText(const std::vector<TImportProblem>& Problems);

// The first value of Line for a field of the type code, cut off with its
// comma. For a quoted type the value ends at the first comma (from the third
// character on) that follows a closing quote; without one, the whole rest of
// the line is the value. Other types end at the first comma.
std::string ufNextImportValue(std::string& Line, int FieldType);

// Blanks around the value removed, then one leading and one trailing double
// quote; in a value that had both, each doubled quote becomes one.
std::string ufStripQuotes(std::string_view Value);

}  // namespace norvik
