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

namespace norvik {

// Type codes of the data dictionary whose values stand in quotes: string,
// date, time, date and time, memo.
bool ufIsQuotedTypeCode(int TypeCode);

// The records of a file's text: one per line (CR LF or LF), a line break
// inside a quoted value belonging to the value; empty lines are skipped.
std::vector<std::string> ufSplitImportRecords(std::string_view Text);

// The first value of Line for a field of the type code, cut off with its
// comma. For a quoted type the value ends at the first comma (from the third
// character on) that follows a closing quote; without one, the whole rest of
// the line is the value. Other types end at the first comma.
std::string ufNextImportValue(std::string& Line, int FieldType);

// Blanks around the value removed, then one leading and one trailing double
// quote; in a value that had both, each doubled quote becomes one.
std::string ufStripQuotes(std::string_view Value);

}  // namespace norvik
