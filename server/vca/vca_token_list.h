// The VCA metadata flattened into text tokens, and the element searches the metadata reader
// walks them with.
//
// One token per SAX callback, in document order: an element's local name at its start, "/"
// and the local name at its end, and each run of character data as it arrives. Malformed
// XML stops the pass; the tokens gathered by then stay.
//
// Each search looks at every token of the index range [Lo, Hi] (Lo below 0 counts as 0, Hi
// past the last token as the last), nested elements and character data included; names
// compare ignoring case and the first match wins.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostravix {

class TVCATokenList {
public:
  void Clear();
  void Add(std::string_view Text);
  // Adds "/" + Name.
  void AddEnd(std::string_view Name);
  // An element's start (Name) and end ("/" + Name); an end that closes the innermost open
  // element shares that element's stored name (Name is zero-ended).
  void AddStart(std::string_view Name);
  void AddEnd(const char* Name);

  int Count() const { return int(spans_.size()); }
  std::string_view Token(int Index) const {
    const TSpan& s = spans_[size_t(Index)];
    return {text_.data() + s.Offset, s.Length};
  }

  // The first token equal to Name and the first later one equal to "/" + Name; true only
  // when both are found.
  bool FindVCAElement(std::string_view Name, int Lo, int Hi, int& Start, int& End) const;
  // The token after the first one equal to Name; false when there is none, when Name is
  // the last token of the range or when the next token is "/" + Name (an empty element).
  bool ReadVCAElementText(std::string_view Name, int Lo, int Hi, std::string_view& Text) const;
  // That text as a 32-bit or 64-bit decimal integer (optional sign); false when there is no
  // text or it is not one.
  bool ReadVCAElementInteger(std::string_view Name, int Lo, int Hi, int32_t& Value) const;
  bool ReadVCAElementInt64(std::string_view Name, int Lo, int Hi, int64_t& Value) const;

  // The last index; -1 for none.
  int Last() const { return Count() - 1; }

private:
  struct TSpan {
    uint32_t Offset;
    uint32_t Length;
  };

  int Clamp(int Lo) const { return Lo < 0 ? 0 : Lo; }
  int ClampHi(int Hi) const { return Hi > Last() ? Last() : Hi; }
  int FindName(std::string_view Name, int Lo, int Hi) const;
  int FindEnd(std::string_view Name, int From, int Hi) const;
  // The token after the name found at At, as ReadVCAElementText reads it.
  bool TextAt(int At, std::string_view Name, int Hi, std::string_view& Text) const;

  std::string text_;  // every token back to back
  std::vector<TSpan> spans_;
  std::vector<TSpan> open_;  // the "/name" of each element open so far, innermost last
};

// Parses Data (UTF-8 XML) with libxml2's SAX2 interface into Tokens, which the start of the
// document empties. Damaged XML prints nothing. libxml2 must have been initialized (the
// deferred library initialization does it).
void BuildVCATokens(std::span<const uint8_t> Data, TVCATokenList& Tokens);

}  // namespace ostravix
