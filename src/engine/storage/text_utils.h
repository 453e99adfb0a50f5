#pragma once

// Text and path helpers of the engine. Sizes and positions are in bytes; searches step
// through text by characters of the installation's code page, so a match never starts on
// the trail byte of a double-byte character. Paths accept "/" as well as "\" as separator.

#include <cstddef>
#include <string>
#include <string_view>

namespace norvik {

// S with copies of Ch put in front (PadLeftChar) or appended (PadRightChar) until its
// length is Len; unchanged when already Len or longer.
std::string PadLeftChar(std::string_view S, std::size_t Len, char Ch);
std::string PadRightChar(std::string_view S, std::size_t Len, char Ch);
// S repeated Count times.
std::string ReplicateString(std::string_view S, std::size_t Count);
// The first / the last N bytes (all of S when shorter).
std::string LeftChars(std::string_view S, std::size_t N);
std::string RightChars(std::string_view S, std::size_t N);

// 1-based position of the last occurrence of Sub in S, 0 when none (or Sub is empty).
std::size_t LastPos(std::string_view Sub, std::string_view S);

// Remove Ch from the start / the end / both (start first), in place. String field values
// lose their trailing blanks through TrimTrailingChar.
void TrimLeadingChar(std::string& S, char Ch);
void TrimTrailingChar(std::string& S, char Ch);
void TrimChar(std::string& S, char Ch);

// 1-based position of the first occurrence of Sub in S, 0 when none (or Sub is empty).
std::size_t StrPosition(std::string_view Sub, std::string_view S);
// Occurrences of Sub in S, counted left to right without overlap; 0 for an empty Sub.
std::size_t StrOccurrences(std::string_view Sub, std::string_view S);
// Length of S after every occurrence of Old is replaced by New.
std::size_t ReplacedLength(std::string_view Old, std::string_view New, std::string_view S);
// S with every occurrence of Old (left to right, without overlap) replaced by New; a plain
// copy when Old is empty or equals New.
std::string StrReplaceAll(std::string_view Old, std::string_view New, std::string_view S);

// S without any carriage-return or line-feed character.
std::string StripLineBreaks(std::string_view S);
// Every run of two or more equal quote characters (double, then single) becomes one:
// It''s gives It's.
std::string UndoubleQuotes(std::string_view S);

// S cut before its extension: the last "." after the last path separator.
std::string RemoveFileExtension(std::string_view S);
// Name trimmed, with its extension replaced by Ext (given with its "."), or Ext added; left
// as it is when the extension already equals Ext without regard to case.
std::string ForceFileExtension(std::string_view Name, std::string_view Ext);
// S trimmed, with a "/" appended when it is not empty and does not end in "/" or "\".
std::string AddTrailingBackslash(std::string_view S);
// True when Name is empty or contains ":", "\" or "/" (a name with a drive or directory).
bool HasPathChars(std::string_view Name);
// The file name of Path without its extension.
std::string ExtractBareTableName(std::string_view Path);

}  // namespace norvik
