/*
 * Turns one JSON text into a tree of values by recursive descent. A single cursor moves forward
 * over the text, and the first character of each value decides which branch reads it. Containers
 * call back into the same reader for what they hold, so nesting in the text becomes call depth.
 * Errors leave by exception from whatever depth they occur at, and no partial tree reaches the
 * caller.
 */
#include "engine/query/sql/conformance_json.h"

#include <cstdlib>
#include <stdexcept>

namespace norvik::sql_test {

namespace {

class TJsonReader {
 public:
  explicit TJsonReader(std::string_view Text) : text_(Text) {}

  TJsonValue Document() {
    // Trailing blanks are skipped before the end check, so a line ending in '\r' is accepted while
    // "1 2" fails at offset 2.
    TJsonValue Value = Read();
    Skip();
    if (at_ != text_.size()) Fail("text after the value");
    return Value;
  }

 private:
  [[noreturn]] void Fail(const char* What) const {
    throw std::runtime_error(std::string("JSON: ") + What + " at offset " + std::to_string(at_));
  }
  void Skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                  text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Skips blanks but does not consume the character it returns; callers advance at_ themselves.
  // ReadString reads text_ directly instead, which keeps the blanks inside strings.
  char Peek() {
    Skip();
    if (at_ >= text_.size()) Fail("unexpected end");
    return text_[at_];
  }
  void Expect(std::string_view Word) {
    // substr shortens at the end of the text, so a cut-off "tru" compares unequal instead of being
    // read past its end.
    if (text_.substr(at_, Word.size()) != Word) Fail("unknown word");
    at_ += Word.size();
  }

  TJsonValue Read() {
    TJsonValue Value;
    const char C = Peek();
    if (C == '{') {
      Value.Kind = TJsonValue::TKind::Object;
      ++at_;
      // The empty object is handled first because the loop insists on a member; this also makes
      // "{"a":1,}" fail after the comma.
      if (Peek() == '}') {
        ++at_;
        return Value;
      }
      for (;;) {
        if (Peek() != '"') Fail("member name expected");
        std::string Name = ReadString();
        if (Peek() != ':') Fail("':' expected");
        ++at_;
        // A repeated name overwrites the earlier member: the last one wins.
        Value.Members[Name] = Read();
        const char Next = Peek();
        ++at_;
        if (Next == '}') return Value;
        if (Next != ',') Fail("',' or '}' expected");
      }
    }
    if (C == '[') {
      Value.Kind = TJsonValue::TKind::Array;
      ++at_;
      if (Peek() == ']') {
        ++at_;
        return Value;
      }
      for (;;) {
        Value.Items.push_back(Read());
        const char Next = Peek();
        ++at_;
        if (Next == ']') return Value;
        if (Next != ',') Fail("',' or ']' expected");
      }
    }
    if (C == '"') {
      Value.Kind = TJsonValue::TKind::String;
      Value.String = ReadString();
      return Value;
    }
    if (C == 't' || C == 'f') {
      Value.Kind = TJsonValue::TKind::Boolean;
      Value.Boolean = C == 't';
      Expect(C == 't' ? "true" : "false");
      return Value;
    }
    if (C == 'n') {
      // Kind is already Null by default, so only the word has to be checked.
      Expect("null");
      return Value;
    }
    return ReadNumber();
  }

  TJsonValue ReadNumber() {
    const std::size_t Start = at_;
    bool Integral = true;
    // A leading minus is taken before the loop, where a '-' would mark the number as Real: "-5"
    // stays an Integer, "5e-1" becomes a Real.
    if (text_[at_] == '-') ++at_;
    while (at_ < text_.size()) {
      const char C = text_[at_];
      if (C >= '0' && C <= '9') {
        ++at_;
      } else if (C == '.' || C == 'e' || C == 'E' || C == '+' || C == '-') {
        Integral = false;
        ++at_;
      } else {
        break;
      }
    }
    // Read sends every unrecognised character here, so this also rejects the ']' in "[1,]".
    if (at_ == Start) Fail("value expected");
    // The C conversion functions need a terminating zero, which a string_view does not promise,
    // hence the copy.
    const std::string Digits(text_.substr(Start, at_ - Start));
    TJsonValue Value;
    if (Integral) {
      Value.Kind = TJsonValue::TKind::Integer;
      Value.Integer = std::strtoll(Digits.c_str(), nullptr, 10);
    } else {
      Value.Kind = TJsonValue::TKind::Real;
      Value.Real = std::strtod(Digits.c_str(), nullptr);
    }
    return Value;
  }

  // Splits the code into six-bit groups behind a lead byte that tells the length: 0xE9 becomes
  // 0xC3 0xA9.
  void AppendUtf8(std::string& Out, std::uint32_t Code) {
    if (Code < 0x80) {
      Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
      Out += static_cast<char>(0xC0 | (Code >> 6));
      Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
      Out += static_cast<char>(0xE0 | (Code >> 12));
      Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | (Code >> 18));
      Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
      Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
  }

  std::uint32_t ReadHex4() {
    if (at_ + 4 > text_.size()) Fail("short \\u escape");
    const std::string Hex(text_.substr(at_, 4));
    at_ += 4;
    return static_cast<std::uint32_t>(std::strtoul(Hex.c_str(), nullptr, 16));
  }

  std::string ReadString() {
    ++at_;  // the opening quote
    std::string Out;
    for (;;) {
      if (at_ >= text_.size()) Fail("unterminated string");
      const char C = text_[at_++];
      if (C == '"') return Out;
      if (C != '\\') {
        Out += C;
        continue;
      }
      if (at_ >= text_.size()) Fail("unterminated escape");
      const char E = text_[at_++];
      switch (E) {
        case 'n': Out += '\n'; break;
        case 't': Out += '\t'; break;
        case 'r': Out += '\r'; break;
        case 'b': Out += '\b'; break;
        case 'f': Out += '\f'; break;
        case 'u': {
          std::uint32_t Code = ReadHex4();
          if (Code >= 0xD800 && Code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            Code = 0x10000 + ((Code - 0xD800) << 10) + (ReadHex4() - 0xDC00);
          }
          AppendUtf8(Out, Code);
          break;
        }
        default: Out += E;  // \" \\ \/
      }
    }
  }

  // Not owned: the text must outlive the reader. The strings in the resulting values are copies.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const TJsonValue& TJsonValue::operator[](const std::string& Name) const {
  // Static, so the returned reference stays valid and lookups can be chained through absent names.
  static const TJsonValue kNull;
  const auto Found = Members.find(Name);
  return Found == Members.end() ? kNull : Found->second;
}

TJsonValue ParseJson(std::string_view Text) {
  return TJsonReader(Text).Document();
}

}  // namespace norvik::sql_test
