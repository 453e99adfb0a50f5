/*
 * Converts text between code-page bytes and Qt's UTF-16 through CodePageToUtf16 and
 * Utf16ToCodePage; empty text is answered at once, and the QString copies the temporary buffer.
 */
#include "platform/ui/qt_text.h"

#include "platform/core/code_page.h"

namespace norvik {

QString ToQString(std::string_view Text) {
  if (Text.empty()) return QString();
  const std::u16string utf16 = CodePageToUtf16(Text);
  return QString(reinterpret_cast<const QChar*>(utf16.data()),
                 static_cast<qsizetype>(utf16.size()));
}

std::string FromQString(const QString& Text) {
  if (Text.isEmpty()) return std::string();
  return Utf16ToCodePage(
      std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()), Text.size()));
}

}  // namespace norvik
