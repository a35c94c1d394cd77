/*
 * Flattens XML metadata into a token list through libxml2's SAX2 callbacks and answers the
 * reader's element searches over it. BuildVCATokens empties the list and runs one parse with a
 * per-call copy of a shared handler; the callbacks append element starts, ends and character data
 * through AddStart, AddEnd and Add. All tokens live back to back in one string, each addressed by
 * an offset and length span, and an element's start and matching end share one stored "/name". The
 * searches scan spans linearly between clamped bounds, comparing letters without case, and the
 * readers take the token after a found name and may parse it as a decimal integer.
 */
#include "server/vca/vca_token_list.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/base/text_compare.h"

namespace ostravix {

namespace {

// The walker compares short names thousands of times a block: inline, and no library call.
inline bool SameLetters(const char* A, const char* B, size_t Length) {
  // The callers match lengths first, so both sides hold Length bytes; each byte pair goes through
  // AsciiLower before comparing.
  for (size_t i = 0; i < Length; ++i) {
    if (AsciiLower(A[i]) != AsciiLower(B[i])) return false;
  }
  return true;
}

inline bool IsEnd(std::string_view Token, std::string_view Name) {
  // Example: Name "Zone" matches "/zone" (five bytes, a slash, letters equal ignoring case) but
  // not "zone" or "/zones".
  return Token.size() == Name.size() + 1 && Token[0] == '/' && SameLetters(Token.data() + 1, Name.data(), Name.size());
}

// An optional sign and decimal digits that fit Int; nothing else.
template <class Int>
bool ParseInteger(std::string_view Text, Int& Value) {
  // Empty text or a lone sign fails; "-0" and "+7" are accepted.
  size_t i = 0;
  const bool negative = !Text.empty() && Text[0] == '-';
  if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) i = 1;
  if (i == Text.size()) return false;
  // Accumulated as a negative number, whose range reaches the type's minimum.
  using Unsigned = std::make_unsigned_t<Int>;
  // The magnitude is built unsigned and capped at the maximum for a plus and the maximum plus one
  // for a minus; for int32_t, "-2147483648" passes while "2147483648" fails.
  const Unsigned limit = negative ? Unsigned(std::numeric_limits<Int>::max()) + 1 : Unsigned(std::numeric_limits<Int>::max());
  Unsigned value = 0;
  for (; i < Text.size(); ++i) {
    // A byte below '0' wraps to a huge unsigned value, so the one test digit > 9 rejects every
    // non-digit; the second test keeps value * 10 + digit within limit before it is computed.
    const unsigned digit = unsigned(uint8_t(Text[i])) - '0';
    if (digit > 9 || value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // Negating in the unsigned type and converting back turns the magnitude 2147483648 into the
  // int32_t minimum without a signed overflow.
  Value = negative ? Int(Unsigned(0) - value) : Int(value);
  return true;
}

TVCATokenList& TokensOf(void* Context) { return *static_cast<TVCATokenList*>(Context); }

// A null name becomes an empty view.
std::string_view ToView(const xmlChar* Text) { return Text != nullptr ? reinterpret_cast<const char*>(Text) : ""; }

void OnStartDocument(void* Context) { TokensOf(Context).Clear(); }

void OnEndDocument(void*) {}

void OnStartElement(void* Context, const xmlChar* LocalName, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                    int, const xmlChar**) {
  TokensOf(Context).AddStart(ToView(LocalName));
}

void OnEndElement(void* Context, const xmlChar* LocalName, const xmlChar*, const xmlChar*) {
  // The zero-ended name goes to the overload that can reuse the innermost start's stored "/name".
  TokensOf(Context).AddEnd(reinterpret_cast<const char*>(LocalName));
}

void OnCharacters(void* Context, const xmlChar* Text, int Length) {
  // A negative length gives an empty token.
  TokensOf(Context).Add({reinterpret_cast<const char*>(Text), size_t(Length > 0 ? Length : 0)});
}

// Damaged metadata is nobody's business but the reader's: libxml2 prints nothing.
void OnError(void*, xmlErrorPtr) {}

xmlSAXHandler MakeHandler() {
  xmlSAXHandler handler{};
  handler.startDocument = OnStartDocument;
  handler.endDocument = OnEndDocument;
  handler.startElementNs = OnStartElement;
  handler.endElementNs = OnEndElement;
  handler.characters = OnCharacters;
  handler.serror = OnError;
  // XML_SAX2_MAGIC makes libxml2 call the namespace-aware startElementNs and endElementNs
  // callbacks; the SAX1 element callbacks stay null.
  handler.initialized = XML_SAX2_MAGIC;
  return handler;
}

}  // namespace

void TVCATokenList::Clear() {
  text_.clear();
  spans_.clear();
  open_.clear();
}

void TVCATokenList::Add(std::string_view Text) {
  spans_.push_back({uint32_t(text_.size()), uint32_t(Text.size())});
  text_.append(Text);
}

void TVCATokenList::AddEnd(std::string_view Name) {
  spans_.push_back({uint32_t(text_.size()), uint32_t(Name.size() + 1)});
  text_ += '/';
  text_.append(Name);
}

void TVCATokenList::AddStart(std::string_view Name) {
  // Stored once as "/name": the start token is the name, its end token the whole.
  const uint32_t at = uint32_t(text_.size());
  // Example: with text_ "ab" and Name "zone", text_ becomes "ab/zone", the start span is {3, 4}
  // and open_ gets {2, 5}.
  text_ += '/';
  text_.append(Name);
  spans_.push_back({at + 1, uint32_t(Name.size())});
  open_.push_back({at, uint32_t(Name.size() + 1)});
}

void TVCATokenList::AddEnd(const char* Name) {
  if (!open_.empty()) {
    const TSpan end = open_.back();
    const char* stored = text_.data() + end.Offset + 1;
    const size_t length = end.Length - 1;
    // The match is byte for byte, case included, and Name must end exactly at the stored length;
    // then no text is added and the start's "/name" bytes serve as the end token.
    if (std::memcmp(stored, Name, length) == 0 && Name[length] == 0) {
      open_.pop_back();
      spans_.push_back(end);
      return;
    }
  }
  // Any other end gets its own "/name" copy and leaves open_ as it was.
  AddEnd(std::string_view(Name));
}

int TVCATokenList::FindName(std::string_view Name, int Lo, int Hi) const {
  const TSpan* spans = spans_.data();
  const char* text = text_.data();
  const uint32_t length = uint32_t(Name.size());
  const int last = ClampHi(Hi);
  // A negative Hi, an empty list or a Lo past the last token leaves the loop empty, giving -1; the
  // length test filters before any letters are compared.
  for (int i = Clamp(Lo); i <= last; ++i) {
    if (spans[i].Length == length && SameLetters(text + spans[i].Offset, Name.data(), length)) return i;
  }
  return -1;
}

int TVCATokenList::FindEnd(std::string_view Name, int From, int Hi) const {
  const TSpan* spans = spans_.data();
  const char* text = text_.data();
  const uint32_t length = uint32_t(Name.size() + 1);
  const int last = ClampHi(Hi);
  for (int i = Clamp(From); i <= last; ++i) {
    // Only tokens that begin with '/' qualify, so a start token or text with the same letters
    // never counts as an end.
    if (spans[i].Length == length && text[spans[i].Offset] == '/' &&
        SameLetters(text + spans[i].Offset + 1, Name.data(), length - 1)) {
      return i;
    }
  }
  return -1;
}

bool TVCATokenList::FindVCAElement(std::string_view Name, int Lo, int Hi, int& Start, int& End) const {
  const int start = FindName(Name, Lo, Hi);
  if (start < 0) return false;
  // The end search begins after the start and ignores nesting: the first "/Name" after it wins.
  const int end = FindEnd(Name, start + 1, Hi);
  if (end < 0) return false;
  Start = start;
  End = end;
  return true;
}

bool TVCATokenList::TextAt(int At, std::string_view Name, int Hi, std::string_view& Text) const {
  // At is -1 when the name was not found; At at the range's last index leaves no following token.
  if (At < 0 || At >= ClampHi(Hi)) return false;
  const std::string_view next = Token(At + 1);
  if (IsEnd(next, Name)) return false;
  // The next token is taken as it stands, so it can be a child element's name or a run of
  // whitespace rather than the element's text.
  Text = next;
  return true;
}

bool TVCATokenList::ReadVCAElementText(std::string_view Name, int Lo, int Hi, std::string_view& Text) const {
  return TextAt(FindName(Name, Lo, Hi), Name, Hi, Text);
}

bool TVCATokenList::ReadVCAElementInteger(std::string_view Name, int Lo, int Hi, int32_t& Value) const {
  std::string_view text;
  // ParseInteger accepts no surrounding spaces, so text such as " 12" fails.
  return ReadVCAElementText(Name, Lo, Hi, text) && ParseInteger(text, Value);
}

bool TVCATokenList::ReadVCAElementInt64(std::string_view Name, int Lo, int Hi, int64_t& Value) const {
  std::string_view text;
  return ReadVCAElementText(Name, Lo, Hi, text) && ParseInteger(text, Value);
}

void BuildVCATokens(std::span<const uint8_t> Data, TVCATokenList& Tokens) {
  // A copy per pass: libxml2 takes the handler as writable, and passes run on several
  // session threads at once.
  static const xmlSAXHandler kHandler = MakeHandler();
  xmlSAXHandler handler = kHandler;
  // Emptied here too: libxml2 starts no document for an empty block or one it refuses at
  // once, and the last block's tokens must not be read again.
  Tokens.Clear();
  // A block longer than int's maximum cannot be passed as libxml2's int length, so it also leaves
  // the list empty.
  if (Data.empty() || Data.size() > size_t(std::numeric_limits<int>::max())) return;
  // Tokens travels as the SAX user data, which each callback casts back through TokensOf.
  xmlSAXUserParseMemory(&handler, &Tokens, reinterpret_cast<const char*>(Data.data()), int(Data.size()));
}

}  // namespace ostravix
