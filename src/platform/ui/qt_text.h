#pragma once

// The widget edge of the program's text: program text is bytes in the
// installation's code page (std::string); Qt holds Unicode. Every text that
// enters or leaves a widget passes through these two routines.

#include <QString>
#include <string>
#include <string_view>

namespace norvik {

QString ToQString(std::string_view Text);
std::string FromQString(const QString& Text);

}  // namespace norvik
