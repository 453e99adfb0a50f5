#include "engine/storage/text_utils.h"

#include <algorithm>

#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {
namespace {

bool IsPathSeparator(char C) {
  return C == '\\' || C == '/';
}
bool IsExtensionDelimiter(char C) {
  return IsPathSeparator(C) || C == ':';
}

// Length of the character at Pos, at least 1 so that loops always advance.
std::size_t CharAt(std::string_view S, std::size_t Pos) {
  return std::max<std::size_t>(1, CharLength(S, Pos));
}

// True when the single-byte character Ch stands at Pos (not as the trail byte of a
// double-byte character, which the caller rules out by stepping by characters).
bool IsCharAt(std::string_view S, std::size_t Pos, char Ch) {
  return S[Pos] == Ch && CharAt(S, Pos) == 1;
}

// Byte position of the first occurrence of Sub at or after From that starts on a character.
std::size_t FindSub(std::string_view Sub, std::string_view S, std::size_t From) {
  if (Sub.empty()) return std::string_view::npos;
  if (!IsMultiByteCodePage()) return S.find(Sub, From);
  for (std::size_t pos = From; pos + Sub.size() <= S.size(); pos += CharAt(S, pos)) {
    if (S.compare(pos, Sub.size(), Sub) == 0) return pos;
  }
  return std::string_view::npos;
}

// Byte position of the last character that satisfies Test, npos when none.
template <class Predicate>
std::size_t FindLastChar(std::string_view S, Predicate Test) {
  // Without trail bytes every byte is a character: the scan runs from the end.
  if (!IsMultiByteCodePage()) {
    for (std::size_t pos = S.size(); pos-- > 0;) {
      if (Test(S[pos])) return pos;
    }
    return std::string_view::npos;
  }
  std::size_t found = std::string_view::npos;
  for (std::size_t pos = 0; pos < S.size(); pos += CharAt(S, pos)) {
    if (CharAt(S, pos) == 1 && Test(S[pos])) found = pos;
  }
  return found;
}

// Byte position of the extension's "." (after the last path delimiter), npos when none.
std::size_t ExtensionStart(std::string_view S) {
  const std::size_t found =
      FindLastChar(S, [](char c) { return c == '.' || IsExtensionDelimiter(c); });
  return found != std::string_view::npos && S[found] == '.' ? found : std::string_view::npos;
}

std::string CollapseRuns(std::string_view S, char Quote) {
  std::string result;
  result.reserve(S.size());
  for (const char c : S) {
    if (c == Quote && !result.empty() && result.back() == Quote) continue;
    result += c;
  }
  return result;
}

}  // namespace

std::string PadLeftChar(std::string_view S, std::size_t Len, char Ch) {
  if (S.size() >= Len) return std::string(S);
  return std::string(Len - S.size(), Ch) + std::string(S);
}

std::string PadRightChar(std::string_view S, std::size_t Len, char Ch) {
  std::string result(S);
  if (result.size() < Len) result.append(Len - result.size(), Ch);
  return result;
}

std::string ReplicateString(std::string_view S, std::size_t Count) {
  std::string result;
  result.reserve(S.size() * Count);
  for (std::size_t i = 0; i < Count; ++i) result += S;
  return result;
}

std::string LeftChars(std::string_view S, std::size_t N) {
  return std::string(S.substr(0, N));
}

std::string RightChars(std::string_view S, std::size_t N) {
  return std::string(S.substr(S.size() - std::min(N, S.size())));
}

std::size_t LastPos(std::string_view Sub, std::string_view S) {
  std::size_t last = std::string_view::npos;
  for (std::size_t pos = FindSub(Sub, S, 0); pos != std::string_view::npos;
       pos = FindSub(Sub, S, pos + CharAt(S, pos))) {
    last = pos;
  }
  return last == std::string_view::npos ? 0 : last + 1;
}

void TrimLeadingChar(std::string& S, char Ch) {
  std::size_t start = 0;
  while (start < S.size() && IsCharAt(S, start, Ch)) ++start;
  S.erase(0, start);
}

void TrimTrailingChar(std::string& S, char Ch) {
  // The end of the last character that is not Ch; a trail byte equal to Ch stays.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < S.size(); pos += CharAt(S, pos)) {
    if (!IsCharAt(S, pos, Ch)) end = pos + CharAt(S, pos);
  }
  S.resize(end);
}

void TrimChar(std::string& S, char Ch) {
  TrimLeadingChar(S, Ch);
  TrimTrailingChar(S, Ch);
}

std::size_t StrPosition(std::string_view Sub, std::string_view S) {
  const std::size_t pos = FindSub(Sub, S, 0);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

std::size_t StrOccurrences(std::string_view Sub, std::string_view S) {
  std::size_t count = 0;
  for (std::size_t pos = FindSub(Sub, S, 0); pos != std::string_view::npos;
       pos = FindSub(Sub, S, pos + Sub.size())) {
    ++count;
  }
  return count;
}

std::size_t ReplacedLength(std::string_view Old, std::string_view New, std::string_view S) {
  const std::size_t count = StrOccurrences(Old, S);
  return S.size() - count * Old.size() + count * New.size();
}

std::string StrReplaceAll(std::string_view Old, std::string_view New, std::string_view S) {
  if (Old == New) return std::string(S);
  std::string result;
  result.reserve(ReplacedLength(Old, New, S));
  std::size_t from = 0;
  for (std::size_t pos = FindSub(Old, S, 0); pos != std::string_view::npos;
       pos = FindSub(Old, S, from)) {
    result.append(S.substr(from, pos - from));
    result.append(New);
    from = pos + Old.size();
  }
  result.append(S.substr(from));
  return result;
}

std::string StripLineBreaks(std::string_view S) {
  std::string result;
  result.reserve(S.size());
  for (const char c : S) {
    if (c != '\r' && c != '\n') result += c;
  }
  return result;
}

std::string UndoubleQuotes(std::string_view S) {
  return CollapseRuns(CollapseRuns(S, '"'), '\'');
}

std::string RemoveFileExtension(std::string_view S) {
  return std::string(S.substr(0, ExtensionStart(S)));
}

std::string ForceFileExtension(std::string_view Name, std::string_view Ext) {
  const std::string trimmed = Trim(Name);
  const std::string_view name = trimmed;
  const std::size_t dot = ExtensionStart(name);
  const std::string_view current =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  if (SameText(current, Ext)) return std::string(name);
  return std::string(name.substr(0, dot)) + std::string(Ext);
}

std::string AddTrailingBackslash(std::string_view S) {
  std::string result = Trim(S);
  if (result.empty()) return result;
  // The last character: a trail byte equal to "\" does not end the path.
  const std::size_t last = FindLastChar(result, [](char) { return true; });
  const bool endsInSeparator = last == result.size() - 1 && IsPathSeparator(result.back());
  if (!endsInSeparator) result += '/';
  return result;
}

bool HasPathChars(std::string_view Name) {
  return Name.empty() || FindLastChar(Name, [](char c) {
                           return IsPathSeparator(c) || c == ':';
                         }) != std::string_view::npos;
}

std::string ExtractBareTableName(std::string_view Path) {
  const std::size_t delimiter = FindLastChar(Path, IsExtensionDelimiter);
  const std::string_view name =
      delimiter == std::string_view::npos ? Path : Path.substr(delimiter + 1);
  return RemoveFileExtension(name);
}

}  // namespace norvik
