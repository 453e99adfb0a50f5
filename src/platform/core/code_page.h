#pragma once

// Text in tables, settings and program strings is bytes in the installation's
// code page. This module holds that setting and is the one place where text is
// converted to and from Unicode, and where multi-byte characters are told
// apart, so that code stepping through text never splits a double-byte
// character.
//
// Code pages are identified by their Windows numbers (1252, 950, ...). The
// functions without a code page argument use the installation's code page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvik {

using CodePageId = std::uint32_t;

inline constexpr CodePageId kCodePageWindows1252 = 1252;
inline constexpr CodePageId kCodePageShiftJis = 932;
inline constexpr CodePageId kCodePageGbk = 936;
inline constexpr CodePageId kCodePageKorean = 949;  // EUC-KR with its extension
inline constexpr CodePageId kCodePageBig5 = 950;
inline constexpr CodePageId kCodePageUtf8 = 65001;

// Where the installation's code page is set in the ini file, and its default.
inline constexpr std::string_view kCodePageSection = "Locale";
inline constexpr std::string_view kCodePageKey = "CodePage";
inline constexpr std::string_view kDefaultCodePageName = "windows-1252";

// --- The installation's code page ---

// The code page of the installation (windows-1252 until set).
CodePageId CurrentCodePage();

// Makes CodePage the installation's code page. Returns false, and leaves the
// setting unchanged, when CodePage is not one an installation may use
// (windows-1252, Big5, GBK, Shift-JIS, EUC-KR, UTF-8).
bool SetCurrentCodePage(CodePageId CodePage);

// Applies the ini value of Locale/CodePage: an empty value selects the
// default. Returns false, and leaves the setting unchanged, for a name that
// is not an accepted installation code page.
bool SetCodePageSetting(std::string_view Value);

// The code page an installation setting names ("windows-1252", "cp1252",
// "1252", "Big5", "GBK", "Shift-JIS", "Shift_JIS", "EUC-KR", "UTF-8", ...,
// without regard to case), or 0 when the name is not an accepted one.
CodePageId InstallationCodePageFromName(std::string_view Name);

// The canonical name of a code page ("windows-1252", "Big5", ...).
std::string CodePageName(CodePageId CodePage);

// True when text of this code page can hold characters of more than one byte
// (the double-byte code pages and UTF-8).
bool IsMultiByteCodePage(CodePageId CodePage);
bool IsMultiByteCodePage();

// True when the code page can be converted (an installation code page, or a
// single-byte Windows code page such as 1250 to 1258 and 874).
bool IsKnownCodePage(CodePageId CodePage);

// --- Conversion ---
// Bytes that do not form a character of the code page become U+FFFD; Unicode
// characters the code page cannot hold become '?'. Raises EConvertError for a
// code page that is not known.

std::string CodePageToUtf8(std::string_view Text, CodePageId CodePage);
std::string CodePageToUtf8(std::string_view Text);
std::string Utf8ToCodePage(std::string_view Utf8, CodePageId CodePage);
std::string Utf8ToCodePage(std::string_view Utf8);

// Converts Text from one code page to another without substitutes: false,
// with Result unspecified, when Text holds bytes that form no character of
// From or a character that To cannot hold. Text that is already in To is only
// checked. Raises EConvertError for a code page that is not known.
bool TryConvertText(std::string_view Text, CodePageId From, CodePageId To, std::string& Result);

// True when every byte of Text belongs to a well-formed character of the code
// page.
bool IsWellFormedText(std::string_view Text, CodePageId CodePage);

std::u16string CodePageToUtf16(std::string_view Text, CodePageId CodePage);
std::u16string CodePageToUtf16(std::string_view Text);
std::string Utf16ToCodePage(std::u16string_view Utf16, CodePageId CodePage);
std::string Utf16ToCodePage(std::u16string_view Utf16);

// --- Characters ---

// True when Byte begins a character of more than one byte in the code page.
bool IsLeadByte(unsigned char Byte, CodePageId CodePage);
bool IsLeadByte(unsigned char Byte);

// Number of bytes of the character that starts at byte position Pos of Text:
// 1 for a single-byte character, 2 for a lead byte followed by a valid trail
// byte, up to 4 in UTF-8. A lead byte without its trail bytes (cut text) or a
// malformed sequence counts as one byte. 0 when Pos is at or past the end.
std::size_t CharLength(std::string_view Text, std::size_t Pos, CodePageId CodePage);
std::size_t CharLength(std::string_view Text, std::size_t Pos);

// --- Case mapping ---
// Each character is mapped on its own, through Unicode simple case mapping;
// a character whose mapped form the code page cannot hold in the same number
// of bytes stays as it is, so the result always has the length of the source
// and a trail byte of a double-byte character is never changed by itself. In
// windows-1252 this maps letters as the US-English locale does (a-z, the
// accented letters, š, œ, ž, ÿ; ß and µ stay). Raises EConvertError for a
// code page that is not known.

std::string UpperCaseText(std::string_view Text, CodePageId CodePage);
std::string UpperCaseText(std::string_view Text);
std::string LowerCaseText(std::string_view Text, CodePageId CodePage);
std::string LowerCaseText(std::string_view Text);

}  // namespace norvik
